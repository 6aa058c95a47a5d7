// SPDX-License-Identifier: MIT
// The real program's engine sound on a private PulseAudio server, recorded from the null
// sink's monitor: it rises with a held Home, M silences it, a window nobody can see is
// silent, the stream carries the program's name, a server that goes away and comes back is
// used again, and without any server nothing is printed.
#include "tests/e2e/window_manager.h"
#include "tests/sound/signal_measure.h"
#include "tests/sound/sound_server.h"
#include "tests/support/shell_commands.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

using soundtest::kRateHz;

/// The real program started with `arguments` in `environment`, past its start-up message.
class SoundProgram {
 public:
  explicit SoundProgram(const QProcessEnvironment& environment, const QStringList& arguments = {}) {
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARVOLO_BINARY), arguments);
    if (!process.waitForStarted()) {
      return;
    }
    const std::string box = waitForWindow("^Tarvolo$");
    if (box.empty() || run("xdotool windowfocus --sync " + box + " && xdotool key Return") != 0) {
      return;
    }
    window = waitForWindow(" fps$");
    if (!window.empty()) {
      focus();
    }
  }
  ~SoundProgram() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
  /// Gives the main window the input focus; under a window manager it may take a moment.
  bool focus() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (run("xdotool windowfocus --sync " + window + " 2>/dev/null") == 0) {
        return true;
      }
      QThread::msleep(20);
    }
    return false;
  }
  /// Closes the main window and waits for the end; true when it ended with status 0.
  bool close() {
    requestClose(window);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
  }
  std::string standardError() { return process.readAllStandardError().toStdString(); }

  QProcess process;
  std::string window;
};

constexpr const char* kOurStream = "application.name = \"Tarvolo\"";

/// Takes windows of `seconds` of sound until `holds` is true of one, for up to `most`
/// seconds; true if it was.
bool soundUntil(soundtest::Recorder& recorder,
                const std::function<bool(const std::vector<float>&)>& holds, double seconds = 0.1,
                double most = 10) {
  for (double waited = 0; waited < most; waited += seconds) {
    const std::vector<float> sound = recorder.next(seconds);
    if (sound.empty()) {
      return false;  // the recording stalled
    }
    if (holds(sound)) {
      return true;
    }
  }
  return false;
}

bool silent(const std::vector<float>& sound) { return soundtest::rms(sound) == 0; }
bool audible(const std::vector<float>& sound) { return soundtest::rms(sound) > 0.005; }

/// A private X server's program on a private sound server, the stream playing, recorded.
struct Flight {
  explicit Flight(const QStringList& arguments = {})
      : program(server.clientEnvironment(), arguments), recorder(server) {}
  /// True once the main window shows and its stream plays and is recorded.
  bool ready() const {
    return !program.window.empty() && recorder.started() && server.waitForStream(kOurStream);
  }

  soundtest::SoundServer server;
  SoundProgram program;
  soundtest::Recorder recorder;
};

struct Heard {
  double hz;
  double rms;
};
void PrintTo(const Heard& h, std::ostream* out) { *out << h.hz << " Hz, RMS " << h.rms; }

Heard hear(soundtest::Recorder& recorder) {
  recorder.skip();
  const std::vector<float> sound = recorder.next(0.5);
  return {soundtest::dominantFrequency(sound, kRateHz), soundtest::rms(sound)};
}

/// Tests on a sound server of their own; skipped where none can be started.
class SoundEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = soundtest::missingServer(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
  }
};

TEST_F(SoundEndToEnd, AHeldHomeRaisesPitchAndLoudnessAndMSilencesIt) {
  Flight flight;
  ASSERT_TRUE(flight.ready()) << flight.server.log();
  ASSERT_TRUE(soundUntil(flight.recorder, audible)) << "the engine never sounded";
  const Heard idle = hear(flight.recorder);
  // A low idle drone of about 38 Hz.
  EXPECT_GT(idle.hz, 34);
  EXPECT_LT(idle.hz, 42);

  ASSERT_EQ(run("xdotool keydown Home"), 0);
  std::vector<Heard> held;
  // Once the key repeats, every second adds about 0.075 to the thrust.
  for (int second = 0; second < 4; ++second) {
    QThread::msleep(500);
    held.push_back(hear(flight.recorder));
  }
  ASSERT_EQ(run("xdotool keyup Home"), 0);
  std::printf("idle: %.1f Hz, RMS %.4f\n", idle.hz, idle.rms);
  // The first half second may still be at idle (the key repeats only after its delay), and
  // the drone's noise moves a window's RMS by a few per cent: never falling by more than that.
  Heard last = idle;
  for (const Heard& heard : held) {
    std::printf("Home held: %.1f Hz, RMS %.4f\n", heard.hz, heard.rms);
    SCOPED_TRACE(::testing::PrintToString(heard));
    EXPECT_GE(heard.hz, last.hz - 0.5);
    EXPECT_GE(heard.rms, 0.95 * last.rms);
    last = heard;
  }
  EXPECT_GT(last.hz, idle.hz + 10);
  EXPECT_GT(last.rms, 1.3 * idle.rms);
  // Released, it stays where the thrust is (repeats still queued may take it a little
  // higher on a busy machine, never lower).
  const Heard after = hear(flight.recorder);
  EXPECT_GE(after.hz, last.hz - 1);

  ASSERT_EQ(run("xdotool key m"), 0);
  EXPECT_TRUE(soundUntil(flight.recorder, silent)) << "M did not silence the engine";
  // And it stays silent.
  EXPECT_EQ(soundtest::rms(flight.recorder.next(1.0)), 0.0);
  ASSERT_EQ(run("xdotool key m"), 0);
  EXPECT_TRUE(soundUntil(flight.recorder, audible)) << "M again did not bring it back";
  // At the thrust's pitch, not from idle.
  EXPECT_GE(hear(flight.recorder).hz, after.hz - 1);

  EXPECT_TRUE(flight.program.close());
  EXPECT_EQ(flight.program.standardError(), "");
}

TEST_F(SoundEndToEnd, TheStreamCarriesTheProgramsNameAndIcon) {
  Flight flight;
  ASSERT_TRUE(flight.ready()) << flight.server.log();
  const std::string streams = flight.server.streams();
  EXPECT_NE(streams.find("application.name = \"Tarvolo\""), std::string::npos) << streams;
  EXPECT_NE(streams.find("media.name = \"Engine\""), std::string::npos) << streams;
  EXPECT_NE(streams.find("application.icon_name = \"io.github.tarvolo.Tarvolo\""),
            std::string::npos)
      << streams;
}

TEST_F(SoundEndToEnd, WithMuteItStartsSilentAndMBringsItIn) {
  Flight flight({QStringLiteral("--mute")});
  ASSERT_TRUE(flight.ready()) << flight.server.log();
  // The stream plays, silent.
  EXPECT_EQ(soundtest::rms(flight.recorder.next(1.5)), 0.0);
  ASSERT_EQ(run("xdotool key m"), 0);
  EXPECT_TRUE(soundUntil(flight.recorder, audible));
  EXPECT_TRUE(flight.program.close());
  EXPECT_EQ(flight.program.standardError(), "");
}

TEST_F(SoundEndToEnd, ItFadesInAtTheStartAndOutAtTheEndWithoutAClick) {
  soundtest::SoundServer server;
  soundtest::Recorder recorder(server);
  ASSERT_TRUE(recorder.started());
  std::vector<float> sound = recorder.next(0.1);
  SoundProgram program(server.clientEnvironment());
  ASSERT_FALSE(program.window.empty());
  ASSERT_TRUE(server.waitForStream(kOurStream));
  ASSERT_TRUE(soundUntil(recorder, [&](const std::vector<float>& more) {
    sound.insert(sound.end(), more.begin(), more.end());
    return audible(more);
  }));
  const std::vector<float> steady = recorder.next(0.5);
  sound.insert(sound.end(), steady.begin(), steady.end());
  requestClose(program.window);
  ASSERT_TRUE(program.process.waitForFinished(10000));
  // What the server played until well after the stream ended.
  const std::vector<float> end = recorder.next(0.5);
  sound.insert(sound.end(), end.begin(), end.end());
  EXPECT_EQ(soundtest::rms(std::span(end).last(4800)), 0.0);
  // No two samples lie further apart than in the steady drone, give or take a margin.
  const double bound = 1.5 * soundtest::largestStep(steady);
  EXPECT_LE(soundtest::largestStep(sound), bound);
  EXPECT_EQ(program.standardError(), "");
}

struct WayToHide {
  const char* name;
  bool windowManager;
  const char* hide;  // xdotool command; %1 is the main window's id
  const char* show;
};
void PrintTo(const WayToHide& way, std::ostream* out) { *out << way.name; }

const WayToHide kWaysToHide[] = {
    {"MinimisedUnderOpenbox", true, "xdotool windowminimize --sync %1",
     "xdotool windowactivate --sync %1"},
    {"OnAnotherDesktopUnderOpenbox", true, "xdotool set_desktop 1", "xdotool set_desktop 0"},
    {"UnmappedWithoutAWindowManager", false, "xdotool windowunmap --sync %1",
     "xdotool windowmap --sync %1"},
};

class SoundUnseenTest : public MaybeUnderOpenbox<WayToHide> {
 protected:
  void SetUp() override {
    if (const std::string missing = soundtest::missingServer(); !missing.empty()) {
      GTEST_SKIP() << missing;
    }
    MaybeUnderOpenbox<WayToHide>::SetUp();
  }
};

TEST_P(SoundUnseenTest, ItFadesOutWhileNobodyCanSeeTheWindowAndComesBack) {
  const WayToHide& way = GetParam();
  Flight flight;
  ASSERT_TRUE(flight.ready()) << flight.server.log();
  ASSERT_TRUE(soundUntil(flight.recorder, audible)) << "the engine never sounded";
  ASSERT_EQ(run(windowCommand(way.hide, flight.program.window)), 0);
  // A fade, not a cut: the step into silence is no larger than the drone's own.
  const std::vector<float> before = flight.recorder.next(0.05);
  std::vector<float> fading = before;
  EXPECT_TRUE(soundUntil(flight.recorder, [&](const std::vector<float>& more) {
    fading.insert(fading.end(), more.begin(), more.end());
    return silent(more);
  })) << "still sounding while nobody can see the window";
  EXPECT_LE(soundtest::largestStep(fading), 1.5 * soundtest::largestStep(before) + 1e-4);
  EXPECT_EQ(soundtest::rms(flight.recorder.next(1.0)), 0.0);
  ASSERT_EQ(run(windowCommand(way.show, flight.program.window)), 0);
  EXPECT_TRUE(soundUntil(flight.recorder, audible)) << "silent once the window showed again";
  EXPECT_EQ(flight.program.process.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(, SoundUnseenTest, ::testing::ValuesIn(kWaysToHide),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SoundEndToEnd, AServerThatGoesAwayInFlightIsUsedAgainWhenItComesBack) {
  Flight flight;
  ASSERT_TRUE(flight.ready()) << flight.server.log();
  flight.server.stop();
  // The flight goes on: the caption keeps counting frames.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    ASSERT_EQ(flight.program.process.state(), QProcess::Running);
    ASSERT_FALSE(output("xdotool getwindowname " + flight.program.window + " 2>/dev/null").empty());
    QThread::msleep(100);
  }
  ASSERT_TRUE(flight.server.start()) << flight.server.log();
  // Within a few seconds the stream plays again, and it fades in as at the start: its
  // first 10 ms lie far below the steady drone's level, with no click at full level. (The
  // sink's monitor gives the recording from the stream's first sample on.)
  soundtest::Recorder recorder(flight.server);
  ASSERT_TRUE(recorder.started());
  EXPECT_TRUE(flight.server.waitForStream(kOurStream, true, 10));
  std::vector<float> sound;
  ASSERT_TRUE(soundUntil(recorder, [&](const std::vector<float>& more) {
    sound.insert(sound.end(), more.begin(), more.end());
    return audible(more);
  })) << "silent after the server came back";
  const std::vector<float> steady = recorder.next(0.5);
  sound.insert(sound.end(), steady.begin(), steady.end());
  const auto onset = std::ranges::find_if(sound, [](float s) { return s != 0; });
  ASSERT_GE(sound.end() - onset, 480);
  EXPECT_LT(soundtest::rms(std::span(onset, onset + 480)), 0.5 * soundtest::rms(steady));
  EXPECT_TRUE(flight.program.close());
  EXPECT_EQ(flight.program.standardError(), "");
}

TEST(SoundWithoutServer, TheProgramFliesAndPrintsNothing) {
  // A session's runtime directory with no server in it (and this machine has no sound card).
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.remove(QStringLiteral("PULSE_SERVER"));
  SoundProgram program(environment);
  ASSERT_FALSE(program.window.empty()) << "the main window never showed";
  ASSERT_EQ(run("xdotool key Home Home m m"), 0);
  // Long enough for the program to have looked for an output more than once.
  QThread::msleep(4500);
  EXPECT_EQ(program.process.state(), QProcess::Running);
  EXPECT_TRUE(program.close());
  EXPECT_EQ(program.standardError(), "");
  EXPECT_EQ(program.process.readAllStandardOutput().toStdString(), "");
}

}  // namespace

}  // namespace tarvolo
