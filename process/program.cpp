// SPDX-License-Identifier: MIT
#include "process/program.h"

#include "base/program_line.h"

#include <QMessageBox>
#include <QString>

#include <exception>

namespace tarvolo {

namespace {

int reportFailure(std::ostream& err, const char* text, const QString& boxText) {
  // The line is flushed before the box opens, because critical() blocks until the user dismisses
  // it and the terminal would show nothing meanwhile.
  err << programLine(text) << std::flush;
  QMessageBox::critical(nullptr, QStringLiteral("Tarvolo"), boxText);
  return 1;
}

}  // namespace

int runProgram(const std::function<void()>& life, std::ostream& err) {
  try {
    life();
    return 0;
  } catch (const std::exception& e) {
    return reportFailure(err, e.what(), QString::fromUtf8(e.what()));
  } catch (...) {
    // Something thrown that is no std::exception carries no text to show.
    return reportFailure(err, "unknown failure", QStringLiteral("Unknown failure"));
  }
}

}  // namespace tarvolo
