// Tarvolo: a cockpit-view flight simulator over a flat airfield.

#include "app/display_check.h"
#include "app/fatal_report.h"
#include "app/frm_main.h"
#include "app/heap_policy.h"
#include "app/program.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv) {
  tarvolo::installFatalReport();
  tarvolo::keepLargeBlocksReturnable();
  // Without a display Qt would abort; a platform without a screen would wait for ever on
  // the start-up message nobody sees.
  if (const auto problem = tarvolo::displayProblem(tarvolo::processDisplaySettings(argc, argv),
                                                   tarvolo::systemDisplayProbe())) {
    std::fprintf(stderr, "tarvolo: %s\n", problem->c_str());
    return 1;
  }
  QApplication app(argc, argv);
  tarvolo::platformStarted();
  // Wayland desktops match the window to its menu entry and icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(TARVOLO_APP_ID));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(TARVOLO_APP_ID)));
  return tarvolo::runProgram([] {
    tarvolo::frmMain form;
    form.Form_Load();
  });
}
