// SPDX-License-Identifier: MIT
// Recorded flights through the real program: recorded in the window, kept as the last
// flight, cut off by a kill, checked, tracked and replayed.
#include "tests/e2e/running_program.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/x_windows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <string>
#include <utility>

namespace tarvolo {

namespace {

// Drives the built program from outside, in two ways. runProgram() starts it with one command-line
// switch, waits for its end and hands back exit status and output; RunningProgram opens its
// window, where press() and quit() send keys by xdotool and waitFor() polls the recording on disk
// until an event has arrived. The window tests then pass the file they made to a second run, which
// checks, tracks or replays it. Expected messages and file lines are compared as text, so a change
// to the program's wording or file format has to be made here too.
constexpr int kEndWaitMs = 10000;
// Serves both as argument and as the expected start of the output, so the program has to print the
// path just as it was given.
const QString kCircuit = QStringLiteral(TARVOLO_CIRCUIT);

// A status of -1 means there was no normal exit: the program could not start, ran out of time or
// crashed. The tests expect 0 or 1, so -1 fails them.
struct Finished {
  int status = -1;
  QString out;
  QString err;
};

/// The program run to its end with `arguments` (no display needed).
Finished runProgram(const QStringList& arguments,
                    const QProcessEnvironment& environment = programEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(TARVOLO_BINARY), arguments);
  Finished finished;
  // Two minutes is the limit for a run. Past it the process is killed and reaped, and the
  // untouched `finished` goes back with status -1 and no output.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return finished;
  }
  // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into -1
  // here.
  finished.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  finished.out = QString::fromUtf8(process.readAllStandardOutput());
  // The notice is taken out because tests compare standard error whole, some with an empty string.
  finished.err = QString::fromUtf8(withoutQtsRuntimeNotice(process.readAllStandardError()));
  return finished;
}

// A file that is missing or cannot be opened reads as empty. waitFor() relies on this when it
// polls a recording the program has not created yet.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A program environment whose state home is a folder of the test's own.
QProcessEnvironment withStateHome(const QString& folder) {
  QProcessEnvironment environment = programEnvironment();
  environment.insert(QStringLiteral("XDG_STATE_HOME"), folder);
  return environment;
}

TEST(RecordingEndToEnd, TheCheckedInCircuitEndsAsRecorded) {
  const Finished check = runProgram({QStringLiteral("--check"), kCircuit});
  EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
  EXPECT_TRUE(check.out.startsWith(
      kCircuit + QStringLiteral(": the replay ends as recorded, to the bit: tick ")))
      << check.out.toStdString();
  // One newline in all: the verdict is a single line with nothing after it.
  EXPECT_EQ(check.out.count(QLatin1Char('\n')), 1);
  EXPECT_EQ(check.err, QString());
}

// Shows that the check notices the smallest change of timing: a copy of the circuit with one key
// press a tick late must no longer end as recorded.
TEST(RecordingEndToEnd, OneEventMovedByOneTickIsReported) {
  QByteArray text = contents(kCircuit);
  // The first Left press, one tick later (the next event lies further on).
  QList<QByteArray> lines = text.split('\n');
  bool moved = false;
  // Starts at 1 to pass over the header line and stops one short of the end, so that lines[i + 1]
  // exists.
  for (qsizetype i = 1; i + 1 < lines.size() && !moved; ++i) {
    const QList<QByteArray> words = lines[i].split(' ');
    const QList<QByteArray> next = lines[i + 1].split(' ');
    // The next event must lie at least two ticks on, so the moved press still comes before it and
    // the file stays in order. A press at tick 100 with the next event at 102 moves to 101; with
    // the next at 101 it is passed over.
    if (words.size() == 3 && words[1] == "down" && words[2] == "37" && next.size() >= 1 &&
        next[0].toULongLong() > words[0].toULongLong() + 1) {
      lines[i] = QByteArray::number(words[0].toULongLong() + 1) + " down 37";
      moved = true;
    }
  }
  ASSERT_TRUE(moved) << "the circuit has no Left press to move";
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("moved.tvf"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(lines.join('\n'));
  // Closing flushes the buffered bytes, so the program started next reads the whole file.
  out.close();
  const Finished check = runProgram({QStringLiteral("--check"), file});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(check.out.startsWith(
      file + QStringLiteral(": the replay differs from the recording: replayed tick ")))
      << check.out.toStdString();
}

TEST(RecordingEndToEnd, TheTrackHasALineATick) {
  const Finished track = runProgram({QStringLiteral("--track"), kCircuit});
  ASSERT_EQ(track.status, 0) << track.err.toStdString();
  const QStringList lines = track.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Guards the indexing below, and shows that a real flight was tracked and not just a few ticks.
  ASSERT_GT(lines.size(), 1000);
  EXPECT_EQ(lines.front(), QStringLiteral("tick,x,y,z,heading,thrust,speed,climb"));
  // The first row is tick 0, at the aircraft's starting position.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0,-17.5,-59.5,-80,")));
  // The file ends with a newline, so the last section is empty and the one before it is the final
  // line, "end tick N ...".
  const QString endLine = QString::fromUtf8(contents(kCircuit)).section(QLatin1Char('\n'), -2, -2);
  // Word 2 of the final line is N. Without the header there must be N rows: a flight ending at
  // tick 1500 gives 1501 lines.
  EXPECT_EQ(QString::number(lines.size() - 1), endLine.section(QLatin1Char(' '), 2, 2));
}

TEST(RecordingEndToEnd, ThePlotIsAPictureAnSvgReaderDraws) {
  QTemporaryDir folder;
  const QString svg = folder.filePath(QStringLiteral("circuit.svg"));
  const Finished plot = runProgram({QStringLiteral("--plot"), kCircuit, svg});
  ASSERT_EQ(plot.status, 0) << plot.err.toStdString();
  EXPECT_EQ(plot.out, QString());
  const QByteArray text = contents(svg);
  // The circuit touched down once, beside the runway.
  EXPECT_EQ(text.count(">off the runway, smooth, climb "), 1);
  EXPECT_FALSE(text.contains(">on the runway, "));
  const QString png = folder.filePath(QStringLiteral("circuit.png"));
  // A separate SVG reader has to accept the file, which the text searches above cannot show.
  ASSERT_EQ(run("rsvg-convert -o '" + png.toStdString() + "' '" + svg.toStdString() + "'"), 0);
  // A PNG file begins with byte 0x89 and the letters PNG. The escape ends before the P, which is
  // no hexadecimal digit.
  EXPECT_TRUE(contents(png).startsWith("\x89PNG"));
}

// The program's own binary stands in as a file that surely exists and can be read, so the refusal
// comes from its first line and not from opening it.
TEST(RecordingEndToEnd, AFileThatIsNoRecordingGivesOneLine) {
  const Finished check = runProgram({QStringLiteral("--check"), QStringLiteral(TARVOLO_BINARY)});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err, QStringLiteral("tarvolo: " TARVOLO_BINARY
                                      ": not a Tarvolo flight recording (its first line is not "
                                      "'tarvolo-flight 1')\n"));
  EXPECT_EQ(check.out, QString());
}

// The folder does not exist, so reading and writing fail for the same reason. A program that
// opened its window and flew on instead would run into runProgram()'s time limit and give -1.
TEST(RecordingEndToEnd, AReplayOrRecordingThatCannotBeOpenedStopsTheProgramWithOneLine) {
  const Finished replay =
      runProgram({QStringLiteral("--replay"), QStringLiteral("/nonexistent/f.tvf")});
  EXPECT_EQ(replay.status, 1);
  EXPECT_EQ(
      replay.err,
      QStringLiteral("tarvolo: /nonexistent/f.tvf: cannot open: No such file or directory\n"));
  const Finished record =
      runProgram({QStringLiteral("--record"), QStringLiteral("/nonexistent/f.tvf")});
  EXPECT_EQ(record.status, 1);
  EXPECT_EQ(record.err,
            QStringLiteral("tarvolo: cannot write the recording '/nonexistent/f.tvf': No "
                           "such file or directory\n"));
}

/// Presses keys in the program's window, one xdotool command each.
void press(const RunningProgram& program, const std::string& keys) {
  // `keys` may name several keys, separated by spaces. A failed ASSERT here returns from press()
  // only; the caller goes on, and its next wait shows the missing event.
  ASSERT_EQ(run("xdotool key --delay 40 --window " + program.window() + " " + keys), 0) << keys;
}

/// Presses Ctrl+Q in the program's window. The program ends at the press: the window may be
/// gone before the release is sent, which xdotool reports as a failure.
void quit(const RunningProgram& program) {
  run("xdotool key --window " + program.window() + " ctrl+q 2>/dev/null");
}

/// Waits until `path` holds `text` at least `times` times.
bool waitFor(const QString& path, const char* text, int times = 1) {
  // Reads the whole file afresh at each poll and gives up with false after ten seconds. `times` is
  // for events that repeat: after the third Home press the same release line must be there three
  // times.
  return QTest::qWaitFor([&] { return contents(path).count(text) >= times; }, 10000);
}

TEST(RecordingEndToEnd, AFlightInTheWindowIsRecordedKeptAndChecks) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("flight.tvf"));
  const QString state = folder.filePath(QStringLiteral("state"));
  {
    RunningProgram program(withStateHome(state), {}, QProcess::ForwardedChannels, {},
                           {QStringLiteral("--record"), file});
    ASSERT_FALSE(program.window().empty()) << "the main window never showed";
    // Every kind of event: keys down and up, a pause with a key in it, a restart. Each
    // press waits for the last one to arrive: an X server under load can give a release and
    // the next press one time, which reads as the key repeating.
    for (const auto& [key, arrived] : {std::pair{"Home", " up 36\n"},
                                       {"Left", " up 37\n"},
                                       {"p", " pause 0\n"},
                                       {"Down", " up 40\n"},
                                       {"p", " resume 0\n"},
                                       {"r", " restart 0\n"},
                                       {"End", " up 35\n"}}) {
      press(program, key);
      // Each awaited text first appears at its own step, so one occurrence is enough. For the
      // flight keys it is the release, which comes after the press, so both are in the file.
      ASSERT_TRUE(waitFor(file, arrived)) << key << "\n" << contents(file).toStdString();
    }
    quit(program);
    // The final "end tick" line is looked for below, so the file is read only once the process has
    // ended.
    ASSERT_TRUE(program.process.waitForFinished(kEndWaitMs));
    EXPECT_EQ(program.process.exitCode(), 0);
  }
  const QByteArray text = contents(file);
  for (const char* kind : {" down 36\n", " up 36\n", " pause 0\n", " resume 0\n", " restart 0\n",
                           " down 37\n", "\nend tick "}) {
    EXPECT_TRUE(text.contains(kind)) << kind << " in\n" << text.toStdString();
  }
  const Finished check = runProgram({QStringLiteral("--check"), file});
  EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
  // The last flight is the same flight, whole.
  const QString last = state + QStringLiteral("/tarvolo/last-flight.tvf");
  // Byte for byte the same as the file asked for with --record, final state included.
  EXPECT_EQ(contents(last), text);
  // While a flight lasts, its last-flight file has a name ending in .part; after a normal end none
  // may be left over.
  EXPECT_TRUE(QDir(state + QStringLiteral("/tarvolo"))
                  .entryList({QStringLiteral("*.part")}, QDir::Files)
                  .isEmpty());
}

TEST(RecordingEndToEnd, AKilledFlightKeepsItsEventsSoFar) {
  QTemporaryDir state;
  const QString folder = state.filePath(QStringLiteral("tarvolo"));
  QString part;
  QByteArray before;
  {
    RunningProgram program(withStateHome(state.path()));
    ASSERT_FALSE(program.window().empty()) << "the main window never showed";
    // The name holds the process id, which QProcess gives only while the process runs, so it is
    // put together before the kill.
    part = folder + QStringLiteral("/last-flight.tvf.") +
           QString::number(program.process.processId()) + QStringLiteral(".part");
    for (int press = 1; press <= 3; ++press) {
      // The loop variable hides the function press(), hence the qualified name.
      tarvolo::press(program, "Home");
      ASSERT_TRUE(waitFor(part, " up 36\n", press)) << contents(part).toStdString();
    }
    // Taken once the third release is in the file, with no key outstanding. SIGKILL cannot be
    // caught, so the program gets no chance to write anything more, and the file must stay as it
    // is here.
    before = contents(part);
    ::kill(static_cast<pid_t>(program.process.processId()), SIGKILL);
    ASSERT_TRUE(program.process.waitForFinished(kEndWaitMs));
  }
  // Every event up to the kill, and no final state.
  const QByteArray text = contents(part);
  EXPECT_EQ(text, before);
  EXPECT_TRUE(text.startsWith("tarvolo-flight 1\n")) << text.toStdString();
  EXPECT_EQ(text.count(" down 36\n"), 3) << text.toStdString();
  EXPECT_EQ(text.count(" up 36\n"), 3) << text.toStdString();
  EXPECT_FALSE(text.contains("end ")) << text.toStdString();
  // The finished name appears only after a flight that ended properly.
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/last-flight.tvf")));
  const Finished check = runProgram({QStringLiteral("--check"), part});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(
      check.err.contains(QStringLiteral("no final state: the flight was cut off after tick ")))
      << check.err.toStdString();
  // A track needs only the events, so it succeeds where the check, which needs a final state to
  // compare with, gives 1.
  EXPECT_EQ(runProgram({QStringLiteral("--track"), part}).status, 0);
  // The next start keeps it as the cut-off flight.
  {
    RunningProgram program(withStateHome(state.path()));
    ASSERT_FALSE(program.window().empty()) << "the main window never showed";
    requestClose(program.window());
    ASSERT_TRUE(program.process.waitForFinished(kEndWaitMs));
  }
  EXPECT_FALSE(QFile::exists(part));
  // The start renames or copies the old events unchanged, while the new run, with no flight key
  // pressed, leaves a complete last flight of its own.
  EXPECT_EQ(contents(folder + QStringLiteral("/last-flight-cut-off.tvf")), text);
  EXPECT_TRUE(contents(folder + QStringLiteral("/last-flight.tvf")).contains("\nend tick "));
}

TEST(RecordingEndToEnd, AReplayInTheWindowEndsAsRecordedWhateverThePlayerPresses) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("short.tvf"));
  {
    RunningProgram program(withStateHome(folder.filePath(QStringLiteral("state"))), {},
                           QProcess::ForwardedChannels, {}, {QStringLiteral("--record"), file});
    ASSERT_FALSE(program.window().empty()) << "the main window never showed";
    for (const auto& [key, arrived] : {std::pair{"Home", " up 36\n"}, {"Left", " up 37\n"}}) {
      press(program, key);
      ASSERT_TRUE(waitFor(file, arrived)) << key;
    }
    requestClose(program.window());
    ASSERT_TRUE(program.process.waitForFinished(kEndWaitMs));
  }
  // Read before the replay starts, as the replay gets the same state folder and could overwrite
  // the file.
  const QByteArray last =
      contents(folder.filePath(QStringLiteral("state/tarvolo/last-flight.tvf")));
  // Separate channels keep the program's standard output for the test to read; forwarded ones
  // would pass it straight through.
  RunningProgram replay(withStateHome(folder.filePath(QStringLiteral("state"))), {},
                        QProcess::SeparateChannels, {}, {QStringLiteral("--replay"), file});
  ASSERT_FALSE(replay.window().empty()) << "the main window never showed";
  // The player's flight keys do nothing to the replay.
  press(replay, "Home Home Right Up");
  QByteArray out;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Each call hands over only what has come since the last one, so the pieces are joined
        // until a newline shows that the line is whole.
        out += replay.process.readAllStandardOutput();
        return out.contains('\n');
      },
      60000))
      << "the replay never ended";
  EXPECT_TRUE(out.startsWith(file.toUtf8() + ": the replay ends as recorded, to the bit: tick "))
      << out.toStdString();
  // It keeps showing the last frame until closed.
  EXPECT_EQ(replay.process.state(), QProcess::Running);
  requestClose(replay.window());
  ASSERT_TRUE(replay.process.waitForFinished(kEndWaitMs));
  EXPECT_EQ(replay.process.exitCode(), 0);
  // A replay is not a flight of the player's: the last flight stays.
  EXPECT_EQ(contents(folder.filePath(QStringLiteral("state/tarvolo/last-flight.tvf"))), last);
}

}  // namespace

}  // namespace tarvolo
