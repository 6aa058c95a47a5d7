/*
 * Runs the callable it is given and turns an escaping exception into a stderr line, a message box
 * and status 1.
 */
#include "app/program.h"

#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <exception>

namespace tarvolo {

namespace {

int reportFailure(const char* text, const QString& boxText) {
  std::fprintf(stderr, "tarvolo: %s\n", text);
  // Blocks until dismissed and needs a live QApplication, so the stderr line goes out first.
  QMessageBox::critical(nullptr, QStringLiteral("Tarvolo"), boxText);
  return 1;
}

}  // namespace

int runProgram(const std::function<void()>& life) {
  try {
    life();
    return 0;
  } catch (const std::exception& e) {
    return reportFailure(e.what(), QString::fromUtf8(e.what()));
  } catch (...) {
    return reportFailure("unknown failure", QStringLiteral("Unknown failure"));
  }
}

}  // namespace tarvolo
