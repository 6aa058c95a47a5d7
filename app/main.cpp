// Tarvolo: a cockpit-view flight simulator over a flat airfield.

#include "app/frm_main.h"
#include "app/program.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Wayland desktops match the window to its menu entry and icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(TARVOLO_APP_ID));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(TARVOLO_APP_ID)));
  return tarvolo::runProgram([] {
    tarvolo::frmMain form;
    form.Form_Load();
  });
}
