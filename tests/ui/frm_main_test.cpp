// SPDX-License-Identifier: MIT
#include "ui/frm_main.h"

#include "flight/flight_record.h"
#include "flight/flight_recorder.h"
#include "flight/flight_replay.h"
#include "flight/readout_list.h"
#include "input/key_table.h"
#include "scene/scene.h"
#include "sound/engine_sound.h"
#include "tests/support/named_child.h"
#include "tests/support/paint_counter.h"
#include "tests/support/private_display.h"
#include "tests/support/readouts.h"
#include "tests/support/shell_commands.h"
#include "tests/support/test_environment.h"
#include "tests/support/tick_until.h"
#include "tests/support/window_options.h"
#include "tests/support/x_windows.h"
#include "ui/attitude_indicator.h"
#include "ui/picture_box.h"

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>
#include <xcb/xcb.h>

namespace tarvolo {

namespace {

/// The readout of the list's row `readout`, found by its name.
QLabel& readoutLabel(const QWidget& form, const Readout& readout) {
  return namedChild<QLabel>(form, std::string(readout.name).c_str());
}

class FrmMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frmMain::Options options;
    options.showStartMessage = [this] {
      ++messagesShown;
      windowVisibleDuringMessage = form->isVisible();
    };
    options.endProgram = [this](int status) { endStatus = status; };
    // Unless a test stops it, the repaint clock moves a second at each reading, so that a
    // repaint is never held back.
    options.clock = [this] { return clockRuns ? now += std::chrono::seconds(1) : now; };
    form = std::make_unique<frmMain>(options);
  }

  /// Resizes the window so that its client area has the given size in pixels.
  void resizeClient(int width, int height) {
    const QSize frame = form->size() - form->clientArea().size();
    form->resize(width + frame.width(), height + frame.height());
    QCoreApplication::processEvents();
  }

  QRect canvasRect() { return form->canvasControl().geometry(); }

  std::chrono::steady_clock::time_point now{};
  bool clockRuns = true;
  int messagesShown = 0;
  bool windowVisibleDuringMessage = true;
  std::optional<int> endStatus;
  std::unique_ptr<frmMain> form;
};

TEST_F(FrmMainTest, LayoutIsTheDesignInPixels) {
  ASSERT_TRUE(form->startUp());
  EXPECT_EQ(form->clientArea().size(), QSize(755, 291));
  struct Place {
    const char* name;
    QWidget* widget;
    QRect rect;
  };
  const Place places[] = {
      {"drmMain after the resize rule", &form->canvasControl(), {104, 0, 651, 291}},
      {"Label2", &namedChild<QLabel>(*form, "Label2"), {0, 24, 153, 17}},
      {"Label3", &namedChild<QLabel>(*form, "Label3"), {0, 48, 153, 17}},
      {"picPos", &namedChild<PictureBox>(*form, "picPos"), {0, 96, 100, 97}},
      {"Label4", &namedChild<QLabel>(*form, "Label4"), {0, 72, 97, 17}},
      // Beside the design: a readout in the free row above it, three below the radar, and
      // the attitude indicator under them, centred under the radar, to the bottom edge.
      {"lblClimb", &namedChild<QLabel>(*form, "lblClimb"), {0, 0, 104, 17}},
      {"lblSpeed", &namedChild<QLabel>(*form, "lblSpeed"), {0, 194, 104, 17}},
      {"lblHeading", &namedChild<QLabel>(*form, "lblHeading"), {0, 211, 104, 17}},
      {"lblX", &namedChild<QLabel>(*form, "lblX"), {0, 228, 104, 17}},
      {"picAttitude", &namedChild<AttitudeIndicator>(*form, "picAttitude"), {27, 246, 45, 45}},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.widget->geometry(), p.rect);
    EXPECT_EQ(p.widget->parentWidget(), &form->clientArea());
  }
  EXPECT_EQ(form->canvasControl().Left(), 104);
  // Cleared to its back colour.
  EXPECT_EQ(namedChild<PictureBox>(*form, "picPos").image().pixelColor(0, 0),
            QColor(128, 255, 128));
  for (const Readout& readout : kReadouts) {
    SCOPED_TRACE(std::string(readout.name));
    EXPECT_TRUE(readoutLabel(*form, readout).text().isEmpty());
  }
}

// The window's readouts are the list's, each at its place, and no other label: a readout
// added beside the list, or lost from the window, fails.
TEST_F(FrmMainTest, TheReadoutsAreTheListsAtTheirPlaces) {
  ASSERT_TRUE(form->startUp());
  const QList<QLabel*> labels = form->clientArea().findChildren<QLabel*>();
  EXPECT_EQ(labels.size(), static_cast<qsizetype>(kReadouts.size()));
  for (const Readout& readout : kReadouts) {
    SCOPED_TRACE(std::string(readout.name));
    const QLabel& label = readoutLabel(*form, readout);
    EXPECT_EQ(label.geometry(), QRect(readout.leftTwips / 15, readout.topTwips / 15,
                                      readout.widthTwips / 15, readout.heightTwips / 15));
    // Left of the view, or lying under it only where the design's labels reach into it.
    EXPECT_TRUE(label.geometry().left() < form->canvasControl().Left());
    EXPECT_LE(label.geometry().bottom(), form->clientArea().height() - 1);
  }
  // No two readouts, the radar or the attitude indicator overlap left of the view.
  std::vector<QRect> strip;
  for (const Readout& readout : kReadouts) {
    strip.push_back(readoutLabel(*form, readout).geometry().intersected({0, 0, 104, 291}));
  }
  strip.push_back(namedChild<PictureBox>(*form, "picPos").geometry());
  strip.push_back(namedChild<AttitudeIndicator>(*form, "picAttitude").geometry());
  for (std::size_t i = 0; i < strip.size(); ++i) {
    for (std::size_t j = i + 1; j < strip.size(); ++j) {
      EXPECT_FALSE(strip[i].intersects(strip[j])) << i << " and " << j;
    }
  }
}

// Assistive technology reads each readout as Qt reads a label: its text is its name (which
// begins with the readout's prefix); the list's description tells what it shows.
TEST_F(FrmMainTest, EachReadoutIsNamedByItsTextToAssistiveTechnology) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(form->tick());
  for (const Readout& readout : kReadouts) {
    SCOPED_TRACE(std::string(readout.name));
    QLabel& label = readoutLabel(*form, readout);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    EXPECT_EQ(accessible->text(QAccessible::Name), label.text());
    EXPECT_TRUE(accessible->text(QAccessible::Name)
                    .startsWith(QString::fromUtf8(readout.prefix.data(),
                                                  static_cast<qsizetype>(readout.prefix.size()))))
        << accessible->text(QAccessible::Name).toStdString();
    EXPECT_EQ(accessible->text(QAccessible::Description).toStdString(), readout.description);
  }
  QAccessibleInterface* indicator =
      QAccessible::queryAccessibleInterface(&namedChild<AttitudeIndicator>(*form, "picAttitude"));
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->text(QAccessible::Name), QStringLiteral("Attitude indicator"));
}

TEST_F(FrmMainTest, CanvasHasTheFocusAndLiesOverTheLabels) {
  ASSERT_TRUE(form->startUp());
  EXPECT_EQ(form->focusWidget(), &form->canvasControl());
  EXPECT_NE(form->canvasControl().focusPolicy() & Qt::TabFocus, 0);
  std::vector<QWidget*> others = {&namedChild<PictureBox>(*form, "picPos"),
                                  &namedChild<AttitudeIndicator>(*form, "picAttitude")};
  for (const Readout& readout : kReadouts) {
    others.push_back(&readoutLabel(*form, readout));
  }
  for (QWidget* other : others) {
    EXPECT_EQ(other->focusPolicy(), Qt::NoFocus) << other->objectName().toStdString();
  }
  const QObjectList& children = form->clientArea().children();
  EXPECT_GT(children.indexOf(&form->canvasControl()),
            children.indexOf(&namedChild<QLabel>(*form, "Label2")));
  EXPECT_GT(children.indexOf(&form->canvasControl()),
            children.indexOf(&namedChild<QLabel>(*form, "Label3")));
}

// The design's one entry keeps its name, caption and place; the controls come beside it.
TEST_F(FrmMainTest, MenuBarHasTheDesignsEntryFirstAndTheControlsBesideIt) {
  const QList<QAction*> entries = form->menuBar()->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0], &namedChild<QAction>(*form, "mnuHelp"));
  EXPECT_EQ(entries[0]->text(), QStringLiteral("&?"));
  EXPECT_EQ(entries[0]->menu(), nullptr);
  EXPECT_EQ(entries[1], &namedChild<QAction>(*form, "mnuControls"));
  EXPECT_EQ(entries[1]->text(), QStringLiteral("&Controls"));
  EXPECT_EQ(entries[1]->menu(), nullptr);
}

TEST_F(FrmMainTest, StartUpShowsTheMessageFirstThenPreparesTheScene) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Tarvolo - by Quellan"));
  ASSERT_TRUE(form->startUp());
  EXPECT_EQ(messagesShown, 1);
  EXPECT_FALSE(windowVisibleDuringMessage);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Tarvolo - by Quellan"));

  canvas::RMCanvas& canvas = form->canvasControl();
  EXPECT_EQ(canvas.Viewport().back(), 9000.0f);
  EXPECT_EQ(canvas.Factory().background(), (glm::vec3{0, 1, 1}));
  EXPECT_EQ(canvas.CameraFrame().GetPosition(nullptr), (scene::Vector3{-17.5f, -59.5f, -80.0f}));
  // The camera is only moved, never turned, by the placement.
  const glm::mat4 camera = canvas.CameraFrame().parentFromLocal();
  EXPECT_EQ(glm::mat3(camera), glm::mat3(1.0f));
  // The airfield's frames and the camera hang under the scene frame.
  EXPECT_EQ(canvas.SceneFrame().children().size(), 120u);
  ASSERT_NE(form->scenery().markerFrames[10], nullptr);
  EXPECT_EQ(form->scenery().markerFrames[10]->visuals().size(), 1u);
  EXPECT_FALSE(endStatus.has_value()) << "the program ended";
}

// Readouts and the radar are repainted when a tick changes what they show, not every tick:
// standing still every text and the radar point repeat; rolling slowly down the runway the
// thrust (once) and Z change, while the altitude and the radar point (50 units a pixel)
// stay.
TEST_F(FrmMainTest, ReadoutsAndRadarRepaintOnlyWhenTheyChange) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  struct Watched {
    const char* name;
    PaintCounter counter;
  };
  Watched watched[] = {{"thrust", PaintCounter(namedChild<QLabel>(*form, "Label4"))},
                       {"altitude", PaintCounter(namedChild<QLabel>(*form, "Label2"))},
                       {"z", PaintCounter(namedChild<QLabel>(*form, "Label3"))},
                       {"radar", PaintCounter(namedChild<PictureBox>(*form, "picPos"))}};
  auto ticks = [&](int n) {
    for (Watched& each : watched) {
      each.counter.paints = 0;
    }
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(form->tick());
    }
  };

  ticks(5);  // the first texts and the first radar drawing
  ticks(20);
  for (const Watched& each : watched) {
    EXPECT_EQ(each.counter.paints, 0) << each.name << " standing still";
  }

  QTest::keyClick(&form->canvasControl(), Qt::Key_Home);
  ticks(20);
  EXPECT_GE(watched[0].counter.paints, 1) << "thrust after Home";
  EXPECT_EQ(watched[1].counter.paints, 0) << "altitude on the runway";
  EXPECT_GE(watched[2].counter.paints, 10) << "z while rolling";
  EXPECT_EQ(watched[3].counter.paints, 0) << "radar while rolling 0.06 units";
}

// Ticks faster than the display: the readouts are painted at most once a refresh interval.
// While the clock stands, the Z readout changes every tick and is not painted again; once
// the clock has moved on, it is painted with the last text set, without another tick.
TEST_F(FrmMainTest, HeldBackReadoutsPaintTheLastTextOnceTheIntervalHasPassed) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(form->tick());
  }
  QCoreApplication::processEvents();

  PaintCounter z(namedChild<QLabel>(*form, "Label3"));

  clockRuns = false;
  QTest::keyClick(&form->canvasControl(), Qt::Key_Home);
  QTest::keyClick(&form->canvasControl(), Qt::Key_Home);
  QString firstText;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(form->tick());
    if (i == 0) {
      firstText = namedChild<QLabel>(*form, "Label3").text();
    }
  }
  QCoreApplication::processEvents();
  ASSERT_NE(namedChild<QLabel>(*form, "Label3").text(), firstText) << "the aircraft rolls";
  EXPECT_EQ(z.paints, 0) << "painted while the clock stood";

  now += std::chrono::seconds(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return z.paints > 0; })) << "never painted";
  EXPECT_EQ(z.paints, 1);
  EXPECT_EQ(z.text, namedChild<QLabel>(*form, "Label3").text());
}

TEST_F(FrmMainTest, FirstTickWritesTheReadoutsAndCaption) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(form->tick());
  EXPECT_EQ(namedChild<QLabel>(*form, "Label4").text(), QStringLiteral("Thrust:"));
  EXPECT_EQ(namedChild<QLabel>(*form, "Label2").text(), QStringLiteral("Alt:0"));
  EXPECT_EQ(namedChild<QLabel>(*form, "Label3").text(), QStringLiteral("Z:-80"));
  // Standing at the start, level and looking down the runway.
  EXPECT_EQ(namedChild<QLabel>(*form, "lblClimb").text(), QStringLiteral("Climb:0"));
  EXPECT_EQ(namedChild<QLabel>(*form, "lblSpeed").text(), QStringLiteral("Speed:0"));
  EXPECT_EQ(namedChild<QLabel>(*form, "lblHeading").text(), QStringLiteral("Heading:0"));
  EXPECT_EQ(namedChild<QLabel>(*form, "lblX").text(), QStringLiteral("X:-17.5"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+([.,][0-9]+)? fps$"))
                  .match(form->windowTitle())
                  .hasMatch())
      << form->windowTitle().toStdString();
  // Standing still with thrust unset: no move, no sink.
  EXPECT_EQ(form->canvasControl().CameraFrame().GetPosition(nullptr),
            (scene::Vector3{-17.5f, -59.5f, -80.0f}));
}

TEST_F(FrmMainTest, ResizeRuleFillsTheClientAreaRightOfTheInstruments) {
  ASSERT_TRUE(form->startUp());
  struct Case {
    const char* name;
    QSize client;
    QRect canvas;
  };
  const Case cases[] = {
      {"grown", {1000, 500}, {104, 0, 896, 500}},
      {"shrunk", {300, 200}, {104, 0, 196, 200}},
      {"exactly the instrument column", {104, 120}, {104, 0, 0, 120}},
      {"narrower than the instrument column", {60, 100}, {104, 0, 0, 100}},
      {"back to the design", {755, 291}, {104, 0, 651, 291}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resizeClient(c.client.width(), c.client.height());
    ASSERT_EQ(form->clientArea().size(), c.client);
    EXPECT_EQ(canvasRect(), c.canvas);
    EXPECT_TRUE(form->tick());
  }
}

// A restart while the airfield is built has nothing to put back: the aircraft is placed at
// the start once, and a recording of it replays so.
TEST_F(FrmMainTest, RDuringTheBuildLeavesTheAircraftToBePlacedOnce) {
  QCoreApplication::postEvent(&form->canvasControl(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier));
  QCoreApplication::postEvent(&form->canvasControl(),
                              new QKeyEvent(QEvent::KeyRelease, Qt::Key_R, Qt::NoModifier));
  ASSERT_TRUE(form->startUp());
  EXPECT_EQ(form->canvasControl().CameraFrame().GetPosition(nullptr),
            scene::Vector3(-17.5f, -59.5f, -80));
}

TEST_F(FrmMainTest, KeyQueuedBeforeStartUpActsDuringTheBuild) {
  QCoreApplication::postEvent(&form->canvasControl(),
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
  ASSERT_TRUE(form->startUp());
  EXPECT_EQ(form->state().thrust, 0.003);
}

TEST_F(FrmMainTest, CloseDuringTheBuildEndsTheProgramWithTheSceneryHalfBuilt) {
  QMetaObject::invokeMethod(form.get(), "close", Qt::QueuedConnection);
  EXPECT_FALSE(form->startUp());
  EXPECT_EQ(endStatus, 0);
  const Scenery& s = form->scenery();
  ASSERT_NE(s.runwayFrame, nullptr);
  EXPECT_EQ(s.runwayFrame->visuals().size(), 1u);
  ASSERT_NE(s.stripeFrames[0][0], nullptr);
  EXPECT_TRUE(s.stripeFrames[0][0]->visuals().empty());
  EXPECT_TRUE(s.markerFrames[0]->visuals().empty());
  // The camera was never placed.
  EXPECT_EQ(form->canvasControl().CameraFrame().GetPosition(nullptr), (scene::Vector3{0, 0, 0}));
}

TEST_F(FrmMainTest, CloseDuringTheLoopEndsItBeforeTheRestOfTheTick) {
  ASSERT_TRUE(form->startUp());
  form->state().thrust = 0.5;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(form->tick());
  }
  const scene::Vector3 before = form->canvasControl().CameraFrame().GetPosition(nullptr);
  const QString caption = form->windowTitle();
  const std::uint64_t frames = form->canvasControl().framesRendered();
  QMetaObject::invokeMethod(form.get(), "close", Qt::QueuedConnection);
  EXPECT_FALSE(form->tick());
  EXPECT_EQ(endStatus, 0);
  EXPECT_EQ(form->canvasControl().CameraFrame().GetPosition(nullptr), before);
  EXPECT_EQ(form->canvasControl().framesRendered(), frames);
  EXPECT_EQ(form->windowTitle(), caption);
}

TEST_F(FrmMainTest, FormLoadRunsUntilTheWindowIsClosed) {
  // The window closes in the first dispatch after five frames were rendered.
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (form->canvasControl().framesRendered() >= 5 && !endStatus) {
      form->close();
    }
  });
  timer.start(0);
  form->Form_Load();
  EXPECT_EQ(endStatus, 0);
  EXPECT_EQ(form->canvasControl().framesRendered(), 5u);
}

TEST(FrmMainStartMessage, IsAModalBoxWithTheKeySummaryOkOnlyAndNoIcon) {
  frmMain::Options options;
  options.endProgram = [](int) {};
  frmMain form(options);
  QMessageBox* box = nullptr;
  bool mainWindowVisible = true;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QMessageBox*>(w); found && found->isVisible() && !box) {
        box = found;
        mainWindowVisible = form.isVisible();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Tarvolo"));
        EXPECT_EQ(
            box->text(),
            QStringLiteral("Use <Home> to give more thrust, <end> to give less, and the arrow "
                           "keys to move the plane"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText) << "<Home> and <end> must show as typed";
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_TRUE(box->isModal());
        box->button(QMessageBox::Ok)->click();
      }
    }
  });
  poll.start(10);
  ASSERT_TRUE(form.startUp());
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(mainWindowVisible);
  EXPECT_TRUE(form.isVisible());
}

TEST(FrmMainLocale, ReadoutsUseTheLocalesDecimalSeparator) {
  if (!inChildProcess()) {
    // The locale must be in place before the QApplication starts.
    runInChildProcess({{"LC_ALL", "de_DE.UTF-8"}});
    return;
  }
  ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
  frmMain form(testWindowOptions());
  ASSERT_TRUE(form.startUp());
  form.canvasControl().CameraFrame().SetPosition(nullptr, -17.5f, -58.2f, -80.25f);
  form.state().thrust = 0.003;
  ASSERT_TRUE(form.tick());
  EXPECT_EQ(namedChild<QLabel>(form, "Label2").text(), QStringLiteral("Alt:1,3"));
  EXPECT_EQ(namedChild<QLabel>(form, "Label3").text(), QStringLiteral("Z:-80,25"));
  EXPECT_EQ(namedChild<QLabel>(form, "Label4").text(), QStringLiteral("Thrust:0,003"));
  EXPECT_EQ(namedChild<QLabel>(form, "lblX").text(), QStringLiteral("X:-17,5"));
}

// Rolling down the runway at 0.5 a tick the speed is 30 units a second without climb;
// turning to the right the heading grows from 0, and the aircraft drifts to +x.
TEST_F(FrmMainTest, SpeedClimbHeadingAndXFollowTheFlight) {
  ASSERT_TRUE(form->startUp());
  form->state().thrust = 0.5;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(form->tick());
  }
  EXPECT_EQ(namedChild<QLabel>(*form, "lblSpeed").text(), QStringLiteral("Speed:30"));
  EXPECT_EQ(namedChild<QLabel>(*form, "lblClimb").text(), QStringLiteral("Climb:0"));
  EXPECT_EQ(namedChild<QLabel>(*form, "lblHeading").text(), QStringLiteral("Heading:0"));
  EXPECT_EQ(namedChild<QLabel>(*form, "lblX").text(), QStringLiteral("X:-17.5"));

  // Ten ticks of right turn on the ground: the turn rate grows by 0.001 a tick, so the
  // heading turns 0.045 to 0.055 radians (2.6 to 3.2 degrees) by the last readout.
  form->state().turnInput = 1;
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(form->tick());
  }
  EXPECT_EQ(namedChild<QLabel>(*form, "lblHeading").text(), QStringLiteral("Heading:3"));
  EXPECT_GT(readoutNumber(namedChild<QLabel>(*form, "lblX"), "X:"), -17.5);
  EXPECT_EQ(namedChild<QLabel>(*form, "lblSpeed").text(), QStringLiteral("Speed:30"));
}

// At twice the design's client area both ways the strip is the design at twice its size:
// the readouts' places and font, the radar, the attitude indicator and the canvas's left
// edge; back at the design size it is the design again.
TEST(FrmMainLargeWindow, TheStripGrowsInWholeStepsWithTheWindow) {
  if (!inChildProcess()) {
    runInChildProcess({{"TARVOLO_TEST_SCREEN", "1920x1080x24"}});
    return;
  }
  frmMain form(testWindowOptions());
  ASSERT_TRUE(form.startUp());
  ASSERT_TRUE(form.tick());
  const QFont designFont = namedChild<QLabel>(form, "Label2").font();
  ASSERT_GT(designFont.pointSizeF(), 0);
  const auto resizeClient = [&form](QSize client) {
    const QSize frame = form.size() - form.clientArea().size();
    form.resize(client + frame);
    return QTest::qWaitFor([&] { return form.clientArea().size() == client; });
  };
  struct Case {
    const char* name;
    QSize client;
    int zoom;
  };
  const Case cases[] = {
      {"full width, less than twice the height", {1920, 581}, 1},
      {"less than twice the width, full height", {1509, 1040}, 1},
      {"twice the design client area", {1510, 582}, 2},
      {"a 1920 x 1080 screen less the menu bar", {1920, 1040}, 2},
      {"back to the design", {755, 291}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(resizeClient(c.client));
    ASSERT_TRUE(form.tick());
    const int k = c.zoom;
    EXPECT_EQ(namedChild<QLabel>(form, "Label2").geometry(), QRect(0, 24 * k, 153 * k, 17 * k));
    EXPECT_EQ(namedChild<QLabel>(form, "Label3").geometry(), QRect(0, 48 * k, 153 * k, 17 * k));
    EXPECT_EQ(namedChild<QLabel>(form, "Label4").geometry(), QRect(0, 72 * k, 97 * k, 17 * k));
    EXPECT_EQ(namedChild<PictureBox>(form, "picPos").geometry(), QRect(0, 96 * k, 100 * k, 97 * k));
    EXPECT_EQ(namedChild<PictureBox>(form, "picPos").image().size(), QSize(100, 97) * k);
    EXPECT_EQ(namedChild<AttitudeIndicator>(form, "picAttitude").geometry(),
              QRect(27 * k, 246 * k, 45 * k, 45 * k));
    EXPECT_EQ(form.canvasControl().geometry(),
              QRect(104 * k, 0, c.client.width() - 104 * k, c.client.height()));
    for (const Readout& readout : kReadouts) {
      SCOPED_TRACE(std::string(readout.name));
      const QLabel& label = readoutLabel(form, readout);
      EXPECT_EQ(label.geometry().size(),
                QSize(readout.widthTwips / 15, readout.heightTwips / 15) * k);
      EXPECT_EQ(label.font().pointSizeF(), designFont.pointSizeF() * k);
      // The text still fits left of the view.
      EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), 104 * k);
      EXPECT_LE(QFontMetrics(label.font()).height(), label.height());
    }
  }
}

// End with an infinite thrust: the key handler fails with this message.
constexpr const char* kEndFailure = "End: the new thrust is not a finite number (inf)";

TEST_F(FrmMainTest, AFailingKeyHandlerEndsTheTickAfterTheDispatchBeforeTheFlightModel) {
  ASSERT_TRUE(form->startUp());
  form->state().thrust = 0.5;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(form->tick());
  }
  canvas::RMCanvas& canvas = form->canvasControl();
  const scene::Vector3 before = canvas.CameraFrame().GetPosition(nullptr);
  const std::uint64_t frames = canvas.framesRendered();
  const QString caption = form->windowTitle();
  const QString thrust = namedChild<QLabel>(*form, "Label4").text();

  form->state().thrust = std::numeric_limits<double>::infinity();
  QCoreApplication::postEvent(&canvas,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
  // Queued behind the key: it runs only if the failure stayed out of Qt's dispatch.
  bool dispatchWentOn = false;
  QMetaObject::invokeMethod(form.get(), [&] { dispatchWentOn = true; }, Qt::QueuedConnection);
  try {
    form->tick();
    ADD_FAILURE() << "tick did not rethrow the handler's failure";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), kEndFailure);
  }
  EXPECT_TRUE(dispatchWentOn) << "the failure left the handler through Qt's event dispatch";
  // Nothing after the dispatch ran: no move, no readout, no frame.
  EXPECT_EQ(canvas.CameraFrame().GetPosition(nullptr), before);
  EXPECT_EQ(canvas.framesRendered(), frames);
  EXPECT_EQ(form->windowTitle(), caption);
  EXPECT_EQ(namedChild<QLabel>(*form, "Label4").text(), thrust);

  // Reported once: the next tick runs.
  form->state().thrust = 0.5;
  EXPECT_TRUE(form->tick());
  EXPECT_EQ(canvas.framesRendered(), frames + 1);
}

// Home and End with an infinite thrust both fail; the program ends with the first failure
// of the dispatch, and the handlers after it do not run on a state that already failed.
TEST_F(FrmMainTest, TheFirstFailureOfADispatchIsTheOneReportedAndEndsTheDispatchsHandlers) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(form->tick());
  canvas::RMCanvas& canvas = form->canvasControl();
  form->state().thrust = std::numeric_limits<double>::infinity();
  for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_Left}) {
    QCoreApplication::postEvent(&canvas, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  }
  try {
    form->tick();
    ADD_FAILURE() << "tick did not rethrow the handler's failure";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), kEndFailure);
  }
  EXPECT_EQ(form->state().rollRate, 0.0f) << "Left ran after the failed End";
  EXPECT_EQ(form->state().turnInput, 0.0f);

  // The next dispatch runs its handlers again.
  form->state().thrust = 0.5;
  QCoreApplication::postEvent(&canvas,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier));
  EXPECT_TRUE(form->tick());
  EXPECT_EQ(form->state().rollRate, 0.02f);
}

/// Makes the End key handler fail in the dispatch that closes `window`, just before the
/// window hears of the close: on its close event, or on the X event telling that another
/// client destroyed its native window.
class FailAsTheWindowCloses : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit FailAsTheWindowCloses(frmMain& window) : window_(window) {
    window.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);  // ahead of the window's own
  }
  ~FailAsTheWindowCloses() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Close) {
      fail();
    }
    return false;
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (eventType == "xcb_generic_event_t" &&
        (event->response_type & ~0x80) == XCB_DESTROY_NOTIFY &&
        reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window ==
            window_.internalWinId()) {
      fail();
    }
    return false;
  }

 private:
  void fail() {
    if (std::exchange(failed_, true)) {
      return;
    }
    window_.state().thrust = std::numeric_limits<double>::infinity();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(&window_.canvasControl(), &end);
  }

  frmMain& window_;
  bool failed_ = false;
};

// A handler fails and the window is closed in the same dispatch: the program ends with the
// failure (for the top level to report, with status 1), not with the close's status 0,
// whichever way the window is closed.
TEST(FrmMainClose, AFailureBeforeACloseInOneDispatchEndsTheProgramWithTheFailure) {
  struct CloseRow {
    const char* name;
    std::function<void(frmMain&)> close;
  };
  const CloseRow rows[] = {
      {"close()", [](frmMain& window) { window.close(); }},
      {"the window manager's close (WM_DELETE_WINDOW)",
       [](frmMain& window) { requestClose(std::to_string(window.winId())); }},
      {"another client destroying the window",
       [](frmMain& window) {
         ASSERT_EQ(run("xdotool windowclose " + std::to_string(window.winId())), 0);
       }},
  };
  for (const CloseRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<int> endStatus;
    frmMain form(testWindowOptions([&](int status) { endStatus = status; }));
    ASSERT_TRUE(form.startUp());
    ASSERT_TRUE(form.tick());
    const FailAsTheWindowCloses failing(form);
    row.close(form);
    // The close arrives in one of the next dispatches.
    std::optional<std::string> failure;
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!failure && !deadline.hasExpired()) {
      try {
        if (!form.tick()) {
          break;
        }
      } catch (const Error& e) {
        failure = e.what();
      }
    }
    EXPECT_EQ(failure, kEndFailure);
    EXPECT_EQ(endStatus, std::nullopt) << "the close ended the program as if nothing had failed";
  }
}

// The caption, the altitude and Z readouts and the radar follow the render: a tick whose
// flight model fails leaves them as the last tick wrote them, while the thrust readout,
// refreshed before the flight model, already shows the new thrust.
TEST_F(FrmMainTest, AFailingFlightModelLeavesTheReadoutsOfTheLastTick) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(form->tick());
  ASSERT_EQ(namedChild<QLabel>(*form, "Label2").text(), QStringLiteral("Alt:0"));
  ASSERT_EQ(namedChild<QLabel>(*form, "Label3").text(), QStringLiteral("Z:-80"));
  canvas::RMCanvas& canvas = form->canvasControl();
  const std::uint64_t frames = canvas.framesRendered();
  const QString caption = form->windowTitle();
  const QImage radar = namedChild<PictureBox>(*form, "picPos").image();

  // Far from the start, with a thrust that no single holds: the forward motion fails.
  canvas.CameraFrame().SetPosition(nullptr, 2000.0f, -30.0f, 2400.0f);
  form->state().thrust = 1e39;
  EXPECT_THROW(form->tick(), Error);
  EXPECT_EQ(canvas.framesRendered(), frames);
  EXPECT_EQ(namedChild<QLabel>(*form, "Label4").text(), QStringLiteral("Thrust:1E+39"));
  EXPECT_EQ(namedChild<QLabel>(*form, "Label2").text(), QStringLiteral("Alt:0"));
  EXPECT_EQ(namedChild<QLabel>(*form, "Label3").text(), QStringLiteral("Z:-80"));
  EXPECT_EQ(form->windowTitle(), caption);
  EXPECT_EQ(namedChild<PictureBox>(*form, "picPos").image(), radar);
}

// The program's keys beside the design's: P and Pause stop the flight and draw the view
// once, then each tick waits for an event; R puts the aircraft back; Ctrl+Q ends as a close.
TEST_F(FrmMainTest, PAndPausePauseTheFlightDrawingOnceThenWaitingForEvents) {
  ASSERT_TRUE(form->startUp());
  canvas::RMCanvas& canvas = form->canvasControl();
  form->state().thrust = 0.5;
  // Seen and drawn first: a slow build (the sanitizers') may not yet have the view exposed.
  ASSERT_TRUE(tickUntil(*form, [&] { return canvas.seen() && canvas.framesRendered() > 0; }));
  int width = 700;
  for (const Qt::Key key : {Qt::Key_P, Qt::Key_Pause}) {
    SCOPED_TRACE(QTest::toString(key));
    QTest::keyClick(&canvas, key);
    ASSERT_TRUE(form->flight().paused());
    const glm::mat4 camera = canvas.CameraFrame().parentFromLocal();
    const std::uint64_t frames = canvas.framesRendered();
    const QString z = namedChild<QLabel>(*form, "Label3").text();
    ASSERT_TRUE(form->tick());
    EXPECT_EQ(canvas.framesRendered(), frames + 1);  // drawn once
    EXPECT_FALSE(form->engineSound().seen());        // the engine is silent
    // Each later tick waits for an event and draws nothing new.
    for (int i = 0; i < 3; ++i) {
      QTimer::singleShot(0, [] {});
      ASSERT_TRUE(form->tick());
    }
    EXPECT_EQ(canvas.framesRendered(), frames + 1);
    EXPECT_EQ(canvas.CameraFrame().parentFromLocal(), camera);
    EXPECT_EQ(namedChild<QLabel>(*form, "Label3").text(), z);
    // Resized, the view is drawn again, still where it was.
    resizeClient(width -= 20, 280);
    ASSERT_TRUE(form->tick());
    EXPECT_EQ(canvas.framesRendered(), frames + 2);
    EXPECT_EQ(canvas.CameraFrame().parentFromLocal(), camera);

    QTest::keyClick(&canvas, key);
    ASSERT_FALSE(form->flight().paused());
    ASSERT_TRUE(form->tick());
    EXPECT_NE(canvas.CameraFrame().parentFromLocal(), camera);
    EXPECT_EQ(canvas.framesRendered(), frames + 3);
    EXPECT_EQ(form->engineSound().seen(), canvas.seen());
    EXPECT_TRUE(canvas.seen());
  }
}

TEST_F(FrmMainTest, AHeldPTogglesOnceWhateverItsRepeats) {
  ASSERT_TRUE(form->startUp());
  canvas::RMCanvas& canvas = form->canvasControl();
  QTest::keyPress(&canvas, Qt::Key_P);
  for (int i = 0; i < 3; ++i) {
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"), true);
    QCoreApplication::sendEvent(&canvas, &repeat);
  }
  QTest::keyRelease(&canvas, Qt::Key_P);
  EXPECT_TRUE(form->flight().paused());
}

TEST_F(FrmMainTest, RPutsTheAircraftBackAtTheRunwayStartWithoutTheStartUpBox) {
  ASSERT_TRUE(form->startUp());
  canvas::RMCanvas& canvas = form->canvasControl();
  const glm::mat4 start = canvas.CameraFrame().parentFromLocal();
  form->state().thrust = 0.5;
  QTest::keyPress(&canvas, Qt::Key_Left);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(form->tick());
  }
  ASSERT_NE(canvas.CameraFrame().parentFromLocal(), start);
  QTest::keyClick(&canvas, Qt::Key_R);
  EXPECT_EQ(canvas.CameraFrame().parentFromLocal(), start);
  EXPECT_FALSE(form->state().thrust.has_value());
  EXPECT_EQ(form->state().yawRate, 0.0f);
  EXPECT_EQ(messagesShown, 1);
  ASSERT_TRUE(form->tick());
  EXPECT_EQ(namedChild<QLabel>(*form, "Label3").text(), QStringLiteral("Z:-80"));
}

TEST_F(FrmMainTest, ATouchdownIsToldOverTheViewUntilARestart) {
  ASSERT_TRUE(form->startUp());
  canvas::RMCanvas& canvas = form->canvasControl();
  canvas.CameraFrame().SetPosition(nullptr, -17.5f, -59.0f, 0.0f);  // just above the runway
  form->state().thrust = 0.5;                                       // short of holding: it sinks
  QLabel& message = namedChild<QLabel>(*form, "flightMessage");
  ASSERT_TRUE(tickUntil(*form, [&] { return message.isVisible(); }));
  EXPECT_TRUE(message.text().startsWith(QStringLiteral("On the runway\nClimb:-0")))
      << message.text().toStdString();
  EXPECT_TRUE(message.text().endsWith(QStringLiteral(", smooth")));
  QTest::keyClick(&canvas, Qt::Key_R);
  ASSERT_TRUE(form->tick());
  EXPECT_FALSE(message.isVisible());
}

TEST_F(FrmMainTest, CtrlQEndsTheProgramWithStatusZeroAsACloseDoes) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(form->tick());
  canvas::RMCanvas& canvas = form->canvasControl();
  QTest::keyClick(&canvas, Qt::Key_Q);  // Q alone does nothing
  ASSERT_TRUE(form->tick());
  EXPECT_FALSE(endStatus.has_value());
  const std::uint64_t frames = canvas.framesRendered();
  QCoreApplication::postEvent(&canvas,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier));
  EXPECT_FALSE(form->tick());
  EXPECT_EQ(endStatus, 0);
  EXPECT_EQ(canvas.framesRendered(), frames);
}

/// A file of the test's own, removed with it.
class RecordingFile {
 public:
  RecordingFile() {
    std::string pattern = QDir::tempPath().toStdString() + "/frm-main-flight-XXXXXX";
    const int fd = mkstemp(pattern.data());
    close(fd);
    path_ = pattern;
  }
  ~RecordingFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(FrmMainRecording, EveryEventTheFlightReceivesIsRecordedAndTheCloseEndsIt) {
  const RecordingFile file;
  FlightLog log;
  log.keep(std::make_unique<RecordingWriter>(file.path(), RecordingWriter::Place::Directly));
  std::optional<int> endStatus;
  frmMain::Options options = testWindowOptions([&](int status) { endStatus = status; });
  options.flightLog = &log;
  frmMain form(options);
  ASSERT_TRUE(form.startUp());
  canvas::RMCanvas& canvas = form.canvasControl();
  QTest::keyClick(&canvas, Qt::Key_Home);
  ASSERT_TRUE(form.tick());
  ASSERT_TRUE(form.tick());
  QTest::keyClick(&canvas, Qt::Key_P);
  ASSERT_TRUE(form.tick());
  QTest::keyClick(&canvas, Qt::Key_P);
  QTest::keyPress(&canvas, Qt::Key_Left);
  ASSERT_TRUE(form.tick());
  QTest::keyClick(&canvas, Qt::Key_R);
  ASSERT_TRUE(form.tick());
  form.close();
  ASSERT_EQ(endStatus, 0);
  const Recording recording = readRecording(file.path());
  using Kind = FlightEvent::Kind;
  std::vector<std::pair<std::uint64_t, Kind>> kinds;
  for (const RecordedEvent& event : recording.events) {
    kinds.emplace_back(event.tick, event.event.kind);
  }
  // Home before the first tick; P's press and release paused at tick 2 (every release
  // reaches the flight), P again to go on, Left, and R at tick 3 with its release.
  const std::vector<std::pair<std::uint64_t, Kind>> expected{
      {0, Kind::KeyDown}, {0, Kind::KeyUp},   {2, Kind::Pause},   {2, Kind::KeyDown},
      {2, Kind::KeyUp},   {2, Kind::Resume},  {2, Kind::KeyDown}, {2, Kind::KeyUp},
      {2, Kind::KeyDown}, {3, Kind::Restart}, {3, Kind::KeyDown}, {3, Kind::KeyUp}};
  EXPECT_EQ(kinds, expected);
  ASSERT_TRUE(recording.final.has_value());
  EXPECT_EQ(recording.final->ticks, 4u);
  EXPECT_TRUE(sameBits(replayWithoutWindow(recording), *recording.final));
}

TEST(FrmMainRecording, AFlightThatFailsKeepsItsEventsWithoutAFinalState) {
  const RecordingFile file;
  FlightLog log;
  // As the last flight is kept: written beside the file, put in its place at the end.
  auto writer = std::make_unique<RecordingWriter>(file.path(), RecordingWriter::Place::Replacing);
  const std::string part = writer->partPath();
  log.keepQuietly(std::move(writer));
  frmMain::Options options = testWindowOptions();
  options.flightLog = &log;
  {
    frmMain form(options);
    ASSERT_TRUE(form.startUp());
    QTest::keyClick(&form.canvasControl(), Qt::Key_Home);
    ASSERT_TRUE(form.tick());
  }  // gone without a close, as when the flight throws
  const Recording recording = readRecording(file.path());
  EXPECT_EQ(recording.events.size(), 2u);
  EXPECT_FALSE(recording.final.has_value());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(part)));
}

/// A short recorded flight: Home at the start, Left from tick 10 to 20, 40 ticks.
Recording shortFlight() {
  using Kind = FlightEvent::Kind;
  Recording recording;
  recording.events = {{0, {Kind::KeyDown, keys::kHome, 0}},
                      {0, {Kind::KeyUp, keys::kHome, 0}},
                      {10, {Kind::KeyDown, keys::kLeft, 0}},
                      {20, {Kind::KeyUp, keys::kLeft, 0}}};
  recording.final = FinalState{};
  recording.final->ticks = 40;
  recording.final = replayWithoutWindow(recording);
  return recording;
}

TEST(FrmMainReplay, FliesTheRecordingWhateverThePlayerPressesAndStandsAtItsEnd) {
  const Recording recording = shortFlight();
  frmMain::Options options = testWindowOptions();
  options.replay = &recording;
  options.program.replayFile = "short.tvf";
  frmMain form(options);
  ASSERT_TRUE(form.startUp());
  canvas::RMCanvas& canvas = form.canvasControl();
  QTest::keyPress(&canvas, Qt::Key_Right);
  QTest::keyClick(&canvas, Qt::Key_End);
  for (int tick = 0; tick < 15; ++tick) {
    ASSERT_TRUE(form.tick());
  }
  // P pauses the replay where it is.
  QTest::keyClick(&canvas, Qt::Key_P);
  for (int tick = 0; tick < 5; ++tick) {
    QTimer::singleShot(0, [] {});
    ASSERT_TRUE(form.tick());
  }
  EXPECT_EQ(form.flight().ticks(), 15u);
  QTest::keyClick(&canvas, Qt::Key_P);
  QTest::keyRelease(&canvas, Qt::Key_Right);
  // 25 ticks more fly it to its 40th; the next one, finding no more, ends it.
  for (int tick = 0; tick < 26; ++tick) {
    ASSERT_TRUE(form.tick());
  }
  ASSERT_TRUE(form.session().verdict().has_value());
  EXPECT_TRUE(form.session().endedAsRecorded()) << *form.session().verdict();
  // Over the view, and to assistive technology.
  const QLabel& message = namedChild<QLabel>(form, "flightMessage");
  ASSERT_TRUE(form.tick());
  EXPECT_TRUE(message.isVisible());
  EXPECT_EQ(message.text(), QStringLiteral("Replay ended as recorded\nto the bit"));
  EXPECT_EQ(message.accessibleName(), QStringLiteral("Replay ended as recorded. to the bit"));
  EXPECT_TRUE(sameBits(finalStateOf(form.state(), canvas.CameraFrame(), 40), *recording.final));
  // The last frame stays: drawn once more, then nothing moves.
  const glm::mat4 camera = canvas.CameraFrame().parentFromLocal();
  ASSERT_TRUE(form.tick());
  const std::uint64_t frames = canvas.framesRendered();
  for (int tick = 0; tick < 3; ++tick) {
    QTimer::singleShot(0, [] {});
    ASSERT_TRUE(form.tick());
  }
  EXPECT_EQ(canvas.framesRendered(), frames);
  EXPECT_EQ(canvas.CameraFrame().parentFromLocal(), camera);
  EXPECT_EQ(form.flight().ticks(), 40u);
  // R starts it over, and it ends as recorded again.
  QTest::keyClick(&canvas, Qt::Key_R);
  EXPECT_FALSE(form.session().verdict().has_value());
  ASSERT_TRUE(form.tick());
  EXPECT_FALSE(message.isVisible());
  for (int tick = 0; tick < 40; ++tick) {
    ASSERT_TRUE(form.tick());
  }
  EXPECT_EQ(form.flight().ticks(), 80u);
  EXPECT_TRUE(form.session().endedAsRecorded());
}

// "Paused" lies over the view as the screen shows it (the X server's pixels, not the
// program's), is read by assistive technology, and goes with the pause; the labels beside it
// stay plain widgets.
TEST_F(FrmMainTest, PausedShowsOverTheViewAndToAssistiveTechnology) {
  ASSERT_TRUE(form->startUp());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ASSERT_TRUE(form->tick());
  canvas::RMCanvas& canvas = form->canvasControl();
  QLabel& message = namedChild<QLabel>(*form, "flightMessage");
  EXPECT_FALSE(message.isVisible());
  QTest::keyClick(&canvas, Qt::Key_P);
  ASSERT_TRUE(form->tick());
  ASSERT_TRUE(message.isVisible());
  EXPECT_EQ(message.text(), QStringLiteral("Paused"));
  EXPECT_EQ(message.accessibleName(), QStringLiteral("Paused"));
  EXPECT_TRUE(QRect(canvas.mapToGlobal(QPoint(0, 0)), canvas.size())
                  .contains(QRect(message.mapToGlobal(QPoint(0, 0)), message.size())));
  const QPoint centre = message.mapToGlobal(message.rect().center());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return screenPixel(centre) == QColor(0x30, 0x30, 0x30); }, 5000))
      << screenPixel(centre).name().toStdString();
  EXPECT_EQ(namedChild<QLabel>(*form, "Label2").internalWinId(), 0u);
  EXPECT_EQ(form->clientArea().internalWinId(), 0u);
  QTest::keyClick(&canvas, Qt::Key_P);
  ASSERT_TRUE(form->tick());
  EXPECT_FALSE(message.isVisible());
}

TEST(FrmMainWindowSize, TheMaximumSizeHintIsTheScreensArea) {
  if (!inChildProcess()) {
    runInChildProcess({{"TARVOLO_TEST_SCREEN", "1600x1200x24"}});
    return;
  }
  frmMain form(testWindowOptions());
  ASSERT_TRUE(form.startUp());
  EXPECT_EQ(form.maximumSize(), QSize(1600, 1200));
}

TEST(FrmMainWindowSize, OnAScreenSmallerThanTheDesignTheHintIsTheDesignSize) {
  if (!inChildProcess()) {
    runInChildProcess({{"TARVOLO_TEST_SCREEN", "640x200x24"}});
    return;
  }
  frmMain form(testWindowOptions());
  ASSERT_TRUE(form.startUp());
  // The hint is the design's client area, 755 x 291, under the menu bar; the window opens
  // shrunk to the screen, 640 x 200 with its menu bar, so that all of it can be seen.
  EXPECT_EQ(form.maximumSize(), QSize(755, 291 + form.menuBar()->height()));
  EXPECT_EQ(form.clientArea().size(), QSize(640, 200 - form.menuBar()->height()));
}

// An invalid result in the tick's arithmetic is an error that names the step and the value,
// raised in that step: nothing after it in the tick runs, so the caption keeps the design's.
TEST_F(FrmMainTest, InvalidArithmeticInTheLoopIsAnError) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::function<void(AircraftState&)> poke;
    const char* message;
  };
  const Case cases[] = {
      {"a turn rate that overflows", [](AircraftState& s) { s.yawRate = kInfinity; },
       "Flight model, turn rate: the new yawRate is not a finite single-precision number (inf)"},
      {"a turn rate that is not a number",
       [](AircraftState& s) { s.yawRate = std::numeric_limits<float>::quiet_NaN(); },
       "Flight model, turn rate: the new yawRate is not a finite single-precision number (nan)"},
      {"a pitch angle that overflows", [](AircraftState& s) { s.pitchInput = -kInfinity; },
       "Flight model, pitch: the pitch angle is not a finite number (-inf)"},
      // The thrust readout comes before the flight model in the tick.
      {"a thrust that is not a number",
       [](AircraftState& s) { s.thrust = std::numeric_limits<double>::quiet_NaN(); },
       "doubleText: the value is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form = nullptr;
    SetUp();
    ASSERT_TRUE(form->startUp());
    c.poke(form->state());
    try {
      form->tick();
      ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tarvolo - by Quellan"));
  }
}

}  // namespace

}  // namespace tarvolo
