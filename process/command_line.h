// SPDX-License-Identifier: MIT
#pragma once
// The program's own command line, read before Qt starts: --help and --version print their
// text and end the program without a display; Qt's own options pass on to Qt; anything
// else ends the program with one line on standard error.

#include "base/program_options.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvolo {

/// The status of a command line that cannot be run (a bad argument).
inline constexpr int kUsageStatus = 2;

/// The text of `tarvolo --help`, ending in a newline.
const char* commandLineHelpText();
/// The text of `tarvolo --version`, ending in a newline.
const char* versionText();

/// The styles every Qt build has.
inline std::vector<std::string> qtBuiltInStyles() { return {"Windows", "Fusion"}; }

/// Reads the arguments (argv[0] is the program's path). Returns the process status when
/// the command line ends the program before any display is opened: 0 after writing the
/// help or version text to `out`; kUsageStatus after one line "tarvolo: ..." on `err` for
/// an argument that is neither ours nor one of Qt's, for one of Qt's options the program
/// does not pass on (-visual, -plugin), and for a value Qt cannot use (a -style not among
/// those `styles` lists, asked only for a -style; a -stylesheet that is no readable file).
/// Nothing when the program should start (no arguments, or only ours and Qt's options with
/// their values); `options`, when given, then holds what our options asked.
std::optional<int> commandLineStatus(
    int argc, const char* const* argv, std::ostream& out, std::ostream& err,
    ProgramOptions* options = nullptr,
    const std::function<std::vector<std::string>()>& styles = qtBuiltInStyles);

}  // namespace tarvolo
