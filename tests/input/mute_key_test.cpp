// SPDX-License-Identifier: MIT
// The M key turns the sound off and on once a press, not at a held key's repeats.
#include "input/mute_key.h"

#include <gtest/gtest.h>

namespace tarvolo {

namespace {

constexpr std::int16_t kM = 77, kHome = 36, kLeft = 37;

TEST(MuteKey, APressTogglesAndItsRepeatsDoNot) {
  MuteKey key;
  EXPECT_TRUE(key.pressed(kM));
  EXPECT_FALSE(key.pressed(kM));  // repeats of the held key
  EXPECT_FALSE(key.pressed(kM));
  key.released(kM);
  EXPECT_TRUE(key.pressed(kM));
}

TEST(MuteKey, OtherKeysNeitherToggleNorEndTheHold) {
  MuteKey key;
  EXPECT_FALSE(key.pressed(kHome));
  EXPECT_FALSE(key.pressed(kLeft));
  EXPECT_TRUE(key.pressed(kM));
  key.released(kHome);  // another key let go while M is still held
  EXPECT_FALSE(key.pressed(kM));
  key.released(kM);
  EXPECT_TRUE(key.pressed(kM));
}

TEST(MuteKey, AfterTheFocusWasLostTheNextPressCounts) {
  MuteKey key;
  EXPECT_TRUE(key.pressed(kM));
  key.focusLost();  // M let go in another window: its release never came
  EXPECT_TRUE(key.pressed(kM));
}

}  // namespace

}  // namespace tarvolo
