// SPDX-License-Identifier: MIT
// The top level as main runs it: what the user sees of the program's end.
#include "process/program.h"

#include "base/error.h"
#include "tests/support/window_options.h"
#include "ui/frm_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace tarvolo {

namespace {

/// The status the process ended with from inside the main window's life (the window's
/// `endProgram`), if it did; the program's status is then this one, not runProgram's.
std::optional<int> processEnd;

/// The main window with the start-up message replaced and the end of the process kept in
/// processEnd, whose End key handler fails inside the dispatch of the fourth tick; with
/// `thenClose`, the window is closed in that same dispatch, right after the handler failed.
void flyUntilAKeyHandlerFails(bool thenClose) {
  frmMain form(testWindowOptions([](int status) {
    if (!processEnd) {
      processEnd = status;
    }
  }));
  bool failed = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!failed && form.canvasControl().framesRendered() >= 3) {
      failed = true;
      form.state().thrust = std::numeric_limits<double>::infinity();
      QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
      QCoreApplication::sendEvent(&form.canvasControl(), &end);
      if (thenClose) {
        form.close();
      }
    }
  });
  timer.start(0);
  form.Form_Load();
}

struct EndRow {
  const char* name;
  std::function<void()> life;
  int status;
  std::string standardError;
  std::optional<QString> box;  // the error box's text; none when no box shows
};

void PrintTo(const EndRow& row, std::ostream* out) { *out << row.name; }

const EndRow kEndRows[] = {
    {"Returns", [] {}, 0, "", std::nullopt},
    {"ThrowsAnError", [] { throw Error("the canvas failed"); }, 1, "tarvolo: the canvas failed\n",
     QStringLiteral("the canvas failed")},
    {"ThrowsSomethingElse", [] { throw 42; }, 1, "tarvolo: unknown failure\n",
     QStringLiteral("Unknown failure")},
    {"KeyHandlerFailsInTheLoop", [] { flyUntilAKeyHandlerFails(false); }, 1,
     "tarvolo: End: the new thrust is not a finite number (inf)\n",
     QStringLiteral("End: the new thrust is not a finite number (inf)")},
    {"KeyHandlerFailsInTheDispatchThatClosesTheWindow", [] { flyUntilAKeyHandlerFails(true); }, 1,
     "tarvolo: End: the new thrust is not a finite number (inf)\n",
     QStringLiteral("End: the new thrust is not a finite number (inf)")},
};

class RunProgramTest : public ::testing::TestWithParam<EndRow> {};

TEST_P(RunProgramTest, StatusStandardErrorAndErrorBox) {
  const EndRow& row = GetParam();
  // Dismisses the error box as soon as it shows, keeping what it said.
  std::optional<QString> box;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* found = qobject_cast<QMessageBox*>(w);
      if (found != nullptr && found->isVisible() && found->icon() == QMessageBox::Critical) {
        EXPECT_EQ(found->windowTitle(), QStringLiteral("Tarvolo"));
        box = found->text();
        found->accept();
      }
    }
  });
  poll.start(10);
  std::ostringstream err;
  processEnd.reset();
  const int returned = runProgram(row.life, err);
  EXPECT_EQ(processEnd.value_or(returned), row.status);
  EXPECT_EQ(err.str(), row.standardError);
  EXPECT_EQ(box, row.box);
}

INSTANTIATE_TEST_SUITE_P(, RunProgramTest, ::testing::ValuesIn(kEndRows),
                         [](const ::testing::TestParamInfo<EndRow>& row) {
                           return std::string(row.param.name);
                         });

}  // namespace

}  // namespace tarvolo
