// SPDX-License-Identifier: MIT
// The real main window in this process with its engine sound: the flight is the same to
// the bit with the sound playing, muted or without any output, and M is a key like any
// other for the release rule, toggling once a press.
#include "sound/engine_sound.h"
#include "tests/e2e/live_window.h"
#include "tests/sound/sound_server.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvolo {

namespace {

constexpr std::int16_t kM = 77, kLeft = 37;

/// Sets an environment variable of this process for as long as it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QString& value)
      : name_(name),
        old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
    qputenv(name, value.toUtf8());
  }
  ~ScopedVariable() {
    if (old_) {
      qputenv(name_, *old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<QByteArray> old_;
};

enum class Output { Playing, Muted, None };
void PrintTo(Output output, std::ostream* out) {
  *out << (output == Output::Playing ? "Playing" : output == Output::Muted ? "Muted" : "None");
}

/// A key pressed or released, then the loop ticking.
struct Step {
  Qt::Key key;
  bool press;
  int ticks;
};

/// On the runway: thrust, M, the nose up, a left turn with M pressed and let go while Left is
/// held (its release ends the turn input), a right turn, M again, a step of End.
const std::vector<Step> kFlight = {
    {Qt::Key_Home, true, 1},   {Qt::Key_Home, false, 1}, {Qt::Key_Home, true, 1},
    {Qt::Key_Home, false, 1},  {Qt::Key_M, true, 1},     {Qt::Key_M, false, 2},
    {Qt::Key_Down, true, 6},   {Qt::Key_Down, false, 2}, {Qt::Key_Left, true, 3},
    {Qt::Key_M, true, 2},      {Qt::Key_M, false, 3},    {Qt::Key_Left, false, 2},
    {Qt::Key_Right, true, 2},  {Qt::Key_Home, true, 1},  {Qt::Key_Home, false, 3},
    {Qt::Key_Right, false, 2}, {Qt::Key_M, true, 1},     {Qt::Key_M, false, 1},
    {Qt::Key_End, true, 1},    {Qt::Key_End, false, 10},
};

struct Result {
  glm::mat4 camera;
  AircraftState state;
  bool muted;
};

Result fly(Output output) {
  std::unique_ptr<soundtest::SoundServer> server;
  QTemporaryDir empty;
  QString runtime = empty.path();
  if (output != Output::None) {
    server = std::make_unique<soundtest::SoundServer>();
    runtime = server->runtimeDirectory();
  }
  const ScopedVariable runtimeDirectory("XDG_RUNTIME_DIR", runtime);
  // No output at all, even on a machine with a sound card: only PulseAudio, and none runs.
  const std::optional<ScopedVariable> driver =
      output == Output::None ? std::optional<ScopedVariable>(std::in_place, "SDL_AUDIODRIVER",
                                                             QStringLiteral("pulseaudio"))
                             : std::nullopt;
  frmMain::Options options = testWindowOptions();
  options.program.mute = output == Output::Muted;
  LiveWindow live(options);
  EXPECT_TRUE(live.start() && live.focusCanvas());
  sound::EngineSound& sound = live.form->engineSound();
  if (output == Output::None) {
    live.ticks(5);
    EXPECT_FALSE(sound.playing());
  } else {
    EXPECT_TRUE(live.tickUntil([&] { return sound.playing(); }));
    EXPECT_TRUE(server->waitForStream("application.name = \"Tarvolo\""));
  }
  canvas::RMCanvas& canvas = live.form->canvasControl();
  for (const Step& step : kFlight) {
    if (step.press) {
      QTest::keyPress(&canvas, step.key);
    } else {
      QTest::keyRelease(&canvas, step.key);
    }
    live.ticks(step.ticks);
  }
  return {canvas.CameraFrame().parentFromLocal(), live.form->state(), sound.muted()};
}

TEST(SoundFlight, TheSameKeysGiveTheSameFlightToTheBitPlayingMutedOrWithoutOutput) {
  if (const std::string missing = soundtest::missingServer(); !missing.empty()) {
    GTEST_SKIP() << missing;
  }
  const Result playing = fly(Output::Playing);
  for (const Output output : {Output::Muted, Output::None}) {
    SCOPED_TRACE(::testing::PrintToString(output));
    const Result other = fly(output);
    EXPECT_EQ(other.camera, playing.camera);
    EXPECT_EQ(other.state.thrust, playing.state.thrust);
    EXPECT_EQ(other.state.yawRate, playing.state.yawRate);
    EXPECT_EQ(other.state.position, playing.state.position);
    EXPECT_EQ(other.state.rollRate, playing.state.rollRate);
    EXPECT_EQ(other.state.turnInput, playing.state.turnInput);
    EXPECT_EQ(other.state.pitchInput, playing.state.pitchInput);
    // Three presses of M: each output ends the other way from where it started.
    EXPECT_EQ(other.muted, output != Output::Muted);
  }
  EXPECT_TRUE(playing.muted);
  // The flight did move and turn the aircraft.
  EXPECT_EQ(playing.state.thrust, 0.009 - 0.003);  // three Home, one End
  EXPECT_NE(playing.state.yawRate, 0.0f);
  EXPECT_NE(playing.camera, glm::mat4(1.0f));
}

TEST(SoundFlight, ReleasingMEndsTheControlInputsAsAnyKeysReleaseDoes) {
  LiveWindow live;
  ASSERT_TRUE(live.start() && live.focusCanvas());
  canvas::RMCanvas& canvas = live.form->canvasControl();
  const AircraftState& state = live.form->state();
  const bool muted = live.form->engineSound().muted();
  QTest::keyPress(&canvas, Qt::Key_Left);
  QTest::keyPress(&canvas, Qt::Key_Up);
  live.ticks(3);
  QTest::keyPress(&canvas, Qt::Key_M);
  live.ticks(1);
  // Its press changes no flight field.
  EXPECT_EQ(state.turnInput, -1.0f);
  EXPECT_EQ(state.rollRate, 0.02f);
  EXPECT_EQ(state.pitchInput, 0.785398185253143310546875f);
  EXPECT_EQ(live.form->engineSound().muted(), !muted);
  const float yawRate = state.yawRate;
  QTest::keyRelease(&canvas, Qt::Key_M);
  live.ticks(1);
  EXPECT_EQ(state.turnInput, 0.0f);
  EXPECT_EQ(state.rollRate, 0.0f);
  EXPECT_EQ(state.pitchInput, 0.0f);
  EXPECT_EQ(state.yawRate, yawRate);
  EXPECT_EQ(live.form->engineSound().muted(), !muted);
}

TEST(SoundFlight, AHeldMTogglesOnceWhateverItsRepeats) {
  LiveWindow live;
  ASSERT_TRUE(live.start() && live.focusCanvas());
  const bool muted = live.form->engineSound().muted();
  // Repeats as Qt marks them.
  canvas::RMCanvas& canvas = live.form->canvasControl();
  QTest::keyPress(&canvas, Qt::Key_M);
  for (int i = 0; i < 3; ++i) {
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"), true);
    QCoreApplication::sendEvent(&canvas, &repeat);
  }
  QTest::keyRelease(&canvas, Qt::Key_M);
  live.ticks(1);
  EXPECT_EQ(live.keyDowns[kM], 4);
  EXPECT_EQ(live.form->engineSound().muted(), !muted);

  // The X server's own repeats of a real held key.
  ASSERT_EQ(live.runTicking("xdotool keydown m"), 0);
  EXPECT_TRUE(live.tickUntil([&] { return live.keyDowns[kM] >= 4 + 4; }));
  ASSERT_EQ(live.runTicking("xdotool keyup m"), 0);
  ASSERT_TRUE(live.tickUntil([&] { return live.keyUps[kM] == 2; }));
  EXPECT_EQ(live.form->engineSound().muted(), muted);
  EXPECT_EQ(live.keyUps[kLeft], 0);
}

}  // namespace

}  // namespace tarvolo
