// SPDX-License-Identifier: MIT
#pragma once
// Waiting in a test for something the main window's loop brings about.

#include "ui/frm_main.h"

#include <chrono>
#include <functional>

namespace tarvolo {

/// Ticks `form` until `done` holds or `seconds` pass; true if it held. `done` is asked
/// before each tick and once more when the time is up.
inline bool tickUntil(frmMain& form, const std::function<bool()>& done, double seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) {
      return true;
    }
    form.tick();
  }
  return done();
}

}  // namespace tarvolo
