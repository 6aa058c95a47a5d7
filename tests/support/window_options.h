#pragma once
// The main window as tests make it: nothing waits for a person, nothing ends the process.

#include "app/frm_main.h"

#include <functional>
#include <utility>

namespace tarvolo {

/// Options of a main window under test: no start-up message to dismiss, and the end of
/// the program handed to `onEnd` (ignored by default) instead of ending the process.
inline frmMain::Options testWindowOptions(std::function<void(int)> onEnd = [](int) {}) {
  frmMain::Options options;
  options.showStartMessage = [] {};
  options.endProgram = std::move(onEnd);
  return options;
}

}  // namespace tarvolo
