// SPDX-License-Identifier: MIT
#include "ui/frm_main.h"

#include "base/error.h"
#include "base/program_line.h"
#include "canvas/x11_window_watch.h"
#include "design/twips.h"
#include "design/window_size.h"
#include "flight/airfield.h"
#include "flight/flight_controls.h"
#include "flight/flight_messages.h"
#include "flight/flight_model.h"
#include "flight/flight_step.h"
#include "flight/instruments.h"
#include "help/frm_help.h"
#include "input/gamepad.h"
#include "input/key_table.h"
#include "sound/engine_sound.h"
#include "ui/flight_message.h"
#include "ui/full_screen.h"
#include "ui/picture_box.h"
#include "ui/radar.h"
#include "ui/repaint_pacer.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace tarvolo {

namespace {

constexpr int kClientWidthTwips = 11325;
constexpr int kClientHeightTwips = 4365;
constexpr QRect kCanvasPlace = rectFromTwips(1560, 0, 4575, 2655);
constexpr QRect kAltitudePlace = rectFromTwips(0, 360, 2295, 255);
constexpr QRect kZPlace = rectFromTwips(0, 720, 2295, 255);
constexpr QRect kRadarPlace = rectFromTwips(0, 1440, 1500, 1455);
constexpr QRect kThrustPlace = rectFromTwips(0, 1080, 1455, 255);
const QColor kRadarBackColor(128, 255, 128);

void showModalStartMessage() {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tarvolo"),
                  QString::fromUtf8(frmMain::kStartMessage), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);  // "<Home>" is text, not a tag
  // Another client may take the box away: destroyed, it counts as dismissed, as Escape and
  // the close button do; unmapped, it is shown again, for nothing else of the program shows
  // yet.
  canvas::watchNativeDestruction(box, [&box] { box.done(QMessageBox::Ok); });
  canvas::keepNativeWindowMapped(box);
  box.exec();
}

[[noreturn]] void endProcess(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

QString qtext(const std::string& text) { return QString::fromStdString(text); }

/// Centres a window's frame on its screen once the window manager has framed it: before
/// that Qt knows only the client area, so the title bar would hang below the centre. Only
/// on X11, where the program places its windows; Wayland compositors place them.
class CentreOnceFramed : public QObject {
 public:
  explicit CentreOnceFramed(QWidget& window) : QObject(&window), window_(window) {
    window.windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The first exposure comes after the manager has mapped its frame (or, without a
    // manager, the window itself): its frame margins are known by then.
    if (event->type() == QEvent::Expose && window_.windowHandle()->isExposed()) {
      watched->removeEventFilter(this);
      if (const QScreen* screen = window_.screen()) {
        QRect frame = window_.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        if (frame.topLeft() != window_.frameGeometry().topLeft()) {
          window_.move(frame.topLeft());  // the position of a window includes its frame
        }
      }
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& window_;
};

/// Notes, while it lives, each event after which a paused view must be drawn again: a window
/// of the program exposed (the view's own among them, not the message's over it), the canvas
/// resized or shown.
class PausedRedraw : public QObject {
 public:
  PausedRedraw(const QWidget& canvas, const QWidget& message, bool& drawWanted)
      : canvas_(canvas), message_(message), drawWanted_(drawWanted) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Expose && watched != message_.windowHandle()) ||
        (watched == &canvas_ && (type == QEvent::Resize || type == QEvent::Show))) {
      drawWanted_ = true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const QWidget& canvas_;
  const QWidget& message_;
  bool& drawWanted_;
};

/// Calls `painted` once, from the event loop, after the first window of the process has
/// been painted; for as long as it lives.
class AfterFirstPaint : public QObject {
 public:
  explicit AfterFirstPaint(std::function<void()> painted) : painted_(std::move(painted)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && painted_) {
      QMetaObject::invokeMethod(this, std::exchange(painted_, nullptr), Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> painted_;
};

}  // namespace

const char* const frmMain::kStartMessage =
    "Use <Home> to give more thrust, <end> to give less, and the arrow keys to move the plane";
const char* const frmMain::kDesignCaption = "Tarvolo - by Quellan";

frmMain::frmMain() : frmMain(Options{}) {}

frmMain::frmMain(Options options)
    : options_(std::move(options)),
      decimalSeparator_(QLocale::system().decimalPoint().toStdString()),
      help_(std::make_unique<help::HelpCommand>()) {
  if (!options_.showStartMessage) {
    options_.showStartMessage = showModalStartMessage;
  }
  if (!options_.endProgram) {
    options_.endProgram = endProcess;
  }
  if (!options_.clock) {
    options_.clock = [] { return std::chrono::steady_clock::now(); };
  }

  // The window and its controls carry the design's names.
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QString::fromUtf8(kDesignCaption));
  mnuHelp = menuBar()->addAction(QStringLiteral("&?"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  connect(mnuHelp, &QAction::triggered, this, [this] { guarded([this] { help_->show(); }); });

  client_ = new QWidget(this);
  setCentralWidget(client_);
  client_->installEventFilter(this);
  // A window destroyed by another client ends the program as a close does.
  canvas::watchNativeDestruction(*this, [this] { guarded([this] { Form_Unload(); }); });

  // Made in tab order; the canvas is the only control that takes the keyboard focus.
  drmMain = new canvas::RMCanvas(client_, options_.canvas);
  drmMain->setObjectName(QStringLiteral("drmMain"));
  drmMain->setGeometry(kCanvasPlace);
  Label2 = new QLabel(client_);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(kAltitudePlace);
  Label3 = new QLabel(client_);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setGeometry(kZPlace);
  picPos = new PictureBox(client_);
  picPos->setObjectName(QStringLiteral("picPos"));
  picPos->setGeometry(kRadarPlace);
  picPos->setBackColor(kRadarBackColor);
  picPos->setScale(kRadarScale);
  Label4 = new QLabel(client_);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setGeometry(kThrustPlace);
  drmMain->raise();  // the canvas lies over the labels where they overlap
  message_ = new FlightMessage(*this, *drmMain);
  drmMain->setFocus();

  // The design's key handlers receive every key, through the flight; the program's own keys
  // act beside them, once a press.
  connect(drmMain, &canvas::RMCanvas::KeyPressed, this,
          [this](std::int16_t keyCode, std::int16_t shift) {
            guarded([&] { programKey(keyCode, shift); });
          });
  connect(drmMain, &canvas::RMCanvas::KeyDown, this,
          [this](std::int16_t keyCode, std::int16_t shift) {
            guarded([&] {
              flightEvent(
                  {FlightEvent::Kind::KeyDown, flightKeyCode(keyTable_, keyCode, shift), shift});
            });
          });
  connect(
      drmMain, &canvas::RMCanvas::KeyUp, this, [this](std::int16_t keyCode, std::int16_t shift) {
        guarded([&] {
          flightEvent({FlightEvent::Kind::KeyUp, flightKeyCode(keyTable_, keyCode, shift), shift});
        });
      });
  new FullScreenKey(*this, *drmMain, keyTable_);
  // Pads and joysticks act as the flight keys, through the canvas (input/gamepad.h).
  gamepad_ = std::make_unique<Gamepad>(keyboardRepeat());
  // The engine drone follows the thrust; it starts with the flight (startUp).
  sound_ = std::make_unique<sound::EngineSound>(options_.program.mute);
  // Ticks come faster than the display refreshes where there is no vsync: the readouts and
  // the radar are painted once a refresh interval (60 Hz when the screen does not say), with
  // what the last tick set.
  pacer_ = new RepaintPacer(
      *this, std::chrono::duration_cast<std::chrono::nanoseconds>(drmMain->refreshInterval()),
      options_.clock);

  // The client area is the design's size; the menu bar comes on top of it.
  designSize_ = QSize(pixelsFromTwips(kClientWidthTwips),
                      pixelsFromTwips(kClientHeightTwips) + menuBar()->sizeHint().height());
  resize(designSize_);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect place = geometry();
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
  }
}

frmMain::~frmMain() {
  // Not ended by a close: the flight failed, and its recordings keep the events they have.
  if (session_ && !ended_) {
    try {
      session_->abandon();
    } catch (const std::exception& failure) {
      std::cerr << programLine(failure.what()) << std::flush;
    }
  }
}

void frmMain::Form_Load() {
  if (!startUp()) {
    return;
  }
  while (tick()) {
  }
}

bool frmMain::startUp() {
  // The canvas's OpenGL start-up is paid while the message waits for the user, once the
  // message is painted: begun beside the message's first picture, on the same X
  // connection, the picture's shared memory sometimes failed (a warning from Qt).
  {
    const AfterFirstPaint painted([this] { guarded([this] { drmMain->beginStart(); }); });
    options_.showStartMessage();
  }
  rethrowPendingFailure();
  drmMain->StartCanvas();
  flight_ = std::make_unique<FlightStep>(drmMain->Factory(), drmMain->CameraFrame());
  flight_->state().turnInput = 0;
  session_ =
      std::make_unique<FlightSession>(*flight_, drmMain->CameraFrame(), options_.flightLog,
                                      options_.replay, options_.program.replayFile.value_or(""));
  // Only now: a program that could not start has no sound output to open (and none of the
  // sound libraries' complaints to print), and the engine is silent until the window shows.
  sound_->start();
  show();  // the resize rule runs as the window takes its size
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    new CentreOnceFramed(*this);
  }
  drmMain->Viewport().SetBack(kBackClipDistance);
  drmMain->SceneFrame().SetSceneBackgroundRGB(kSkyColor.r, kSkyColor.g, kSkyColor.b);

  if (!BuildScenery(scenery_, drmMain->Factory(), drmMain->CameraFrame(),
                    [this] { return doEvents(); })) {
    return false;  // closed during the build
  }

  flight_->placeAtStart();
  flying_ = true;
  return true;
}

bool frmMain::tick() {
  if (!flight_) {
    throw Error("tick: the program has not been started (startUp)");
  }
  if (!doEvents(standsStill() && !drawWhilePaused_)) {
    return false;
  }
  sound_->setThrust(valueOrZero(state().thrust));
  if (!standsStill() && !session_->beforeStep()) {
    showReplayEnd();
  }
  if (standsStill()) {
    sound_->setSeen(false);  // the engine is silent while paused
    if (std::exchange(drawWhilePaused_, false)) {
      drmMain->Render();
    }
    message_->show(flight_->paused(), flight_->ticks());
    pacer_->poll();
    return true;
  }
  const StepReadings readings = flight_->step([this](const std::optional<double>& thrust) {
    Label4->setText(qtext(thrustText(thrust, decimalSeparator_)));
  });
  drmMain->Render();
  sound_->setSeen(drmMain->seen());
  showReadings(readings);
  if (readings.touchdown) {
    message_->touchdown(*readings.touchdown, decimalSeparator_);
  }
  message_->show(false, flight_->ticks());
  pacer_->poll();
  return true;
}

void frmMain::showReadings(const StepReadings& readings) {
  setWindowTitle(qtext(captionText(drmMain->FPS(), decimalSeparator_)));
  Label2->setText(qtext(altitudeText(readings.position.y, decimalSeparator_)));
  Label3->setText(qtext(zText(readings.position.z, decimalSeparator_)));
  drawRadar(*picPos, readings.position);
}

void frmMain::flightEvent(const FlightEvent& event) {
  if (session_) {
    session_->player(event);
  }
  if (session_ && !session_->verdict() && replayEndShown_) {
    replayEndShown_ = false;  // a replay started over
    message_->lasting(std::nullopt);
  }
}

bool frmMain::standsStill() const { return flight_->paused() || session_->verdict().has_value(); }

void frmMain::showReplayEnd() {
  if (std::exchange(replayEndShown_, true)) {
    return;
  }
  drawWhilePaused_ = true;  // the last frame stays, with how the replay ended over it
  message_->lasting(replayEndText(session_->endedAsRecorded(), options_.replay->final.has_value()));
  std::cout << *session_->verdict() << std::endl;
}

void frmMain::programKey(std::int16_t keyCode, std::int16_t shift) {
  const std::optional<Action> action = actionFor(keyTable_, keyCode, shift);
  if (!action || !actsOncePerPress(*action)) {
    return;
  }
  switch (*action) {
    case Action::Mute: sound_->toggleMute(); break;
    case Action::Pause: togglePause(); break;
    case Action::Restart:
      // While the airfield is built the aircraft is still to be placed at the start: a
      // restart then would place it twice.
      if (!flying_) {
        break;
      }
      flightEvent({FlightEvent::Kind::Restart});
      message_->clearTouchdown();
      drawWhilePaused_ = true;  // a paused flight shows the start
      break;
    case Action::Quit: Form_Unload(); break;
    default:  // the full-screen key acts in FullScreenKey; the flight keys through the flight
      break;
  }
}

void frmMain::togglePause() {
  if (!flight_) {
    return;
  }
  if (flight_->paused()) {
    flightEvent({FlightEvent::Kind::Resume});
    pausedRedraw_.reset();
  } else {
    flightEvent({FlightEvent::Kind::Pause});
    drawWhilePaused_ = true;
    pausedRedraw_ = std::make_unique<PausedRedraw>(*drmMain, *message_, drawWhilePaused_);
  }
}

bool frmMain::doEvents(bool waitForEvents) {
  QCoreApplication::processEvents(waitForEvents
                                      ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                      : QEventLoop::AllEvents);
  if (!ended_) {
    gamepad_->poll([this](const PadKeyEvent& key) { drmMain->raiseKey(key.keyCode, key.pressed); });
  }
  rethrowPendingFailure();
  return !ended_;
}

void frmMain::rethrowPendingFailure() {
  if (pendingFailure_) {
    std::rethrow_exception(std::exchange(pendingFailure_, nullptr));
  }
}

void frmMain::guarded(const std::function<void()>& handler) {
  if (pendingFailure_) {
    return;  // the dispatch already failed: the program ends with that failure
  }
  try {
    handler();
  } catch (...) {
    pendingFailure_ = std::current_exception();
  }
}

void frmMain::Form_Resize() {
  // The canvas fills the client area from its left edge to the right and over the full
  // height; the canvas clamps a negative width (a client narrower than 104 pixels) to 0.
  drmMain->SetWidth(static_cast<float>(client_->width() - drmMain->Left()));
  drmMain->SetHeight(static_cast<float>(client_->height()));
}

void frmMain::Form_Unload() {
  ended_ = true;
  if (session_ && flying_) {
    session_->end();
  } else if (session_) {
    session_->abandon();  // closed before the flight began
  }
  sound_->fadeOut();  // no click as the process ends
  options_.endProgram(0);
}

void frmMain::closeEvent(QCloseEvent* event) {
  event->accept();
  // After a failure earlier in the same dispatch the program ends with that failure, not
  // with the close's status 0.
  guarded([this] { Form_Unload(); });
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const QScreen* place = screen();
  if (place == nullptr) {
    return;
  }
  // The screens may have changed since the last resize.
  const QSize limit = windowSizeLimit(place->virtualSize(), designSize_);
  if (maximumSize() != limit) {
    setMaximumSize(limit);  // the hint for window managers
  }
  if (exceeds(event->size(), limit)) {
    resize(event->size().boundedTo(limit));
  }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    guarded([this] { Form_Resize(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace tarvolo
