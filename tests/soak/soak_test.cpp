// SPDX-License-Identifier: MIT
// A long flight with random key presses and releases, keys outside the six among them,
// and the help window taking the focus now and then (so releases reach it instead of the
// canvas). Afterwards the state is sound and memory has stayed flat.
// TARVOLO_SOAK_TICKS sets the number of ticks (200000 for a long run by hand).
#include "flight/airfield.h"
#include "help/frm_help.h"
#include "tests/support/resident_memory.h"
#include "tests/support/window_options.h"
#include "ui/frm_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <glm/glm.hpp>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <string>

namespace tarvolo {

namespace {

constexpr long kDefaultTicks = 12000;
// Memory is measured from here on; the first ticks fill caches and pools.
constexpr long kWarmTicks = 10000;
constexpr long long kMemoryGrowthLimit = 1 << 20;  // 1 MiB
constexpr float kRotationTolerance = 1e-5f;
// A main window small enough that the software renderer keeps up with the long run.
constexpr QSize kSoakWindow(264, 160);

const Qt::Key kKeys[] = {Qt::Key_Home,   Qt::Key_End,  Qt::Key_Left,  Qt::Key_Up,
                         Qt::Key_Right,  Qt::Key_Down, Qt::Key_A,     Qt::Key_Space,
                         Qt::Key_Escape, Qt::Key_F1,   Qt::Key_Shift, Qt::Key_Return,
                         Qt::Key_Tab,    Qt::Key_Z,    Qt::Key_PageUp};

long soakTicks() {
  const char* text = std::getenv("TARVOLO_SOAK_TICKS");
  return text != nullptr ? std::atol(text) : kDefaultTicks;
}

// Thrust is a rounded thousandth plus or minus 0.003 in double precision: a whole number
// of thousandths up to the rounding of that one addition, which never builds up.
constexpr double kThousandthsTolerance = 1e-9;

// Upside down with thrust below 0.75 the sink rule lifts the aircraft, the more the higher
// it is, until the altitude overflows and the flight model reports it (as it must). The
// random pilot gives thrust then, as a person would.
constexpr double kNoSinkThrust = 0.75;

bool needsThrust(frmMain& form) {
  const glm::vec4 up = form.canvasControl().CameraFrame().parentFromLocal() * glm::vec4(0, 1, 0, 0);
  const AircraftState& state = form.state();
  return up.y < 0 && state.position.y > kGroundLevelY && valueOrZero(state.thrust) < kNoSinkThrust;
}

bool onWholeThousandths(double value) {
  return std::fabs(value * 1000 - std::nearbyint(value * 1000)) < kThousandthsTolerance;
}

TEST(Soak, RandomKeysForManyTicksLeaveASoundStateAndFlatMemory) {
  std::optional<int> endStatus;
  frmMain::Options options = testWindowOptions([&](int status) { endStatus = status; });
  options.canvas.vsync = false;
  frmMain form(options);
  ASSERT_TRUE(form.startUp());
  form.resize(kSoakWindow);
  form.activateWindow();

  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> pickKey(0, static_cast<int>(std::size(kKeys)) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::set<Qt::Key> held;
  long keysToHelp = 0;
  long pilotThrusts = 0;
  const long ticks = soakTicks();
  long long memoryAfterWarmUp = 0;
  for (long tick = 0; tick < ticks; ++tick) {
    if (tick == kWarmTicks) {
      memoryAfterWarmUp = residentBytes();
    }
    if (tick % 1500 == 700) {
      form.help().show();
    } else if (tick % 1500 == 1300 && form.help().window() != nullptr) {
      form.help().window()->hide();
      form.activateWindow();
    }
    const int roll = percent(random);
    if (needsThrust(form)) {
      // Straight to the main window, whichever window has the focus.
      QTest::keyClick(form.windowHandle(), Qt::Key_Home);
      ++pilotThrusts;
    } else if (roll < 30) {
      QWindow* target =
          QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : form.windowHandle();
      const Qt::Key key = kKeys[pickKey(random)];
      if (form.help().window() != nullptr && target == form.help().window()->windowHandle()) {
        ++keysToHelp;
      }
      // Mostly release a held key; now and then release one that is not held.
      if (roll < 18 || (held.count(key) == 0 && roll < 27)) {
        QTest::keyPress(target, key);
        held.insert(key);
      } else {
        QTest::keyRelease(target, key);
        held.erase(key);
      }
    }
    bool running = false;
    ASSERT_NO_THROW(running = form.tick()) << "tick " << tick;
    ASSERT_TRUE(running) << "the window closed at tick " << tick;
  }
  EXPECT_FALSE(endStatus.has_value());
  EXPECT_GT(keysToHelp, 0) << "the help window never held the focus";
  std::printf("%ld keys reached the help window; the pilot gave thrust %ld times\n", keysToHelp,
              pilotThrusts);

  const AircraftState& state = form.state();
  if (state.thrust) {
    EXPECT_TRUE(std::isfinite(*state.thrust));
    EXPECT_GE(*state.thrust, 0.0);
    EXPECT_TRUE(onWholeThousandths(*state.thrust)) << *state.thrust;
  }
  for (const float field : {state.turnInput, state.yawRate, state.rollRate, state.pitchInput,
                            state.position.x, state.position.y, state.position.z}) {
    EXPECT_TRUE(std::isfinite(field)) << field;
  }
  // yawRate is stored as the single nearest to a whole number of thousandths.
  EXPECT_EQ(state.yawRate,
            static_cast<float>(std::nearbyint(static_cast<double>(state.yawRate) * 1000) / 1000));

  const glm::mat3 basis(form.canvasControl().CameraFrame().parentFromLocal());
  const glm::mat3 shouldBeIdentity = glm::transpose(basis) * basis;
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      EXPECT_NEAR(shouldBeIdentity[column][row], column == row ? 1.0f : 0.0f, kRotationTolerance)
          << "BᵀB[" << column << "][" << row << "]";
    }
  }

#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer holds freed memory in quarantine, so resident memory says nothing here.
  const bool memoryMeans = false;
#else
  const bool memoryMeans = true;
#endif
  if (memoryMeans && ticks > kWarmTicks) {
    const long long growth = residentBytes() - memoryAfterWarmUp;
    EXPECT_LT(growth, kMemoryGrowthLimit) << "resident memory grew by " << growth << " bytes";
    std::printf("%ld ticks; resident memory after tick %ld grew by %lld KiB\n", ticks, kWarmTicks,
                growth / 1024);
  }
}

}  // namespace

}  // namespace tarvolo
