// SPDX-License-Identifier: MIT
#include "input/pad_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvolo {

// Feeds axis moves, button presses and unplugged pads to PadKeys and compares what it queues: key
// downs and ups from take(), commands from takeCommands(), pressed inputs from takeInputs(). No
// real clock runs; time moves by the milliseconds handed to the calls, so the tests can place a
// repeat exactly. take() and takeCommands() empty their queues, so an expectation covers what came
// since the take before. PrintTo stands outside the unnamed namespace so that GoogleTest finds it
// by the event's type and prints readable events on a failure.
void PrintTo(const PadKeyEvent& e, std::ostream* out) {
  *out << (e.pressed ? "down " : "up ") << e.keyCode;
}

namespace {

using std::chrono::milliseconds;
using Events = std::vector<PadKeyEvent>;

constexpr std::int16_t kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr PadKeyEvent down(std::int16_t code) { return {code, true}; }
constexpr PadKeyEvent up(std::int16_t code) { return {code, false}; }

/// One control moved to a value and back to rest.
struct ControlRow {
  const char* name;
  // Decides which of the next two fields is read; the other is left at {} and means nothing in
  // that row.
  bool isAxis;
  PadAxis axis;
  PadButton button;
  std::int16_t value;  // axes only
  std::int16_t key;    // the key it holds, 0 for none
};

// Half the travel is 16384 of 32768 to the negative side and 16383.5 of 32767 to the positive, and
// a control has to pass it. So -16384 holds nothing and -16385 does, while 16384 is already past.
// A stick pushed forward gives negative Y values.
const ControlRow kControlRows[] = {
    {"StickLeftPastHalf", true, PadAxis::StickX, {}, -16385, kLeft},
    {"StickLeftAtHalf", true, PadAxis::StickX, {}, -16384, 0},
    {"StickLeftFully", true, PadAxis::StickX, {}, -32768, kLeft},
    {"StickRightPastHalf", true, PadAxis::StickX, {}, 16384, kRight},
    {"StickRightBelowHalf", true, PadAxis::StickX, {}, 16383, 0},
    {"StickRightFully", true, PadAxis::StickX, {}, 32767, kRight},
    {"StickForwardIsUpNoseDown", true, PadAxis::StickY, {}, -20000, kUp},
    {"StickForwardAtHalf", true, PadAxis::StickY, {}, -16384, 0},
    {"StickBackIsDownNoseUp", true, PadAxis::StickY, {}, 20000, kDown},
    {"StickBackBelowHalf", true, PadAxis::StickY, {}, 16383, 0},
    {"RightTriggerPastHalf", true, PadAxis::RightTrigger, {}, 16384, kHome},
    {"RightTriggerBelowHalf", true, PadAxis::RightTrigger, {}, 16383, 0},
    {"LeftTriggerFully", true, PadAxis::LeftTrigger, {}, 32767, kEnd},
    {"LeftTriggerBelowHalf", true, PadAxis::LeftTrigger, {}, 16383, 0},
    {"DpadLeft", false, {}, PadButton::DpadLeft, 0, kLeft},
    {"DpadRight", false, {}, PadButton::DpadRight, 0, kRight},
    {"DpadUp", false, {}, PadButton::DpadUp, 0, kUp},
    {"DpadDown", false, {}, PadButton::DpadDown, 0, kDown},
    {"RightShoulder", false, {}, PadButton::RightShoulder, 0, kHome},
    {"LeftShoulder", false, {}, PadButton::LeftShoulder, 0, kEnd},
};

class PadKeysControl : public ::testing::TestWithParam<ControlRow> {};

// The control is held from 100 to 500 ms, shorter than the 660 ms before a first repeat, so even
// the Home and End rows see one down and one up.
TEST_P(PadKeysControl, HoldsItsKeyUntilBackAtRest) {
  const ControlRow& row = GetParam();
  PadKeys pad;
  auto set = [&](bool active, milliseconds at) {
    if (row.isAxis) {
      pad.setAxis(0, row.axis, active ? row.value : std::int16_t{0}, at);
    } else {
      pad.setButton(0, row.button, active, at);
    }
  };
  set(true, milliseconds(100));
  pad.advance(milliseconds(400));  // well before any repeat
  const Events pressed = pad.take();
  set(false, milliseconds(500));
  const Events released = pad.take();
  // A control that never passed its threshold must not send a release on its way back either.
  if (row.key == 0) {
    EXPECT_EQ(pressed, Events{});
    EXPECT_EQ(released, Events{});
  } else {
    EXPECT_EQ(pressed, Events{down(row.key)});
    EXPECT_EQ(released, Events{up(row.key)});
  }
}

// The row names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(, PadKeysControl, ::testing::ValuesIn(kControlRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(PadKeys, ATriggerRepeatsHomeAtTheKeyboardsRateWhileHeld) {
  PadKeys pad;  // 660 ms, then every 40 ms
  pad.setAxis(0, PadAxis::RightTrigger, 32767, milliseconds(1000));
  EXPECT_EQ(pad.take(), Events{down(kHome)});
  // One millisecond short of the first repeat, due at 1000 + 660 = 1660.
  pad.advance(milliseconds(1659));
  EXPECT_EQ(pad.take(), Events{});
  pad.advance(milliseconds(1660));
  EXPECT_EQ(pad.take(), Events{down(kHome)});
  pad.advance(milliseconds(1699));
  EXPECT_EQ(pad.take(), Events{});
  // 1700, 1740, 1780, 1820: repeats come in full when polls are far apart.
  pad.advance(milliseconds(1830));
  EXPECT_EQ(pad.take(), Events(4, down(kHome)));
  // The repeats due before the release come before it.
  pad.setAxis(0, PadAxis::RightTrigger, 0, milliseconds(1950));
  Events expected(3, down(kHome));  // 1860, 1900, 1940
  expected.push_back(up(kHome));
  EXPECT_EQ(pad.take(), expected);
  // The release ended the repeat for good; had it gone on from 1980, this long step would bring
  // dozens of events.
  pad.advance(milliseconds(5000));
  EXPECT_EQ(pad.take(), Events{});
}

TEST(PadKeys, RepeatFollowsTheGivenRateAndStaysOffWhenTheKeyboardDoesNotRepeat) {
  PadKeys fast(KeyRepeat{true, milliseconds(250), milliseconds(30)});
  fast.setButton(0, PadButton::LeftShoulder, true, milliseconds(0));
  // A repeat due exactly at the time of the poll counts, so the press at 0 and the repeats at 250,
  // 280 and 310 make four downs.
  fast.advance(milliseconds(310));  // 250, 280, 310
  EXPECT_EQ(fast.take(), Events(4, down(kEnd)));

  PadKeys off(KeyRepeat{false, milliseconds(660), milliseconds(40)});
  off.setButton(0, PadButton::LeftShoulder, true, milliseconds(0));
  off.advance(milliseconds(10000));
  EXPECT_EQ(off.take(), Events{down(kEnd)});
}

// Each key repeats on a clock of its own, counted from its own press, and one long step must merge
// the two by time rather than list all of Home's repeats before End's.
TEST(PadKeys, HomeAndEndHeldTogetherRepeatInTimeOrder) {
  PadKeys pad;
  pad.setButton(0, PadButton::RightShoulder, true, milliseconds(0));
  pad.setButton(0, PadButton::LeftShoulder, true, milliseconds(20));
  pad.advance(milliseconds(720));  // Home 660, End 680, Home 700, End 720
  EXPECT_EQ(pad.take(),
            (Events{down(kHome), down(kEnd), down(kHome), down(kEnd), down(kHome), down(kEnd)}));
}

// Repeating belongs to the thrust keys Home and End; a held bank or pitch key gives its one down
// however long it lasts.
TEST(PadKeys, HeldDirectionsDoNotRepeat) {
  PadKeys pad;
  pad.setAxis(0, PadAxis::StickX, -32768, milliseconds(0));
  pad.setButton(0, PadButton::DpadUp, true, milliseconds(0));
  pad.advance(milliseconds(10000));
  EXPECT_EQ(pad.take(), (Events{down(kLeft), down(kUp)}));
}

// A single axis event may jump across the rest position. The up has to come first, or both
// opposite keys would be down for a moment.
TEST(PadKeys, StickFromLeftToRightInOneStepReleasesLeftBeforePressingRight) {
  PadKeys pad;
  pad.setAxis(0, PadAxis::StickX, -30000, milliseconds(0));
  pad.setAxis(0, PadAxis::StickX, 30000, milliseconds(10));
  EXPECT_EQ(pad.take(), (Events{down(kLeft), up(kLeft), down(kRight)}));
}

// A key goes down with the first control that holds it and up with the last one to let go. The
// D-pad's press therefore adds no second down, and centring the stick at 20 ms sends no up.
TEST(PadKeys, StickAndDpadHoldOneKeyBetweenThem) {
  PadKeys pad;
  pad.setAxis(0, PadAxis::StickX, -30000, milliseconds(0));
  pad.setButton(0, PadButton::DpadLeft, true, milliseconds(10));
  pad.setAxis(0, PadAxis::StickX, 0, milliseconds(20));
  EXPECT_EQ(pad.take(), Events{down(kLeft)});
  pad.setButton(0, PadButton::DpadLeft, false, milliseconds(30));
  EXPECT_EQ(pad.take(), Events{up(kLeft)});
}

// Holds are kept for each pad by its number. Right is held by pads 1 and 2 and goes down once;
// Home is held by pad 2 alone and goes up with it. Removing a pad that is already gone does
// nothing.
TEST(PadKeys, APadUnpluggedWhileHoldingReleasesWhatOnlyItHeld) {
  PadKeys pad;
  pad.setAxis(1, PadAxis::StickX, 32767, milliseconds(0));
  pad.setButton(2, PadButton::DpadRight, true, milliseconds(0));
  pad.setButton(2, PadButton::RightShoulder, true, milliseconds(0));
  EXPECT_EQ(pad.take(), (Events{down(kRight), down(kHome)}));
  pad.remove(2, milliseconds(100));
  EXPECT_EQ(pad.take(), Events{up(kHome)});  // pad 1 still holds Right
  pad.remove(1, milliseconds(200));
  EXPECT_EQ(pad.take(), Events{up(kRight)});
  pad.remove(1, milliseconds(300));
  EXPECT_EQ(pad.take(), Events{});
}

// The press at 900 is taken as made at 1000, so the first repeat is due at 1660. Counted from 900
// it would be due at 1560, and the take at 1659 would show it.
TEST(PadKeys, ATimeEarlierThanOneSeenCountsAsThatOne) {
  PadKeys pad;
  pad.advance(milliseconds(1000));
  pad.setButton(0, PadButton::RightShoulder, true, milliseconds(900));
  pad.advance(milliseconds(1659));
  EXPECT_EQ(pad.take(), Events{down(kHome)});
  pad.advance(milliseconds(1660));
  EXPECT_EQ(pad.take(), Events{down(kHome)});
}

// The first two axes and buttons of a joystick map to pad controls; other numbers, negative ones
// included, give nothing. Button 0 acts as the right shoulder, which holds Home, and button 1 as
// the left, which holds End.
TEST(PadKeys, APlainJoysticksFirstAxesAreTheStickAndFirstButtonsTheThrust) {
  EXPECT_EQ(joystickAxis(0), PadAxis::StickX);
  EXPECT_EQ(joystickAxis(1), PadAxis::StickY);
  EXPECT_EQ(joystickAxis(2), std::nullopt);
  EXPECT_EQ(joystickButton(0), PadButton::RightShoulder);
  EXPECT_EQ(joystickButton(1), PadButton::LeftShoulder);
  EXPECT_EQ(joystickButton(2), std::nullopt);
  EXPECT_EQ(joystickAxis(-1), std::nullopt);
}

/// A left stick's x at `value` with `settings`: the key it holds.
struct ZoneRow {
  const char* name;
  // A fraction of the full travel, which the stick has to pass before it holds a key.
  double leftZone;
  bool invertX;
  std::int16_t value;
  std::int16_t key;  // 0 for none
};

TEST(PadKeys, TheDeadZoneAndAnInvertedAxisDecideWhenTheStickHoldsItsKey) {
  // The edges come from the fraction times the travel: 0.05 * 32768 = 1638.4, so -1638 is still
  // inside and -1639 past; 0.95 * 32767 = 31128.65, so 31128 is inside. The row with -32768
  // inverted matters because its opposite, 32768, does not fit in 16 bits.
  const ZoneRow rows[] = {
      // 0.25 of the travel to the left is -8192 (of 32768), to the right 8191.75 (of 32767).
      {"QuarterZoneLeftPast", 0.25, false, -8193, kLeft},
      {"QuarterZoneLeftAt", 0.25, false, -8192, 0},
      {"QuarterZoneRightPast", 0.25, false, 8192, kRight},
      {"QuarterZoneRightBelow", 0.25, false, 8191, 0},
      {"SmallestZone", 0.05, false, -1639, kLeft},
      {"SmallestZoneAt", 0.05, false, -1638, 0},
      {"LargestZoneFully", 0.95, false, 32767, kRight},
      {"LargestZoneBelow", 0.95, false, 31128, 0},
      {"InvertedLeftIsRight", 0.5, true, -20000, kRight},
      {"InvertedRightIsLeft", 0.5, true, 20000, kLeft},
      {"InvertedFullyLeft", 0.5, true, -32768, kRight},
      {"InvertedBelowHalf", 0.5, true, 16383, 0},
  };
  for (const ZoneRow& row : rows) {
    SCOPED_TRACE(row.name);
    PadSettings settings;
    settings.deadZone = {row.leftZone, 0.5};
    settings.inverted[static_cast<std::size_t>(StickAxis::LeftX)] = row.invertX;
    PadKeys pad({}, settings);
    pad.setAxis(0, PadAxis::StickX, row.value, milliseconds(0));
    EXPECT_EQ(pad.take(), row.key == 0 ? Events{} : Events{down(row.key)});
  }
}

TEST(PadKeys, EachStickHasItsOwnDeadZoneAndItsYAxisTurnsRoundAlone) {
  PadSettings settings;
  settings.deadZone = {0.9, 0.1};
  settings.inverted[static_cast<std::size_t>(StickAxis::RightY)] = true;
  bindPadInput(settings.bindings, Action::NoseDown, PadInput::RightStickDown);
  PadKeys pad({}, settings);
  pad.setAxis(0, PadAxis::StickY, -20000, milliseconds(0));  // within the left's 0.9
  EXPECT_EQ(pad.take(), Events{});
  pad.setAxis(0, PadAxis::RightStickY, -4000, milliseconds(10));  // back, turned round
  EXPECT_EQ(pad.take(), Events{down(kUp)});
  // The position shown is inverted as the settings say but not cut by the dead zone: the left
  // stick reports its -20000 although it holds no key.
  EXPECT_EQ(pad.stickPosition(Stick::Right)[1], 4000 / 32768.0);
  EXPECT_EQ(pad.stickPosition(Stick::Left)[1], -20000 / 32768.0);
}

// PadKeys keeps the last axis values, so new settings act without a new event. The stick stands at
// 12000 / 32768, about 0.37 of its travel: inside a zone of 0.5, past one of 0.2. Rebinding it
// while held lets the old key up before the new one goes down.
TEST(PadKeys, ChangedSettingsReleaseAndPressAtOnce) {
  PadKeys pad;
  pad.setAxis(0, PadAxis::StickX, -12000, milliseconds(0));  // within half
  EXPECT_EQ(pad.take(), Events{});
  PadSettings narrow;
  narrow.deadZone = {0.2, 0.5};
  pad.setSettings(narrow, milliseconds(10));
  EXPECT_EQ(pad.take(), Events{down(kLeft)});
  PadSettings rebound = narrow;
  bindPadInput(rebound.bindings, Action::BankTurnRight, PadInput::LeftStickLeft);
  pad.setSettings(rebound, milliseconds(20));
  EXPECT_EQ(pad.take(), (Events{up(kLeft), down(kRight)}));
}

TEST(PadKeys, ButtonsOfTheProgramsActionsActOnceAPressAndHoldNoKey) {
  PadKeys pad;
  pad.setButton(0, PadButton::Start, true, milliseconds(0));
  pad.advance(milliseconds(5000));  // held long: no repeat
  pad.setButton(0, PadButton::Start, false, milliseconds(5010));
  pad.setButton(0, PadButton::South, true, milliseconds(5020));
  // South is still held on pad 0, so this press adds neither a second OK nor a second input to the
  // lists below.
  pad.setButton(1, PadButton::South, true, milliseconds(5030));  // a second pad's adds none
  pad.setButton(0, PadButton::Back, true, milliseconds(5040));
  pad.setButton(0, PadButton::North, true, milliseconds(5050));
  pad.setButton(0, PadButton::Guide, true, milliseconds(5060));
  EXPECT_EQ(pad.take(), Events{});
  EXPECT_EQ(pad.takeCommands(),
            (std::vector<PadTarget>{Action::Pause, PadCommand::Ok, PadCommand::Help,
                                    Action::Restart, Action::Quit}));
  EXPECT_EQ(pad.takeCommands(), std::vector<PadTarget>{});
  EXPECT_EQ(pad.takeInputs(),
            (std::vector<PadInput>{PadInput::Start, PadInput::South, PadInput::Back,
                                   PadInput::North, PadInput::Guide}));
}

// MoreThrust hands both its old inputs to OK in exchange for South, so the shoulder raises a
// command and no key. takeInputs() lists both presses, whatever they are bound to.
TEST(PadKeys, AFlightActionBoundToAButtonHoldsItsKey) {
  PadSettings settings;
  bindPadInput(settings.bindings, Action::MoreThrust, PadInput::South);
  PadKeys pad({}, settings);
  // The right shoulder went to OK, which South raised before.
  pad.setButton(0, PadButton::RightShoulder, true, milliseconds(0));
  pad.setButton(0, PadButton::South, true, milliseconds(10));
  pad.setButton(0, PadButton::South, false, milliseconds(20));
  EXPECT_EQ(pad.take(), (Events{down(kHome), up(kHome)}));
  EXPECT_EQ(pad.takeCommands(), std::vector<PadTarget>{PadCommand::Ok});
  EXPECT_EQ(pad.takeInputs(), (std::vector<PadInput>{PadInput::RightShoulder, PadInput::South}));
}

// The first event from a number is enough to make that pad known. Full travel to the right reads
// as 32767 / 32767 = 1, and removing the pad puts the stick back at rest instead of leaving its
// last position.
TEST(PadKeys, WithoutAPadTheSticksStandAtRest) {
  PadKeys pad;
  EXPECT_EQ(pad.stickPosition(Stick::Left), (std::array<double, 2>{0, 0}));
  pad.setAxis(3, PadAxis::StickX, 32767, milliseconds(0));
  EXPECT_EQ(pad.stickPosition(Stick::Left), (std::array<double, 2>{1, 0}));
  pad.remove(3, milliseconds(1));
  EXPECT_EQ(pad.stickPosition(Stick::Left), (std::array<double, 2>{0, 0}));
}

}  // namespace

}  // namespace tarvolo
