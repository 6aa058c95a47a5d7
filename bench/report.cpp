// SPDX-License-Identifier: MIT
#include "bench/report.h"

#include "bench/loop_run.h"
#include "bench/measuring.h"
#include "bench/start_up_run.h"
#include "canvas/rm_canvas.h"
#include "canvas/sample_choice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

/// From the design size to 4 megapixels.
constexpr QSize kSizes[] = {{651, 291}, {1280, 720}, {1920, 1080}, {2560, 1600}};
/// Each size runs pinned to six, four and two processors (taskset -c 0-5, 0-3, 0-1), with
/// the X server.
constexpr std::pair<int, const char*> kProcessors[] = {{6, "0-5"}, {4, "0-3"}, {2, "0-1"}};

/// The load averages of the machine (1, 5 and 15 minutes), as /proc/loadavg gives them.
std::string loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  // Without a readable /proc the table cell shows "?", so a missing load average doesn't stop the
  // benchmark.
  if (!file.open(QIODevice::ReadOnly)) {
    return "?";
  }
  // The file holds one line such as "0.52 0.58 0.59 1/467 12345". The first three fields are kept,
  // giving "0.52 0.58 0.59"; the task counts and the last process id are dropped.
  const QStringList parts = QString::fromLatin1(file.readAll()).split(' ');
  return parts.size() >= 3 ? (parts[0] + " " + parts[1] + " " + parts[2]).toStdString() : "?";
}
// An odd number makes the median the time of a real run, the third of five once sorted, instead of
// a mean of two.
constexpr int kStartUpRuns = 5;

/// Runs this program again with `arguments` and `environment` added; returns the
/// key=value pairs of its line that starts with `tag`.
std::map<std::string, double> child(const QStringList& arguments,
                                    const std::vector<std::pair<QString, QString>>& environment,
                                    const char* tag, const QString& processors = {}) {
  // Each measurement gets its own process, so no window, OpenGL context or memory is carried over
  // from one run to the next. The figures come back as text on the child's standard output.
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // An added variable replaces an inherited one of the same name, so the caller's shell can't
  // change what a run is meant to measure.
  for (const auto& [key, value] : environment) {
    env.insert(key, value);
  }
  process.setProcessEnvironment(env);
  // The child's errors appear directly on this program's error stream, while its standard output
  // stays captured for the parsing below.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList all = arguments;
  // `arguments` must not be empty, as first() reads its first entry. A start-up run gets the
  // launch time as its last argument, read just before the process starts. The format 'f' with no
  // decimals writes every digit of the nanoseconds; the default format would round to six
  // significant ones.
  if (all.first() == QStringLiteral("--start-up")) {
    all << QString::number(nowNs(), 'f', 0);
  }
  // taskset sets the processors and then becomes the program itself, so the output and the exit
  // code read below are the program's in both branches. Threads the program starts inherit the
  // same processors.
  if (processors.isEmpty()) {
    process.start(QCoreApplication::applicationFilePath(), all);
  } else {
    process.start(QStringLiteral("taskset"), QStringList{QStringLiteral("-c"), processors,
                                                         QCoreApplication::applicationFilePath()} +
                                                 all);
  }
  // The limit is 600000 ms, ten minutes. The wait also fails when the program could not be
  // started; the other two tests catch a crash and an exit code other than 0. Any of them ends the
  // whole report, since a table with a gap would be of no use.
  if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    throw std::runtime_error("a measuring run failed: " + all.join(' ').toStdString());
  }
  // For the tag LOOP, the line "LOOP fps=310 cpu=3.2" gives fps 310 and cpu 3.2. Lines without the
  // tag are skipped, mid(1) drops the tag itself, and a word without exactly one "=" is ignored. A
  // value that isn't a number reads as 0, and a repeated key keeps its last value.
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
  // Stopping here names the run that printed nothing; otherwise the first lookup of a key would
  // fail later without saying which run was at fault.
  if (figures.empty()) {
    throw std::runtime_error("a measuring run printed no figures: " + all.join(' ').toStdString());
  }
  return figures;
}

}  // namespace

// Measures first and prints the tables last: 12 loop runs (three processor counts by four sizes),
// five cold start-ups, one that fills the shader cache, five warm ones and three more for memory,
// 26 child processes one after another. A child that fails throws out of here before any table is
// printed. `segments` and `ticks` are handed to the loop runs unchanged.
void report(int segments, int ticks) {
  // The process id in the name gives each benchmark process a directory of its own, so the first
  // warm run can't find shaders left by another one running at the same time.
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

  // Pinned: the program, and the X server where its process id is known.
  const QString xServer = qEnvironmentVariable("TARVOLO_BENCH_XSERVER_PID");
  // Moves the running X server to the given processors. The option -a covers all its threads; with
  // -p alone only the main one would move. Without a process id this does nothing, and the table
  // headings then leave the X server out.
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
  // By processor count, then size. Mesa's threads as the canvas would choose them on a
  // screen of the view's size with that many processors (the benchmark's screen is larger),
  // unless the caller set LP_NUM_THREADS.
  std::vector<std::vector<std::map<std::string, double>>> loops;
  // loops, loads and threads share their indices: [k][i] belongs to kProcessors[k] and kSizes[i].
  // The tables walk them side by side, so each pass below must add exactly one entry to each.
  std::vector<std::vector<std::string>> loads;
  std::vector<std::vector<int>> threads;
  const bool ownThreads = qEnvironmentVariableIsSet(canvas::kRasterThreadsVariable);
  for (const auto& [cores, processors] : kProcessors) {
    pinXServer(QString::fromLatin1(processors));
    loops.emplace_back();
    loads.emplace_back();
    threads.emplace_back();
    for (QSize size : kSizes) {
      // The caller's own LP_NUM_THREADS holds for every size and processor count. Otherwise the
      // count is worked out from the view's pixels, for example 1920 x 1080 = 2073600, the
      // processors and a tick of 1/60 s.
      const int count =
          ownThreads ? qEnvironmentVariableIntValue(canvas::kRasterThreadsVariable)
                     : canvas::rasterThreads(static_cast<double>(size.width()) * size.height(),
                                             cores, std::chrono::duration<double>(1.0 / 60));
      // Read ahead of the run because the run itself raises the averages; the value before it
      // tells whether the machine was already busy.
      const std::string before = loadAverage();
      loops.back().push_back(
          child({QStringLiteral("--loop"), sizeText(size), QString::number(segments),
                 QString::number(ticks)},
                {{QString::fromLatin1(canvas::kRasterThreadsVariable), QString::number(count)}},
                "LOOP", QString::fromLatin1(processors)));
      loads.back().push_back(before + " / " + loadAverage());
      threads.back().push_back(count);
    }
  }
  // The start-up runs are not pinned, so the X server gets all processors back first: "0-15" where
  // there are 16.
  pinXServer(QStringLiteral("0-") + QString::number(std::thread::hardware_concurrency() - 1));
  auto startUps = [&](QSize size, const std::vector<std::pair<QString, QString>>& env, int runs) {
    std::vector<std::map<std::string, double>> all;
    for (int i = 0; i < runs; ++i) {
      all.push_back(child({QStringLiteral("--start-up"), sizeText(size)}, env, "START"));
    }
    return all;
  };
  // With the cache disabled no run can profit from the shaders an earlier one compiled, so all
  // five are equally cold.
  const std::vector<std::pair<QString, QString>> cold{{"MESA_SHADER_CACHE_DISABLE", "true"}};
  // "false" is set explicitly so that a setting inherited from the caller can't turn the cache off
  // and make the warm runs cold.
  const std::vector<std::pair<QString, QString>> warm{{"MESA_SHADER_CACHE_DISABLE", "false"},
                                                      {"MESA_SHADER_CACHE_DIR", cacheDir}};
  // The start-up table's heading spells out 651 x 291, so kSizes[0] has to stay that size or the
  // heading must change with it.
  const auto coldRuns = startUps(kSizes[0], cold, kStartUpRuns);
  startUps(kSizes[0], warm, 1);  // fills the cache
  const auto warmRuns = startUps(kSizes[0], warm, kStartUpRuns);
  // Memory at each size, each in a fresh process (the loop runs hold the floors' buffers too).
  std::vector<std::map<std::string, double>> memoryRuns{warmRuns.back()};
  // Starts at 1 because the last warm run already stands for kSizes[0]. The order matters: the
  // memory table prints these entries under the headings of kSizes.
  for (std::size_t i = 1; i < std::size(kSizes); ++i) {
    memoryRuns.push_back(startUps(kSizes[i], warm, 1)[0]);
  }
  // Must come after the last warm run, since the memory runs use this directory too.
  QDir(cacheDir).removeRecursively();

  // Collects one figure over several runs. There must be at least one run, as rangeOf needs a
  // value, and each must have printed the key, or at() throws.
  auto pick = [](const std::vector<std::map<std::string, double>>& runs, const char* key) {
    std::vector<double> v;
    for (const auto& r : runs) {
      v.push_back(r.at(key));
    }
    return rangeOf(v);
  };
  // The time to the message box is taken from the cold runs alone; the warm runs add only their
  // time to the first frame.
  const Range box = pick(coldRuns, "box");
  const Range firstCold = pick(coldRuns, "first");
  const Range firstWarm = pick(warmRuns, "first");

  const char* const server = xServer.isEmpty() ? "" : " (and the X server)";
  for (std::size_t k = 0; k < loops.size(); ++k) {
    std::printf("\nOn %d processors (taskset -c %s)%s\n\n| figure |", kProcessors[k].first,
                kProcessors[k].second, server);
    for (QSize size : kSizes) {
      std::printf(" %d x %d |", size.width(), size.height());
    }
    std::printf("\n|---|");
    // The Markdown rule needs one column for the figure's name, printed above, and one for each
    // size.
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
      std::printf("---|");
    }
    std::printf("\n| load average (1, 5, 15 min) before / after the run |");
    for (const std::string& load : loads[k]) {
      std::printf(" %s |", load.c_str());
    }
    std::printf("\n| Mesa's rasteriser threads (LP_NUM_THREADS) |");
    for (const int count : threads[k]) {
      std::printf(" %d |", count);
    }
    std::printf("\n");
    // A row of the table: `cell` prints each size's cell.
    auto tableRow = [&](const char* name,
                        const std::function<void(const std::map<std::string, double>&)>& cell) {
      // Each cell prints its own leading space and closing bar, so a new kind of row only has to
      // supply a cell that does the same.
      std::printf("| %s |", name);
      for (const auto& l : loops[k]) {
        cell(l);
      }
      std::printf("\n");
    };
    // `format` must take exactly one double, which is why even counts use "%.0f". A scale of 100
    // turns a share into percent: 0.37 with "%.0f %%" prints "37 %". The key has to be in every
    // loop run's figures, or at() throws.
    auto row = [&](const char* name, const char* format, const char* key, double scale = 1) {
      tableRow(name, [&](const std::map<std::string, double>& l) {
        std::printf(" ");
        std::printf(format, l.at(key) * scale);
        std::printf(" |");
      });
    };
    // Both figures come from the same child process, so they were measured under the same pinning
    // and thread count. A share of 0.30 over one of 0.20 prints 1.50.
    auto ratio = [&](const char* name, const char* over, const char* under) {
      tableRow(name, [&](const std::map<std::string, double>& l) {
        std::printf(" %.2f |", l.at(over) / l.at(under));
      });
    };
    row("default path: samples (1: one, edges smoothed)", "%.0f", "pacedsamples");
    row("default path (paced by the canvas): frames/s", "%.1f", "pacedrate");
    row("default path: share of one core, all threads", "%.0f %%", "paced", 100);
    row("default path: share of one core, main thread", "%.0f %%", "pacedmain", 100);
    row("one sample, edges smoothed (fixed), paced: frames/s", "%.1f", "pacedsmoothedrate");
    row("one sample, edges smoothed (fixed), paced: share of one core", "%.0f %%", "pacedsmoothed",
        100);
    row("four samples (fixed), paced: frames/s", "%.1f", "pacedfourrate");
    row("four samples (fixed), paced: share of one core", "%.0f %%", "pacedfour", 100);
    row("floor, one sample, paced: frames/s", "%.1f", "pacedonerate");
    row("floor, one sample, paced: share of one core", "%.0f %%", "pacedone", 100);
    row("floor, 4-sample framebuffer resolved, paced: share of one core", "%.0f %%", "pacedr", 100);
    row("floor, 4-sample window, paced: share of one core", "%.0f %%", "pacedfloor", 100);
    // These divide the unscaled shares of a core, so 1.00 means the program costs as much
    // processor time as the bare floor.
    ratio("default path / floor of one sample, paced", "paced", "pacedone");
    ratio("edges smoothed / floor of one sample, paced", "pacedsmoothed", "pacedone");
    ratio("four samples / floor of one sample, paced", "pacedfour", "pacedone");
    row("program at 4 samples, unpaced: frames/s", "%.0f", "fps");
    row("floor, resolved, unpaced: frames/s", "%.0f", "rfps");
    row("floor, 4-sample window, unpaced: frames/s", "%.0f", "floorfps");
    row("program at 4 samples, processor ms a frame, all threads", "%.2f", "cpu");
    row("floor, resolved, processor ms a frame, all threads", "%.2f", "rcpu");
    auto ratioRow = [&](const char* name, const char* key) {
      tableRow(name, [&](const std::map<std::string, double>& l) {
        // Three keys are read for one cell: "rratio" also needs "rratiomin" and "rratiomax". The
        // std::string is there so that + joins the names, which two character pointers can't do.
        const std::string r = key;
        std::printf(" %.3f (%.3f - %.3f) |", l.at(r), l.at(r + "min"), l.at(r + "max"));
      });
    };
    ratioRow("ratio program (4 samples) / floor (resolved), unpaced, median (min - max)", "rratio");
    row("pixels in which the program's picture (4 samples) and the floor's differ", "%.0f",
        "differing");
    row("samples the canvas chose, unpaced", "%.0f", "samples");
    row("program with the chosen samples, unpaced: frames/s", "%.0f", "chosenfps");
    row("program with the chosen samples, processor ms a frame, all threads", "%.2f", "chosencpu");
  }
  std::printf("\n| memory, default path |");
  for (QSize size : kSizes) {
    std::printf(" %d x %d |", size.width(), size.height());
  }
  std::printf("\n|---|");
  for (std::size_t i = 0; i < std::size(kSizes); ++i) {
    std::printf("---|");
  }
  std::printf("\n");
  // The first of each pair is the row's name, the second the key in the start-up run's figures.
  const std::pair<const char*, const char*> kinds[] = {{"peak resident memory", "peak"},
                                                       {"Mesa and LLVM libraries", "mesa"},
                                                       {"Qt libraries", "qt"},
                                                       {"other libraries", "libraries"},
                                                       {"font files", "fonts"},
                                                       {"shared memory", "shared"},
                                                       {"anonymous and heap", "anonymous"},
                                                       {"the program file", "program"}};
  for (const auto& [name, key] : kinds) {
    std::printf("| resident after %d ticks: %s |", kFlightTicks, name);
    for (const auto& run : memoryRuns) {
      // Unlike the tables above, a key the run did not print counts as 0.0 MB here instead of
      // throwing. The figures are printed unscaled, so the child has to give them in MB.
      std::printf(" %.1f MB |", run.count(key) != 0 ? run.at(key) : 0.0);
    }
    std::printf("\n");
  }
  std::printf("\n| start-up (651 x 291), median (min - max) of %d runs | ms |\n|---|---|\n",
              kStartUpRuns);
  // Rounds to whole milliseconds: a median of 412.6 between 398.2 and 455.1 prints as "413 (398 -
  // 455)".
  auto startUpRow = [](const char* name, const Range& range) {
    std::printf("| %s | %.0f (%.0f - %.0f) |\n", name, range.median, range.low, range.high);
  };
  startUpRow("launch to message box", box);
  startUpRow("Return to first frame, cold shader cache", firstCold);
  startUpRow("Return to first frame, warm shader cache", firstWarm);
  std::fflush(stdout);
}

}  // namespace bench
