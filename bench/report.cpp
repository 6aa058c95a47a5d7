// SPDX-License-Identifier: MIT
#include "bench/report.h"

#include "bench/loop_run.h"
#include "bench/measuring.h"
#include "bench/start_up_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

namespace {

constexpr QSize kSizes[] = {{651, 291}, {1280, 720}, {1920, 1080}};
/// The runs pinned to four and to two processors (taskset -c 0-3, 0-1).
constexpr QSize kPinnedSize{1920, 1080};
constexpr const char* kPinnedProcessors[] = {"0-3", "0-1"};
constexpr int kStartUpRuns = 5;

/// Runs this program again with `arguments` and `environment` added; returns the
/// key=value pairs of its line that starts with `tag`.
std::map<std::string, double> child(const QStringList& arguments,
                                    const std::vector<std::pair<QString, QString>>& environment,
                                    const char* tag, const QString& processors = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [key, value] : environment) {
    env.insert(key, value);
  }
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList all = arguments;
  if (all.first() == QStringLiteral("--start-up")) {
    all << QString::number(nowNs(), 'f', 0);
  }
  if (processors.isEmpty()) {
    process.start(QCoreApplication::applicationFilePath(), all);
  } else {
    process.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), processors,
                                                         QCoreApplication::applicationFilePath()} +
                                                 all);
  }
  if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    throw std::runtime_error("a measuring run failed: " + all.join(' ').toStdString());
  }
  std::map<std::string, double> figures;
  for (const QString& line : QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n')) {
    if (!line.startsWith(QLatin1String(tag))) {
      continue;
    }
    for (const QString& pair : line.split(' ').mid(1)) {
      const QStringList kv = pair.split('=');
      if (kv.size() == 2) {
        figures[kv[0].toStdString()] = kv[1].toDouble();
      }
    }
  }
  if (figures.empty()) {
    throw std::runtime_error("a measuring run printed no figures: " + all.join(' ').toStdString());
  }
  return figures;
}

}  // namespace

void report(int segments, int ticks) {
  const QString cacheDir =
      QDir::temp().filePath(QStringLiteral("tarvolo-bench-shader-cache-") +
                            QString::number(QCoreApplication::applicationPid()));
  std::printf(
      "Tick benchmark: real main window (Home pressed, runway ahead), four samples, against "
      "the same-scene floor (BuildScenery's boxes, colours worked out once, one static "
      "vertex buffer, a flat shader, one draw, four samples) into a four-sample framebuffer "
      "resolved into the window (as the canvas draws) and into a four-sample window; %d "
      "rounds of %d ticks each of the three, the order turned every round, unpaced. Then "
      "the program with the sample count it chooses, unpaced: %d ticks to choose, %d "
      "measured. Then the program on its default path, the canvas presenting once a tick "
      "(1/60 s): %d ticks to choose, %d measured; the floors paced the same "
      "way, %d frames each.\n",
      segments, ticks, kChoosingTicks, kChosenTicks, kPacedChoosingTicks, kPacedTicks, kPacedTicks);
  std::printf(
      "Start-up: %d runs each, message box up %lld ms; cold: MESA_SHADER_CACHE_DISABLE=true, "
      "warm: a filled shader cache.\n\n",
      kStartUpRuns, static_cast<long long>(kReadingTime.count()));

  std::vector<std::map<std::string, double>> loops;
  auto loop = [&](QSize size, const QString& processors) {
    return child({QStringLiteral("--loop"), sizeText(size), QString::number(segments),
                  QString::number(ticks)},
                 {}, "LOOP", processors);
  };
  for (QSize size : kSizes) {
    loops.push_back(loop(size, {}));
  }
  // Pinned: the program, and the X server where its process id is known, on four and on two
  // processors.
  const QString xServer = qEnvironmentVariable("TARVOLO_BENCH_XSERVER_PID");
  auto pinXServer = [&](const QString& processors) {
    if (xServer.isEmpty()) {
      return;
    }
    QProcess taskset;  // its report of the old and new processors is not for the tables
    taskset.start(QStringLiteral("taskset"), {QStringLiteral("-a"), QStringLiteral("-p"),
                                              QStringLiteral("-c"), processors, xServer});
    if (!taskset.waitForFinished() || taskset.exitStatus() != QProcess::NormalExit ||
        taskset.exitCode() != 0) {
      throw std::runtime_error("taskset could not pin the X server " + xServer.toStdString());
    }
  };
  for (const char* processors : kPinnedProcessors) {
    pinXServer(QString::fromLatin1(processors));
    loops.push_back(loop(kPinnedSize, QString::fromLatin1(processors)));
  }
  pinXServer(QStringLiteral("0-") + QString::number(std::thread::hardware_concurrency() - 1));
  auto startUps = [&](QSize size, const std::vector<std::pair<QString, QString>>& env, int runs) {
    std::vector<std::map<std::string, double>> all;
    for (int i = 0; i < runs; ++i) {
      all.push_back(child({QStringLiteral("--start-up"), sizeText(size)}, env, "START"));
    }
    return all;
  };
  const std::vector<std::pair<QString, QString>> cold{{"MESA_SHADER_CACHE_DISABLE", "true"}};
  const std::vector<std::pair<QString, QString>> warm{{"MESA_SHADER_CACHE_DISABLE", "false"},
                                                      {"MESA_SHADER_CACHE_DIR", cacheDir}};
  const auto coldRuns = startUps(kSizes[0], cold, kStartUpRuns);
  startUps(kSizes[0], warm, 1);  // fills the cache
  const auto warmRuns = startUps(kSizes[0], warm, kStartUpRuns);
  const auto largeRun = startUps(kSizes[1], warm, 1);
  QDir(cacheDir).removeRecursively();

  auto pick = [](const std::vector<std::map<std::string, double>>& runs, const char* key) {
    std::vector<double> v;
    for (const auto& r : runs) {
      v.push_back(r.at(key));
    }
    return rangeOf(v);
  };
  const Range box = pick(coldRuns, "box");
  const Range firstCold = pick(coldRuns, "first");
  const Range firstWarm = pick(warmRuns, "first");
  const double peaks[] = {pick(warmRuns, "peak").high, largeRun[0].at("peak")};

  const char* const server = xServer.isEmpty() ? "" : " (and the X server)";
  std::printf(
      "| figure | 651 x 291 | 1280 x 720 | 1920 x 1080 | 1920 x 1080 on processors %s%s "
      "| 1920 x 1080 on processors %s%s |\n|---|---|---|---|---|---|\n",
      kPinnedProcessors[0], server, kPinnedProcessors[1], server);
  // A row of the table: `cell` prints each size's cell.
  auto tableRow = [&](const char* name,
                      const std::function<void(const std::map<std::string, double>&)>& cell) {
    std::printf("| %s |", name);
    for (const auto& l : loops) {
      cell(l);
    }
    std::printf("\n");
  };
  auto row = [&](const char* name, const char* format, const char* key, double scale = 1) {
    tableRow(name, [&](const std::map<std::string, double>& l) {
      std::printf(" ");
      std::printf(format, l.at(key) * scale);
      std::printf(" |");
    });
  };
  row("program at 4 samples, frames/s", "%.0f", "fps");
  row("floor, 4-sample framebuffer resolved into the window, frames/s", "%.0f", "rfps");
  row("floor, 4-sample window, frames/s", "%.0f", "floorfps");
  row("program at 4 samples, processor ms a frame, all threads", "%.2f", "cpu");
  row("program at 4 samples, processor ms a frame, main thread", "%.2f", "main");
  row("floor, 4-sample window, processor ms a frame, all threads", "%.2f", "floorcpu");
  row("floor, 4-sample window, processor ms a frame, main thread", "%.2f", "floormain");
  row("floor, resolved, processor ms a frame, all threads", "%.2f", "rcpu");
  row("floor, resolved, processor ms a frame, main thread", "%.2f", "rmain");
  auto ratioRow = [&](const char* name, const char* key) {
    tableRow(name, [&](const std::map<std::string, double>& l) {
      const std::string k = key;
      std::printf(" %.3f (%.3f - %.3f) |", l.at(k), l.at(k + "min"), l.at(k + "max"));
    });
  };
  ratioRow("ratio program / floor (resolved), median (min - max) of rounds", "rratio");
  ratioRow("ratio program / floor (4-sample window), median (min - max) of rounds", "ratio");
  row("pixels in which the program's picture and the floor's differ", "%.0f", "differing");
  row("the same, by more than 1 of 255", "%.0f", "differingmore");
  row("floor's triangles", "%.0f", "triangles");
  row("samples the canvas chose", "%.0f", "samples");
  row("program with the chosen samples, frames/s", "%.0f", "chosenfps");
  row("program with the chosen samples, processor ms a frame, all threads", "%.2f", "chosencpu");
  row("program with the chosen samples, processor ms a frame, main thread", "%.2f", "chosenmain");
  row("default path: the display's refresh, Hz", "%.1f", "pacedhz");
  row("default path (paced by the canvas): frames/s", "%.1f", "pacedrate");
  row("default path: samples", "%.0f", "pacedsamples");
  row("default path: share of one core, all threads", "%.0f %%", "paced", 100);
  row("default path: share of one core, main thread", "%.0f %%", "pacedmain", 100);
  row("floor (resolved) paced the same way: frames/s", "%.1f", "pacedrrate");
  row("floor (resolved) paced the same way: share of one core", "%.0f %%", "pacedr", 100);
  row("floor (4-sample window) paced the same way: frames/s", "%.1f", "pacedfloorrate");
  row("floor (4-sample window) paced the same way: share of one core", "%.0f %%", "pacedfloor",
      100);
  std::printf("\n| memory | 651 x 291 | 1280 x 720 |\n|---|---|---|\n");
  std::printf("| peak resident memory after %d ticks | %.1f MB | %.1f MB |\n", kFlightTicks,
              peaks[0], peaks[1]);
  std::printf("| resident after %d ticks: Mesa and LLVM libraries | %.1f MB | %.1f MB |\n",
              kFlightTicks, warmRuns.back().at("mesa"), largeRun[0].at("mesa"));
  const std::pair<const char*, const char*> kinds[] = {{"Qt libraries", "qt"},
                                                       {"other libraries", "libraries"},
                                                       {"font files", "fonts"},
                                                       {"shared memory", "shared"},
                                                       {"anonymous and heap", "anonymous"},
                                                       {"the program file", "program"}};
  for (const auto& [name, key] : kinds) {
    auto value = [&](const std::map<std::string, double>& run) {
      return run.count(key) != 0 ? run.at(key) : 0.0;
    };
    std::printf("| resident after %d ticks: %s | %.1f MB | %.1f MB |\n", kFlightTicks, name,
                value(warmRuns.back()), value(largeRun[0]));
  }
  std::printf("\n| start-up (651 x 291), median (min - max) of %d runs | ms |\n|---|---|\n",
              kStartUpRuns);
  auto startUpRow = [](const char* name, const Range& range) {
    std::printf("| %s | %.0f (%.0f - %.0f) |\n", name, range.median, range.low, range.high);
  };
  startUpRow("launch to message box", box);
  startUpRow("Return to first frame, cold shader cache", firstCold);
  startUpRow("Return to first frame, warm shader cache", firstWarm);
  std::fflush(stdout);
}

}  // namespace bench
