// SPDX-License-Identifier: MIT
// The main window on a real Wayland compositor (headless Weston), in this process: the
// canvas starts and presents, the sky is cyan, keys act, held keys repeat KeyDown and
// release once, the caption shows the frame rate, a hidden or minimised window renders
// nothing and close ends with status 0. Weston headless cannot inject input, so keys enter where
// the wayland platform plugin hands them to Qt (QTest's window-system key events).
#include "flight/airfield.h"
#include "input/key_table.h"
#include "tests/support/named_child.h"
#include "tests/support/private_display.h"
#include "tests/support/readouts.h"
#include "tests/support/test_environment.h"
#include "tests/support/tick_until.h"
#include "tests/support/window_options.h"
#include "ui/frm_main.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

constexpr int kColorTolerance = 8;
constexpr std::chrono::seconds kWait{10};

/// Qt's warnings and errors since the fixture began.
std::vector<std::string> qtWarnings;

void recordQtWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtDebugMsg && type != QtInfoMsg) {
    qtWarnings.push_back(message.toStdString());
  }
}

class WaylandMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qtWarnings.clear();
    previousHandler_ = qInstallMessageHandler(recordQtWarning);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    form = std::make_unique<frmMain>(testWindowOptions([this](int status) { endStatus = status; }));
  }

  // Qt warns of nothing on the way (it warns, for one, when a window is made off the GUI
  // thread, which Wayland does not allow).
  void TearDown() override {
    qInstallMessageHandler(previousHandler_);
    EXPECT_EQ(qtWarnings, std::vector<std::string>{});
  }

  /// Ticks until `done` holds or the wait runs out; true if it held.
  bool tickUntil(const std::function<bool()>& done) {
    return tarvolo::tickUntil(*form, done, std::chrono::duration<double>(kWait).count());
  }

  /// A key as the wayland plugin delivers it: through Qt's window-system interface.
  void key(bool press, Qt::Key code, bool autoRepeat) {
    QTest::simulateEvent(form->windowHandle(), press, code, Qt::NoModifier, QString(), autoRepeat);
  }

  std::optional<int> endStatus;
  std::unique_ptr<frmMain> form;

 private:
  QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(WaylandMainWindowTest, CanvasStartsAndPresentsWithoutX11) {
  ASSERT_TRUE(form->startUp());
  EXPECT_FALSE(form->canvasControl().detectableAutoRepeat());
  EXPECT_GE(form->canvasControl().surfaceFormat().version(), qMakePair(3, 3));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_TRUE(tickUntil([&] { return form->canvasControl().framesRendered() >= 10; }))
      << form->canvasControl().framesRendered() << " frames presented";
}

TEST_F(WaylandMainWindowTest, SkyIsCyanInAGrabbedFrame) {
  ASSERT_TRUE(form->startUp());
  form->tick();
  const QImage frame = form->canvasControl().grabFrame();
  ASSERT_FALSE(frame.isNull());
  const QColor sky = frame.pixelColor(frame.width() / 2, 2);
  const QColor expected = QColor::fromRgbF(kSkyColor.r, kSkyColor.g, kSkyColor.b);
  EXPECT_NEAR(sky.red(), expected.red(), kColorTolerance);
  EXPECT_NEAR(sky.green(), expected.green(), kColorTolerance);
  EXPECT_NEAR(sky.blue(), expected.blue(), kColorTolerance);
  // Below the horizon, down the middle, lies the grey runway: a scene, not a clear.
  const QColor runway = frame.pixelColor(frame.width() / 2, frame.height() - 2);
  EXPECT_EQ(runway.red(), runway.green());
  EXPECT_EQ(runway.green(), runway.blue());
  EXPECT_GT(runway.red(), 64);
}

TEST_F(WaylandMainWindowTest, HomeKeyGivesThrust) {
  ASSERT_TRUE(form->startUp());
  form->tick();
  // Headless Weston has no seat, so no window is ever activated; the key goes to the
  // window's focus widget all the same.
  ASSERT_EQ(form->focusWidget(), &form->canvasControl());
  key(true, Qt::Key_Home, false);
  key(false, Qt::Key_Home, false);
  form->tick();
  EXPECT_EQ(namedChild<QLabel>(*form, "Label4").text(), readoutText("Thrust:", "0.003"));
}

// Qt's Wayland client repeats a held key itself: after the first press, each repeat is a
// release and a press, both marked as auto-repeat; the real release is not.
TEST_F(WaylandMainWindowTest, HeldKeyRepeatsKeyDownAndReleasesOnce) {
  ASSERT_TRUE(form->startUp());
  form->tick();
  std::vector<std::int16_t> downs;
  std::vector<std::int16_t> ups;
  QObject::connect(&form->canvasControl(), &canvas::RMCanvas::KeyDown,
                   [&](std::int16_t code, std::int16_t) { downs.push_back(code); });
  QObject::connect(&form->canvasControl(), &canvas::RMCanvas::KeyUp,
                   [&](std::int16_t code, std::int16_t) { ups.push_back(code); });
  constexpr int kRepeats = 3;
  key(true, Qt::Key_Home, false);
  for (int i = 0; i < kRepeats; ++i) {
    key(false, Qt::Key_Home, true);
    key(true, Qt::Key_Home, true);
  }
  key(false, Qt::Key_Home, false);
  form->tick();
  EXPECT_EQ(downs, std::vector<std::int16_t>(kRepeats + 1, keys::kHome));
  EXPECT_EQ(ups, std::vector<std::int16_t>{keys::kHome});
  EXPECT_EQ(namedChild<QLabel>(*form, "Label4").text(), readoutText("Thrust:", "0.012"));
}

// F11 asks the compositor for full screen (xdg-shell); once it has configured the window
// in that state, at the size of its output, the view fills it. F11 again leaves the state.
// (The size the window then gets is the compositor's and Qt's decorations' business: under
// load Weston has given it back less the decorations' margins.)
TEST_F(WaylandMainWindowTest, F11SetsTheCompositorsFullScreenStateAndBack) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->tick();
  const QSize output = form->screen()->geometry().size();
  ASSERT_NE(form->size(), output);
  key(true, Qt::Key_F11, false);
  key(false, Qt::Key_F11, false);
  EXPECT_TRUE(tickUntil([&] {
    return form->windowHandle()->windowStates().testFlag(Qt::WindowFullScreen) &&
           form->size() == output;
  })) << form->width()
      << " x " << form->height();
  auto fillsTheClientArea = [&] {
    const QSize client = form->clientArea().size();
    return form->canvasControl().geometry() ==
               QRect(104, 0, client.width() - 104, client.height()) &&
           form->canvasControl().viewSize() == form->canvasControl().size();
  };
  EXPECT_TRUE(tickUntil(fillsTheClientArea));

  key(true, Qt::Key_F11, false);
  key(false, Qt::Key_F11, false);
  EXPECT_TRUE(tickUntil([&] {
    return !form->windowHandle()->windowStates().testFlag(Qt::WindowFullScreen) &&
           form->width() < output.width() && form->height() < output.height();
  })) << form->width()
      << " x " << form->height();
  EXPECT_TRUE(tickUntil(fillsTheClientArea));
}

// P pauses: the view keeps its frame and "Paused" is shown in a window of its own over it,
// exposed by the compositor, without a warning from Qt.
TEST_F(WaylandMainWindowTest, PShowsPausedOverTheView) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->tick();
  key(true, Qt::Key_P, false);
  key(false, Qt::Key_P, false);
  form->tick();
  ASSERT_TRUE(form->flight().paused());
  QLabel& message = namedChild<QLabel>(*form, "flightMessage");
  EXPECT_TRUE(message.isVisible());
  EXPECT_EQ(message.text(), QStringLiteral("Paused"));
  ASSERT_NE(message.windowHandle(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return message.windowHandle()->isExposed(); }, 5000));
  key(true, Qt::Key_P, false);
  key(false, Qt::Key_P, false);
  form->tick();
  EXPECT_FALSE(form->flight().paused());
  EXPECT_FALSE(message.isVisible());
}

TEST_F(WaylandMainWindowTest, CaptionShowsTheFrameRate) {
  ASSERT_TRUE(form->startUp());
  const QRegularExpression frameRate(QStringLiteral("^[1-9][0-9]*(\\.[0-9]+)? fps$"));
  EXPECT_TRUE(tickUntil([&] { return frameRate.match(form->windowTitle()).hasMatch(); }))
      << form->windowTitle().toStdString();
}

// How the window goes out of sight, and back (a minimised window comes back only when the
// user picks it in the compositor, so that row does not return).
struct UnseenRow {
  const char* name;
  void (QWidget::*away)();
  void (QWidget::*back)();
};
void PrintTo(const UnseenRow& row, std::ostream* out) { *out << row.name; }

class WaylandUnseenTest : public WaylandMainWindowTest,
                          public ::testing::WithParamInterface<UnseenRow> {};

TEST_P(WaylandUnseenTest, StepsTheSceneButRendersNothing) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(tickUntil([&] { return form->canvasControl().framesRendered() > 0; }));
  form->state().thrust = 0.5;
  (form.get()->*GetParam().away)();
  ASSERT_TRUE(tickUntil([&] { return !form->windowHandle()->isExposed(); }));
  const std::uint64_t rendered = form->canvasControl().framesRendered();
  const float z = form->canvasControl().CameraFrame().GetPosition(nullptr).z;
  for (int i = 0; i < 10; ++i) {
    form->tick();
  }
  EXPECT_EQ(form->canvasControl().framesRendered(), rendered);
  EXPECT_GT(form->canvasControl().CameraFrame().GetPosition(nullptr).z, z);
  if (GetParam().back != nullptr) {
    (form.get()->*GetParam().back)();
    EXPECT_TRUE(tickUntil([&] { return form->canvasControl().framesRendered() > rendered; }));
  }
}

const UnseenRow kUnseenRows[] = {
    {"Hidden", &QWidget::hide, &QWidget::show},
    {"Minimised", &QWidget::showMinimized, nullptr},
};

INSTANTIATE_TEST_SUITE_P(, WaylandUnseenTest, ::testing::ValuesIn(kUnseenRows),
                         [](const ::testing::TestParamInfo<UnseenRow>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(WaylandMainWindowTest, CloseEndsWithStatusZero) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(form->tick());
  form->close();
  EXPECT_FALSE(form->tick());
  EXPECT_EQ(endStatus, 0);
}

// The real program on the compositor: its start-up box appears as a Wayland window of
// the program's own desktop id; no X display exists in this process's environment.
TEST(WaylandProgram, ShowsTheStartUpBoxAsAWindowOfItsDesktopEntry) {
  QProcess program;
  QProcessEnvironment environment = programEnvironment();
  environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(TARVOLO_BINARY), {});
  ASSERT_TRUE(program.waitForStarted());
  QByteArray protocol;
  const QByteArray appId = QByteArrayLiteral("set_app_id(\"" TARVOLO_APP_ID "\")");
  const QByteArray title = QByteArrayLiteral("set_title(\"Tarvolo\")");
  // libwayland 1.21 writes an object as "wl_surface@13", 1.23 as "wl_surface#13".
  static const QRegularExpression commit(QStringLiteral(R"(wl_surface[@#][0-9]+\.commit\(\))"));
  const auto committed = [&] { return QString::fromLatin1(protocol).contains(commit); };
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!(protocol.contains(appId) && protocol.contains(title) && committed()) &&
         program.state() == QProcess::Running && std::chrono::steady_clock::now() < deadline) {
    program.waitForReadyRead(50);
    protocol += program.readAllStandardError();
  }
  EXPECT_TRUE(protocol.contains(appId)) << protocol.right(2000).toStdString();
  EXPECT_TRUE(protocol.contains(title)) << protocol.right(2000).toStdString();
  EXPECT_TRUE(committed()) << "no surface committed";
  EXPECT_EQ(program.state(), QProcess::Running) << "the program ended while its box was up";
  program.kill();
  program.waitForFinished();
}

}  // namespace

}  // namespace tarvolo
