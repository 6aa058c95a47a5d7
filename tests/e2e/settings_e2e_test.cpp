// SPDX-License-Identifier: MIT
// The kept settings in the real main window and the real program: a rebound key flies the
// same bits as the key it replaces, the window comes back where it was, a setting the
// player changes is written, and a file that cannot be read never stops the flight.
#include "sound/engine_sound.h"
#include "tests/e2e/live_window.h"
#include "tests/e2e/running_program.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/window_options.h"
#include "tests/support/x_windows.h"
#include "ui/controls_dialog.h"
#include "ui/player_settings.h"
#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Creates the missing folders first, as the temporary folder starts empty, and replaces any
// earlier content. The stream is a temporary that closes at the end of the statement, so the file
// is complete before the caller goes on.
void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

/// A settings file of this test's own.
class SettingsE2E : public ::testing::Test {
 protected:
  std::string path() const { return dir.path().toStdString() + "/tarvolo/tarvolo.conf"; }
  frmMain::Options options() {
    frmMain::Options o = testWindowOptions();
    o.settingsPath = path();
    // The callback holds `this`, so a window must not outlive the fixture. Windows local to a test
    // body are gone before the fixture is destroyed.
    o.sayOneLine = [this](const std::string& line) { said.push_back(line); };
    return o;
  }
  QTemporaryDir dir;
  // Lines the window reported, in order. They add up over all windows of one test unless it clears
  // them.
  std::vector<std::string> said;
};

// One key event and the number of ticks to run after it, before the next event.
struct Press {
  Qt::Key key;
  bool down;
  int ticks;
};

/// A short flight by `keys` (Home, End, Left, Right, Up, Down in their places).
std::vector<Press> flightBy(const std::array<Qt::Key, 6>& k) {
  // The order is fixed: more thrust, less thrust, left, right, up, down. A caller with other keys
  // has to list them in the same places.
  const Qt::Key home = k[0], end = k[1], left = k[2], right = k[3], up = k[4], down = k[5];
  // The flight takes 43 ticks. Most keys are let go before the next goes down, but the right key
  // stays down for 2 + 1 + 3 = 6 ticks while thrust is pressed and released, so overlapping keys
  // are covered too.
  return {{home, true, 1},  {home, false, 1}, {home, true, 1},  {home, false, 1},
          {down, true, 6},  {down, false, 2}, {left, true, 5},  {left, false, 2},
          {right, true, 2}, {home, true, 1},  {home, false, 3}, {right, false, 2},
          {up, true, 3},    {up, false, 2},   {end, true, 1},   {end, false, 10}};
}

// Held by value, so the result of one flight can be compared after its window is gone.
struct Flown {
  glm::mat4 camera;
  AircraftState state;
};

Flown fly(LiveWindow& live, const std::vector<Press>& presses) {
  for (const Press& p : presses) {
    if (p.down) {
      QTest::keyPress(&live.form->canvasControl(), p.key);
    } else {
      QTest::keyRelease(&live.form->canvasControl(), p.key);
    }
    // Time advances by counted ticks, so two flights with the same list get their inputs at the
    // same ticks and can be compared exactly.
    live.ticks(p.ticks);
  }
  return {live.form->canvasControl().CameraFrame().parentFromLocal(), live.form->state()};
}

TEST_F(SettingsE2E, ReboundKeysFlyTheSameBitsAsTheDefaultKeysTheyReplace) {
  Flown byDefault;
  {
    // Flown without the settings file. The inner block closes this window before the second one
    // opens.
    LiveWindow live(testWindowOptions());
    ASSERT_TRUE(live.start() && live.focusCanvas());
    byDefault = fly(live, flightBy({Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right,
                                    Qt::Key_Up, Qt::Key_Down}));
  }
  writeFile(path(),
            "[keys]\nmore_thrust = PageUp\nless_thrust = PageDown\nbank_turn_left = A\n"
            "bank_turn_right = D\nnose_down = W\nnose_up = S\n");
  LiveWindow live(options());
  ASSERT_TRUE(live.start() && live.focusCanvas());
  // Nothing was reported, so all six bindings in the file were understood.
  EXPECT_EQ(said, std::vector<std::string>{});
  // The design's keys no longer act, but their releases still end the control inputs.
  QTest::keyPress(&live.form->canvasControl(), Qt::Key_Home);
  QTest::keyPress(&live.form->canvasControl(), Qt::Key_Left);
  live.ticks(1);
  EXPECT_FALSE(live.form->state().thrust.has_value());
  EXPECT_EQ(live.form->state().turnInput, 0.0f);
  QTest::keyRelease(&live.form->canvasControl(), Qt::Key_Left);
  QTest::keyRelease(&live.form->canvasControl(), Qt::Key_Home);
  live.ticks(1);
  // Also a condition for what follows: the rebound flight has to start from the same place as the
  // first one.
  ASSERT_EQ(live.form->state().position, (scene::Vector3{-17.5f, -59.5f, -80.0f}))
      << "the design's keys moved the aircraft";
  const Flown rebound =
      fly(live,
          flightBy({Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_A, Qt::Key_D, Qt::Key_W, Qt::Key_S}));
  // The comparisons are exact, with no tolerance, because a rebound key must give the very same
  // input and not merely a similar flight.
  EXPECT_EQ(rebound.state.thrust, byDefault.state.thrust);
  EXPECT_EQ(rebound.state.yawRate, byDefault.state.yawRate);
  EXPECT_EQ(rebound.state.position, byDefault.state.position);
  EXPECT_EQ(rebound.camera, byDefault.camera);
  // Without a turn the two flights could agree even if the bank keys did nothing.
  EXPECT_NE(byDefault.state.yawRate, 0.0f);
}

TEST_F(SettingsE2E, AChangedSettingIsWrittenAndACorruptFileUntilThenStays) {
  // Two faults in two sections: a value that is no boolean and a key name that is not known. The
  // single message describes one and counts the other as "(and 1 more)".
  const std::string corrupt = "[sound]\nmute = perhaps\n[keys]\nquit = Hyper+Q\n";
  writeFile(path(), corrupt);
  LiveWindow live(options());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("settings file " + path() + ": "), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("(and 1 more)"), std::string::npos) << said[0];
  ASSERT_TRUE(live.start() && live.focusCanvas());
  live.ticks(10);
  QTest::keyClick(&live.form->canvasControl(), Qt::Key_Home);
  live.ticks(5);
  // Flying alone, even with a thrust key, must not replace a file the player may still want to
  // repair.
  EXPECT_EQ(readFile(path()), corrupt) << "written before the player changed a setting";
  // The unreadable mute fell back to off, so one press of M turns it on, and this is the change
  // that gets the file written.
  QTest::keyClick(&live.form->canvasControl(), Qt::Key_M);
  live.ticks(1);
  const LoadedSettings written = loadSettings(path());
  // The whole file was written anew: it loads without a problem, and the unreadable quit binding
  // has given way to the default.
  EXPECT_EQ(written.problem, std::nullopt);
  EXPECT_TRUE(written.settings.mute);
  EXPECT_TRUE(sameBindings(written.settings.keys, defaultKeyBindings()));
}

TEST_F(SettingsE2E, TheWindowComesBackWhereItWasWhereThatFitsOnAScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Row {
    const char* name;
    QRect place;
    bool kept;
  };
  // The second row lies wholly beyond the right edge; the third is a single pixel wider than the
  // available area, the smallest excess in width.
  const Row rows[] = {
      {"OnTheScreen", QRect(screen.x() + 40, screen.y() + 30, 900, 400), true},
      {"OffTheScreen", QRect(screen.right() + 100, 30, 900, 400), false},
      {"LargerThanTheScreen", QRect(0, 0, screen.width() + 1, 400), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    said.clear();
    writeFile(path(), "[window]\nx = " + std::to_string(row.place.x()) +
                          "\ny = " + std::to_string(row.place.y()) +
                          "\nwidth = " + std::to_string(row.place.width()) +
                          "\nheight = " + std::to_string(row.place.height()) + "\n");
    LiveWindow live(options());
    ASSERT_TRUE(live.start());
    EXPECT_TRUE(live.tickUntil([&] { return live.form->isVisible(); }));
    if (row.kept) {
      // The window system places the window in its own time, so the geometry is waited for and not
      // read once.
      EXPECT_TRUE(live.tickUntil([&] { return live.form->geometry() == row.place; }))
          << live.form->geometry().x() << "," << live.form->geometry().y();
    } else {
      // The design's client area, centred, as without a file.
      EXPECT_EQ(live.form->clientArea().size(), QSize(755, 291));
      EXPECT_TRUE(screen.contains(live.form->geometry()));
    }
  }
}

TEST_F(SettingsE2E, AMovedWindowIsKeptOnceItRestsAndAtTheEnd) {
  LiveWindow live(options());
  ASSERT_TRUE(live.start());
  live.form->setGeometry(20, 40, 800, 330);
  // Waits until the new place has taken effect; only then can it be the one that is kept.
  ASSERT_TRUE(live.tickUntil([&] { return live.form->geometry() == QRect(20, 40, 800, 330); }));
  // No file existed at the start, so its appearance is the save that follows the move, with the
  // window still open.
  ASSERT_TRUE(live.tickUntil([&] { return std::filesystem::exists(path()); }));
  EXPECT_EQ(loadSettings(path()).settings.window, (DesktopRect{20, 40, 800, 330}));
  // Moved again and closed at once: kept as the program ends.
  live.form->setGeometry(30, 50, 810, 340);
  ASSERT_TRUE(live.tickUntil([&] { return live.form->geometry() == QRect(30, 50, 810, 340); }));
  // Closes without waiting for a save, so the second place can be in the file only if closing
  // writes it.
  live.form->close();
  EXPECT_EQ(live.endStatus, 0);
  EXPECT_EQ(loadSettings(path()).settings.window, (DesktopRect{30, 50, 810, 340}));
}

TEST_F(SettingsE2E, WithoutAPathNothingIsWritten) {
  // The options are left as they come, without the path and callback that options() adds.
  frmMain::Options o = testWindowOptions();
  LiveWindow live(o);
  ASSERT_TRUE(live.start() && live.focusCanvas());
  // Muting, moving and closing each lead to a write in the tests above; here all three are done
  // and no folder may appear.
  QTest::keyClick(&live.form->canvasControl(), Qt::Key_M);
  live.form->setGeometry(20, 40, 800, 330);
  live.ticks(3);
  live.form->close();
  const std::filesystem::path config(privateConfigDirectory());
  EXPECT_FALSE(std::filesystem::exists(config / "tarvolo")) << "a test wrote settings";
}

/// The real program with a settings file of the test's own.
class SettingsProgram : public ::testing::Test {
 protected:
  QProcessEnvironment environment() const {
    QProcessEnvironment e = programEnvironment();
    // Points the program's configuration folder at the temporary one, so path() names the file it
    // reads.
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    return e;
  }
  std::string path() const { return dir.path().toStdString() + "/tarvolo/tarvolo.conf"; }
  /// Starts the program, flies a moment, closes it; its standard error.
  std::string flyOnce() {
    // Separate channels keep standard error for the return value. The checks here are EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    RunningProgram program(environment(), {}, QProcess::SeparateChannels);
    EXPECT_TRUE(program.started());
    EXPECT_FALSE(program.window().empty()) << "the main window never showed";
    requestClose(program.window());
    EXPECT_TRUE(program.process.waitForFinished(10000));
    EXPECT_EQ(program.process.exitCode(), 0);
    return withoutQtsRuntimeNotice(program.process.readAllStandardError()).toStdString();
  }
  QTemporaryDir dir;
};

TEST_F(SettingsProgram, AFileThatCannotBeReadGivesOneLineAndTheFlight) {
  struct Row {
    const char* name;
    std::function<void()> make;
    const char* said;
  };
  const Row rows[] = {
      {"Corrupt", [&] { writeFile(path(), "[sound]\nmute = 7\n"); },
       "[sound] mute: '7' is neither true nor false"},
      {"HundredMegabytes",
       [&] {
         writeFile(path(), "[sound]\nmute = true\n");
         // Grows the file to 100 * 1048576 = 104857600 bytes. Its first lines are valid settings,
         // so size is the only reason to refuse it.
         std::filesystem::resize_file(path(), 100u << 20);
       },
       "is larger than 1048576 bytes (104857600); not read"},
      {"ADirectory",
       [&] {
         std::filesystem::remove_all(dir.path().toStdString() + "/tarvolo");
         // Makes a folder with the settings file's own name, so the path exists but cannot be read
         // as a file.
         std::filesystem::create_directories(path());
       },
       "is a directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears what the row before left behind, be it a file or a folder of the same name.
    std::filesystem::remove_all(dir.path().toStdString() + "/tarvolo");
    row.make();
    // Compared again after the flight: a folder must still be a folder, not have been replaced by
    // a file on closing.
    const auto before = std::filesystem::status(path()).type();
    const std::string errors = flyOnce();
    // The whole of standard error is compared, so a second line would fail the test as surely as a
    // wrong one.
    EXPECT_EQ(errors, "tarvolo: settings file " + path() + ": " + row.said +
                          "; the defaults stand for what could not be read\n");
    EXPECT_EQ(std::filesystem::status(path()).type(), before);
  }
}

TEST_F(SettingsProgram, NoSettingsReadsAndWritesNothing) {
  // A file that would bring a message if it were read, so the empty standard error below shows
  // that it was not.
  writeFile(path(), "[sound]\nmute = perhaps\n");
  QProcess program;
  program.setProcessEnvironment(environment());
  program.start(QStringLiteral(TARVOLO_BINARY), {QStringLiteral("--no-settings")});
  ASSERT_TRUE(program.waitForStarted());
  const std::string box = waitForWindow("^Tarvolo$");
  ASSERT_FALSE(box.empty());
  ASSERT_EQ(run("xdotool windowfocus --sync " + box + " && xdotool key Return"), 0);
  const std::string window = waitForWindow(" fps$");
  ASSERT_FALSE(window.empty());
  // Mute is a change that is otherwise written at once, which makes the unchanged bytes at the end
  // meaningful.
  ASSERT_EQ(run("xdotool windowfocus --sync " + window + " && xdotool key m"), 0);
  requestClose(window);
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_EQ(withoutQtsRuntimeNotice(program.readAllStandardError()).toStdString(), "");
  EXPECT_EQ(readFile(path()), "[sound]\nmute = perhaps\n");
}

TEST_F(SettingsE2E, F2OpensTheControlsAndAKeyBoundThereFliesAtOnceAndIsKept) {
  LiveWindow live(options());
  ASSERT_TRUE(live.start() && live.focusCanvas());
  ASSERT_EQ(live.runTicking("xdotool key F2"), 0);
  ControlsDialog* controls = nullptr;
  ASSERT_TRUE(live.tickUntil([&] {
    // The pointer is null until the dialog has been made, so it is fetched again at each try.
    controls = live.form->playerSettings().controls();
    return controls != nullptr && controls->isVisible();
  }));
  auto& table = *controls->findChild<QTableWidget*>(QStringLiteral("bindings"));
  const auto targets = ControlsDialog::rowTargets();
  // The row is looked up in the dialog's own order of targets, so the test does not depend on
  // where the action stands in the table.
  const int row =
      static_cast<int>(std::ranges::find(targets, PadTarget{Action::MoreThrust}) - targets.begin());
  table.setCurrentCell(row, 0);
  // Return on the row starts the wait for a key, and the next key pressed becomes the binding. The
  // order of these two clicks matters.
  QTest::keyClick(&table, Qt::Key_Return);
  QTest::keyClick(&table, Qt::Key_W);
  EXPECT_EQ(table.item(row, 1)->text(), "W");
  controls->close();
  ASSERT_TRUE(live.focusCanvas());
  QTest::keyClick(&live.form->canvasControl(), Qt::Key_Home);
  live.ticks(1);
  // The new key replaces the old one and is not added beside it.
  EXPECT_FALSE(live.form->state().thrust.has_value()) << "Home still gave thrust";
  QTest::keyClick(&live.form->canvasControl(), Qt::Key_W);
  live.ticks(1);
  // One press gives the first step of thrust. The comparison also fails when no thrust is set at
  // all.
  EXPECT_EQ(live.form->state().thrust, 0.003);
  // Exactly one chord, W without modifiers, so Home is gone from the file as well.
  EXPECT_EQ(keysOf(loadSettings(path()).settings.keys, Action::MoreThrust),
            (std::vector<Chord>{{'W', 0}}));
  // The menu's entry opens the same dialog.
  controls->hide();
  live.form->findChild<QAction*>(QStringLiteral("mnuControls"))->trigger();
  EXPECT_TRUE(controls->isVisible());
  // The same object as before: the menu shows the existing dialog again and does not make a second
  // one.
  EXPECT_EQ(live.form->playerSettings().controls(), controls);
}

TEST_F(SettingsE2E, KeptMuteAndFullScreenComeBack) {
  writeFile(path(), "[sound]\nmute = true\n[window]\nfull_screen = true\n");
  LiveWindow live(options());
  // Checked before start(), so the kept mute already holds before the window runs.
  EXPECT_TRUE(live.form->engineSound().muted());
  ASSERT_TRUE(live.start());
  EXPECT_TRUE(live.tickUntil([&] { return live.form->isFullScreen(); }));
  live.form->setWindowState(Qt::WindowNoState);
  ASSERT_TRUE(live.tickUntil([&] { return !live.form->isFullScreen(); }));
  EXPECT_TRUE(live.tickUntil([&] { return !loadSettings(path()).settings.fullScreen; }));
  // Leaving full screen rewrote the file, and the setting that was not touched came through with
  // its kept value.
  EXPECT_TRUE(loadSettings(path()).settings.mute);
}

}  // namespace

}  // namespace tarvolo
