// Tarvolo: a cockpit-view flight simulator over a flat airfield.

#include "app/frm_main.h"
#include "app/program.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return tarvolo::runProgram([] {
    tarvolo::frmMain form;
    form.Form_Load();
  });
}
