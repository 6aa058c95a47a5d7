// SPDX-License-Identifier: MIT
#include "process/fatal_report.h"

#include "base/program_line.h"
#include "base/write_all.h"
#include "canvas/driver_messages.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <unistd.h>

namespace tarvolo {

namespace {

// Qt reports a broken X or Wayland connection with such a warning and then calls exit(1),
// which would run the destructors of a program in the middle of its loop.
constexpr std::string_view kBrokenConnections[] = {"The X11 connection broke",
                                                   "The Wayland connection broke"};

std::mutex heldMutex;
bool holding = true;
QStringList held;  // formatted as Qt would write them

/// Qt's note on the runtime directory: XDG_RUNTIME_DIR unset, empty, not a directory of the
/// user's own or not of mode 0700. Qt writes it as it looks for a Wayland socket there while
/// it picks its platform; the program needs no runtime directory on X11, and on Wayland a
/// display it cannot reach ends it with a line of its own.
bool isRuntimeDirectoryNote(const QString& message) {
  return message.startsWith(QLatin1String("QStandardPaths: ")) &&
         (message.contains(QLatin1String("XDG_RUNTIME_DIR")) ||
          message.contains(QLatin1String("runtime directory")));
}

std::string firstLine(const QString& text) {
  return text.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::string text = "Qt could not go on: " + firstLine(message);
    const std::lock_guard lock(heldMutex);
    for (const QString& line : std::as_const(held)) {
      text += " (" + firstLine(line) + ")";
    }
    endWithOneLine(text);
  }
  for (const std::string_view broken : kBrokenConnections) {
    if (message.startsWith(QLatin1String(broken.data(), static_cast<qsizetype>(broken.size())))) {
      endWithOneLine("the connection to the display broke (" + firstLine(message) + ")");
    }
  }
  if (isRuntimeDirectoryNote(message)) {
    return;
  }
  // A message pattern (QT_MESSAGE_PATTERN) may leave nothing to write, as for Qt.
  const QString formatted = qFormatLogMessage(type, context, message);
  if (formatted.isNull()) {
    return;
  }
  {
    const std::lock_guard lock(heldMutex);
    if (holding) {
      held.append(formatted);
      return;
    }
  }
  writeAllWithin(STDERR_FILENO, (formatted + QLatin1Char('\n')).toStdString(), kStandardErrorWait);
}

}  // namespace

void endWithOneLine(std::string_view text) {
  // A fatal message from inside the driver's loading would go into the capture of what the
  // driver writes, and with the process's end be lost: the line says it instead.
  const std::string driver = canvas::DriverMessages::takeBeforeTheEnd();
  std::string said(text);
  if (!driver.empty()) {
    said += " (" + driver + ")";
  }
  writeAllWithin(STDERR_FILENO, programLine(said), kStandardErrorWait);
  ::_exit(1);
}

void installFatalReport() { qInstallMessageHandler(handleMessage); }

void platformStarted() {
  const std::lock_guard lock(heldMutex);
  holding = false;
  for (const QString& line : std::as_const(held)) {
    writeAllWithin(STDERR_FILENO, (line + QLatin1Char('\n')).toStdString(), kStandardErrorWait);
  }
  held.clear();
}

}  // namespace tarvolo
