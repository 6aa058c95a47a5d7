// SPDX-License-Identifier: MIT
#pragma once
// The main window as tests make it: nothing waits for a person, nothing ends the process.

#include "app/frm_main.h"

#include <functional>
#include <utility>

namespace tarvolo {

/// Options of a main window under test: no start-up message to dismiss, the end of the
/// program handed to `onEnd` (ignored by default) instead of ending the process, and four
/// samples a pixel always, so that pictures do not hang on how fast the machine is.
inline frmMain::Options testWindowOptions(std::function<void(int)> onEnd = [](int) {}) {
  frmMain::Options options;
  options.canvas.samples = 4;
  options.showStartMessage = [] {};
  options.endProgram = std::move(onEnd);
  return options;
}

}  // namespace tarvolo
