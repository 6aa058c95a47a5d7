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
#include "ui/attitude_indicator.h"
#include "ui/flight_message.h"
#include "ui/full_screen.h"
#include "ui/picture_box.h"
#include "ui/player_settings.h"
#include "ui/radar.h"
#include "ui/repaint_pacer.h"
#include "ui/strip_layout.h"

#include <QAction>
#include <QApplication>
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
#include <QTimer>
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
/// A place of the strip in twips at the design size.
struct TwipsPlace {
  int left;
  int top;
  int width;
  int height;
};
constexpr TwipsPlace kRadarPlace{0, 1440, 1500, 1455};
/// Below the radar and the readouts under it, centred under the radar, to the bottom of
/// the client area.
constexpr TwipsPlace kAttitudePlace{405, 3690, 675, 675};
const QColor kRadarBackColor(128, 255, 128);
/// How often the pads are read while the program waits for the window system (the start-up
/// box, a pause): often enough that a button is not felt to lag.
constexpr std::chrono::milliseconds kPadPollWhileWaiting{20};

QRect zoomed(const TwipsPlace& place, int zoom) {
  return zoomedPlace(place.left, place.top, place.width, place.height, zoom);
}

QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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

/// Centres a window's frame on its screen once the window manager has framed it, within the
/// screen's area (openingPlace): before that Qt knows only the client area, so the title bar
/// would hang below the centre or above the screen's top. Only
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
        const QRect client = window_.geometry();
        const QRect outer = window_.frameGeometry();
        // Scaled, Qt gives the frame in whole device-independent pixels, rounded: a pixel
        // more on each side keeps the frame in the screen whichever way it was rounded.
        const int rounding = window_.devicePixelRatio() != 1.0 ? 1 : 0;
        const QMargins frame =
            QMargins(client.left() - outer.left(), client.top() - outer.top(),
                     outer.right() - client.right(), outer.bottom() - client.bottom()) +
            rounding;
        const QRect place = openingPlace(screen->availableGeometry(), client.size(), frame,
                                         window_.minimumSizeHint());
        // The client's own place: Qt would turn a frame's position back with its rounded
        // margins. The size changes only where the frame did not fit beside the window.
        if (place != client) {
          window_.setGeometry(place);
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
  // Beside the design's "?", after it.
  mnuControls = menuBar()->addAction(QStringLiteral("&Controls"));
  mnuControls->setObjectName(QStringLiteral("mnuControls"));
  connect(mnuControls, &QAction::triggered, this,
          [this] { guarded([this] { settings_->showControls(); }); });

  client_ = new QWidget(this);
  setCentralWidget(client_);
  client_->installEventFilter(this);
  // A window destroyed by another client ends the program as a close does.
  canvas::watchNativeDestruction(*this, [this] { guarded([this] { Form_Unload(); }); });

  // Made in tab order; the canvas is the only control that takes the keyboard focus.
  drmMain = new canvas::RMCanvas(client_, options_.canvas);
  drmMain->setObjectName(QStringLiteral("drmMain"));
  drmMain->setGeometry(kCanvasPlace);
  // The readouts as their list gives them. Their accessible name is their text, as Qt names
  // a label: one set apart from the text would hide the value from assistive technology.
  for (std::size_t i = 0; i < kReadouts.size(); ++i) {
    readouts_[i] = new QLabel(client_);
    readouts_[i]->setObjectName(qtext(kReadouts[i].name));
    readouts_[i]->setAccessibleDescription(qtext(kReadouts[i].description));
  }
  Label2 = readouts_[readoutIndex("Label2")];
  Label3 = readouts_[readoutIndex("Label3")];
  Label4 = readouts_[readoutIndex("Label4")];
  readoutFont_ = Label2->font();
  picPos = new PictureBox(client_);
  picPos->setObjectName(QStringLiteral("picPos"));
  picPos->setBackColor(kRadarBackColor);
  picPos->setScale(kRadarScale);
  picAttitude = new AttitudeIndicator(client_);
  picAttitude->setObjectName(QStringLiteral("picAttitude"));
  layoutStrip();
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
              // A pad's key event carries the design key code its bindings chose.
              const std::int16_t code = fromPad_ ? keyCode : flightKeyCode(keys_, keyCode, shift);
              flightEvent({FlightEvent::Kind::KeyDown, code, shift});
            });
          });
  connect(drmMain, &canvas::RMCanvas::KeyUp, this,
          [this](std::int16_t keyCode, std::int16_t shift) {
            guarded([&] {
              const std::int16_t code = fromPad_ ? keyCode : flightKeyCode(keys_, keyCode, shift);
              flightEvent({FlightEvent::Kind::KeyUp, code, shift});
            });
          });
  fullScreen_ = new FullScreenKey(*this, *drmMain, keys_);
  // Pads and joysticks act as the flight keys, through the canvas (input/gamepad.h).
  gamepad_ = std::make_unique<Gamepad>(keyboardRepeat());
  if (!options_.sayOneLine) {
    options_.sayOneLine = [](const std::string& text) { std::cerr << programLine(text); };
  }
  settings_ = new PlayerSettings(
      *this, std::make_unique<SettingsStore>(options_.settingsPath, options_.sayOneLine), *gamepad_,
      [this](const KeyBindings& keys) { keys_ = keys; });
  keys_ = settings_->settings().keys;
  // The engine drone follows the thrust; it starts with the flight (startUp).
  sound_ =
      std::make_unique<sound::EngineSound>(options_.program.mute || settings_->settings().mute);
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
  // Shrunk where the screen is smaller (a small screen, a high scale), never off its edges.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect place =
        openingPlace(screen->availableGeometry(), designSize_, QMargins(), minimumSizeHint());
    resize(place.size());
    move(place.topLeft());
  }
  placed_ = settings_->placeWindow();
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
    // A pad's OK dismisses the box as its OK button does.
    QTimer padPoll;
    padPoll.setInterval(kPadPollWhileWaiting);
    connect(&padPoll, &QTimer::timeout, this, [this] {
      guarded([this] {
        gamepad_->poll(PadSink{{},
                               [](const PadTarget& target) {
                                 QWidget* box = QApplication::activeModalWidget();
                                 if (target == PadTarget{PadCommand::Ok} && box != nullptr) {
                                   if (auto* message = qobject_cast<QMessageBox*>(box)) {
                                     message->done(QMessageBox::Ok);
                                   }
                                 }
                               },
                               {}});
      });
    });
    padPoll.start();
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
  if (QGuiApplication::platformName() == QLatin1String("xcb") && !placed_) {
    new CentreOnceFramed(*this);
  }
  settings_->restoreWindowState();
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
  drawRadar(*picPos, readings.position, readings.headingDeg);
  setReadout("lblClimb", climbText(readings.climb, decimalSeparator_));
  setReadout("lblSpeed", speedText(readings.speed, decimalSeparator_));
  setReadout("lblHeading", headingText(readings.headingDeg, decimalSeparator_));
  setReadout("lblX", xText(readings.position.x, decimalSeparator_));
  picAttitude->setAttitude(readings.bankDeg, readings.pitchDeg);
}

void frmMain::setReadout(std::string_view name, const std::string& text) {
  readouts_.at(readoutIndex(name))->setText(qtext(text));
}

void frmMain::layoutStrip() {
  QFont font;  // the design size: the readouts take their parent's font
  if (stripZoom_ > 1) {
    font = readoutFont_;
    if (readoutFont_.pointSizeF() > 0) {
      font.setPointSizeF(readoutFont_.pointSizeF() * stripZoom_);
    } else {
      font.setPixelSize(readoutFont_.pixelSize() * stripZoom_);
    }
  }
  for (std::size_t i = 0; i < kReadouts.size(); ++i) {
    const Readout& readout = kReadouts[i];
    readouts_[i]->setGeometry(zoomedPlace(readout.leftTwips, readout.topTwips, readout.widthTwips,
                                          readout.heightTwips, stripZoom_));
    readouts_[i]->setFont(font);
  }
  picPos->setGeometry(zoomed(kRadarPlace, stripZoom_));
  picAttitude->setGeometry(zoomed(kAttitudePlace, stripZoom_));
  drmMain->move(kCanvasPlace.x() * stripZoom_, kCanvasPlace.y());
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
  const std::optional<Action> action = actionFor(keys_, keyCode, shift);
  if (!action && keyCode == kControlsKey) {
    settings_->showControls();
  }
  if (action && actsOncePerPress(*action)) {
    programAction(*action);
  }
}

void frmMain::programAction(Action action) {
  switch (action) {
    case Action::Mute:
      sound_->toggleMute();
      settings_->muteChanged(sound_->muted());
      break;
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
    case Action::FullScreen:
      if (fromPad_) {
        fullScreen_->toggle();  // the key acts in FullScreenKey
      }
      break;
    default:  // the flight keys act through the flight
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
    padWhilePaused_.reset();
  } else {
    flightEvent({FlightEvent::Kind::Pause});
    drawWhilePaused_ = true;
    pausedRedraw_ = std::make_unique<PausedRedraw>(*drmMain, *message_, drawWhilePaused_);
    // A paused tick waits for the window system's next event; a pad's come from SDL, so a
    // timer wakes the wait to read them (a pad's Start goes on again).
    padWhilePaused_ = std::make_unique<QTimer>();
    padWhilePaused_->start(kPadPollWhileWaiting);
  }
}

bool frmMain::doEvents(bool waitForEvents) {
  QCoreApplication::processEvents(waitForEvents
                                      ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                      : QEventLoop::AllEvents);
  if (!ended_) {
    gamepad_->poll(
        PadSink{[this](const PadKeyEvent& key) {
                  fromPad_ = true;
                  drmMain->raiseKey(key.keyCode, key.pressed);
                  fromPad_ = false;
                },
                [this](const PadTarget& target) { guarded([&] { padCommand(target); }); },
                [this](PadInput input) { settings_->padInput(input); }});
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
  // The strip grows in whole steps once the client area holds two design client areas
  // both ways; the canvas's left edge moves with it.
  if (const int zoom = stripZoom(client_->size()); zoom != stripZoom_) {
    stripZoom_ = zoom;
    layoutStrip();
  }
  // The canvas fills the client area from its left edge to the right and over the full
  // height; the canvas clamps a negative width (a client narrower than 104 pixels) to 0.
  drmMain->SetWidth(static_cast<float>(client_->width() - drmMain->Left()));
  drmMain->SetHeight(static_cast<float>(client_->height()));
}

void frmMain::padCommand(const PadTarget& target) {
  const QWidget* active = QApplication::activeWindow();
  const QWidget* helpWindow = help_->window();
  const bool helpActive = helpWindow != nullptr && active == helpWindow;
  if (target == PadTarget{PadCommand::Help} && (active == this || helpActive)) {
    toggleHelp();
  } else if (target == PadTarget{PadCommand::Ok} && helpActive) {
    closeHelp();
  } else if (const Action* action = std::get_if<Action>(&target);
             action != nullptr && drmMain->hasFocus()) {
    // As the keys act: only while the view has the keyboard focus.
    fromPad_ = true;
    programAction(*action);
    fromPad_ = false;
  }
}

void frmMain::toggleHelp() {
  if (help_->window() != nullptr && help_->window()->isVisible()) {
    closeHelp();
  } else {
    help_->show();
  }
}

void frmMain::closeHelp() {
  if (help_->window() == nullptr) {
    return;
  }
  help_->window()->hide();
  activateWindow();
  drmMain->setFocus();
}

void frmMain::Form_Unload() {
  ended_ = true;
  settings_->ending();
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
