// SPDX-License-Identifier: MIT
// Tarvolo: a cockpit-view flight simulator over a flat airfield.

#include "process/character_locale.h"
#include "process/command_line.h"
#include "process/display_check.h"
#include "process/fatal_report.h"
#include "process/flight_commands.h"
#include "process/heap_policy.h"
#include "process/last_flight.h"
#include "process/open_files.h"
#include "process/program.h"
#include "process/standard_files.h"
#include "ui/frm_main.h"
#include "ui/program_icon.h"
#include "ui/settings.h"

#include "base/error.h"
#include "base/program_line.h"
#include "canvas/driver_messages.h"
#include "flight/flight_record.h"
#include "flight/flight_recorder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (!tarvolo::openStandardFiles()) {
    return 1;  // without /dev/null there is nowhere to say so
  }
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
  if (const auto status =
          tarvolo::qtVariablesStatus(tarvolo::processQtVariables(), options, std::cerr, styles)) {
    return *status;
  }
  if (options.flightCommand) {
    return tarvolo::runFlightCommand(*options.flightCommand, std::cout, std::cerr);
  }
  std::optional<tarvolo::Recording> replay;
  if (options.replayFile) {
    try {
      replay = tarvolo::readRecording(*options.replayFile);
    } catch (const tarvolo::RecordingError& unreadable) {
      std::cerr << tarvolo::programLine(unreadable.what());
      return 1;
    }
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
  // The last flight is kept without asking: where it cannot be, the flight goes on without.
  tarvolo::FlightLog flightLog([](const std::string& why) {
    std::cerr << tarvolo::programLine("the last flight is not kept: " + why) << std::flush;
  });
  if (options.recordFile) {
    try {
      flightLog.keep(std::make_unique<tarvolo::RecordingWriter>(
          *options.recordFile, tarvolo::RecordingWriter::Place::Directly));
    } catch (const tarvolo::Error& unwritable) {
      std::cerr << tarvolo::programLine(unwritable.what());
      return 1;
    }
  }
  if (!replay) {  // a replay is no flight of the player's
    try {
      const std::string folder = tarvolo::lastFlightFolder();
      tarvolo::keepCutOffFlight(folder);
      flightLog.keepQuietly(std::make_unique<tarvolo::RecordingWriter>(
          folder + "/" + tarvolo::kLastFlightName, tarvolo::RecordingWriter::Place::Replacing));
    } catch (const tarvolo::Error& unwritable) {
      std::cerr << tarvolo::programLine(std::string("the last flight is not kept: ") +
                                        unwritable.what());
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
  return tarvolo::runProgram([&options, &flightLog, &replay] {
    tarvolo::frmMain::Options formOptions;
    formOptions.program = options;
    if (!options.noSettings) {
      formOptions.settingsPath =
          tarvolo::settingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    }
    formOptions.flightLog = &flightLog;
    formOptions.replay = replay ? &*replay : nullptr;
    tarvolo::frmMain form(formOptions);
    form.Form_Load();
  });
}
