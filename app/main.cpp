// SPDX-License-Identifier: MIT
// Tarvolo: a cockpit-view flight simulator over a flat airfield.

#include "app/character_locale.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/fatal_report.h"
#include "app/frm_main.h"
#include "app/heap_policy.h"
#include "app/program.h"
#include "app/program_icon.h"

#include <QApplication>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
  tarvolo::ProgramOptions options;
  if (const auto status = tarvolo::commandLineStatus(argc, argv, std::cout, std::cerr, &options)) {
    return *status;  // --help, --version or a bad argument: no display is needed
  }
  tarvolo::installFatalReport();
  tarvolo::keepLargeBlocksReturnable();
  // Without a display Qt would abort; a platform without a screen would wait for ever on
  // the start-up message nobody sees.
  if (const auto problem = tarvolo::displayProblem(tarvolo::processDisplaySettings(argc, argv),
                                                   tarvolo::systemDisplayProbe())) {
    std::fprintf(stderr, "tarvolo: %s\n", problem->c_str());
    return 1;
  }
  tarvolo::useUtf8Characters();
  QApplication app(argc, argv);
  tarvolo::platformStarted();
  // Wayland desktops match the window to its menu entry and icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(TARVOLO_APP_ID));
  QApplication::setWindowIcon(tarvolo::programIcon());
  return tarvolo::runProgram([&options] {
    tarvolo::frmMain::Options formOptions;
    formOptions.muted = options.mute;
    tarvolo::frmMain form(formOptions);
    form.Form_Load();
  });
}
