// SPDX-License-Identifier: MIT
// Tarvolo: a cockpit-view flight simulator over a flat airfield.

#include "process/character_locale.h"
#include "process/command_line.h"
#include "process/display_check.h"
#include "process/fatal_report.h"
#include "process/flight_commands.h"
#include "process/heap_policy.h"
#include "process/open_files.h"
#include "process/program.h"
#include "ui/frm_main.h"
#include "ui/program_icon.h"

#include "base/program_line.h"
#include "canvas/driver_messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  tarvolo::ProgramOptions options;
  const auto styles = [] {
    std::vector<std::string> names;
    for (const QString& style : QStyleFactory::keys()) {
      names.push_back(style.toStdString());
    }
    return names;
  };
  if (const auto status =
          tarvolo::commandLineStatus(argc, argv, std::cout, std::cerr, &options, styles)) {
    return *status;  // --help, --version or a bad argument: no display is needed
  }
  if (options.flightCommand) {
    return tarvolo::runFlightCommand(*options.flightCommand, std::cout, std::cerr);
  }
  if (const auto problem = tarvolo::raiseOpenFileLimit()) {
    std::cerr << tarvolo::programLine(*problem);
    return 1;
  }
  tarvolo::installFatalReport();
  tarvolo::keepLargeBlocksReturnable();
  // Without a display Qt would abort; a platform without a screen would wait for ever on
  // the start-up message nobody sees.
  {
    // libxcb writes an X server's refusal (no authorization, say) on standard error: the
    // program's one line carries it instead.
    canvas::DriverMessages libraryLines;
    const auto problem =
        tarvolo::displayProblem(tarvolo::processDisplaySettings(options.platform, options.display),
                                tarvolo::systemDisplayProbe());
    const std::string said = libraryLines.finish(!problem);
    if (problem) {
      const std::string line = *problem + (said.empty() ? "" : " (" + said + ")");
      std::cerr << tarvolo::programLine(line);
      return 1;
    }
  }
  tarvolo::useUtf8Characters();
  QApplication app(argc, argv);
  tarvolo::releaseProbedDisplay();  // Qt is connected now
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    if (const auto problem = tarvolo::screenDepthProblem(screen->depth())) {
      tarvolo::endWithOneLine(*problem);  // Qt's messages held so far are left out
    }
  }
  tarvolo::platformStarted();
  // Wayland desktops match the window to its menu entry and icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(TARVOLO_APP_ID));
  QApplication::setWindowIcon(tarvolo::programIcon());
  return tarvolo::runProgram([&options] {
    tarvolo::frmMain::Options formOptions;
    formOptions.program = options;
    tarvolo::frmMain form(formOptions);
    form.Form_Load();
  });
}
