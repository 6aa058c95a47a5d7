// Tarvolo: a cockpit-view flight simulator over a flat airfield.

#include "app/frm_main.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  try {
    tarvolo::frmMain form;
    form.Form_Load();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvolo: %s\n", e.what());
    QMessageBox::critical(nullptr, QStringLiteral("Tarvolo"), QString::fromUtf8(e.what()));
    return 1;
  } catch (...) {
    std::fprintf(stderr, "tarvolo: unknown failure\n");
    QMessageBox::critical(nullptr, QStringLiteral("Tarvolo"), QStringLiteral("Unknown failure"));
    return 1;
  }
}
