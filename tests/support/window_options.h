// SPDX-License-Identifier: MIT
#pragma once
// The main window as tests make it: nothing waits for a person, nothing ends the process.

#include "ui/frm_main.h"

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

/// Options of a main window on the program's default path: only the start-up message and
/// the end of the program are replaced; the canvas chooses its samples and paces its frames
/// as it does for a user.
inline frmMain::Options defaultPathOptions(std::function<void(int)> onEnd = [](int) {}) {
  frmMain::Options options;
  options.showStartMessage = [] {};
  options.endProgram = std::move(onEnd);
  return options;
}

}  // namespace tarvolo
