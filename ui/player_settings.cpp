// SPDX-License-Identifier: MIT
#include "ui/player_settings.h"

#include "input/gamepad.h"
#include "ui/controls_dialog.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <utility>
#include <vector>

namespace tarvolo {

namespace {

// Turns changes to the window, the mute and the controls into new settings for the store. Each
// change copies the current settings, alters its own fields and hands the whole back, so the other
// fields survive. Moves and resizes are noted at once in normalPlace_ but stored only after the
// window has rested for this interval. A place still waiting at the end is stored by ending, which
// therefore has to run before destruction.
constexpr int kPlaceRestMs = 500;

DesktopRect desktopRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

PlayerSettings::PlayerSettings(QMainWindow& window, std::unique_ptr<SettingsStore> store,
                               Gamepad& gamepad,
                               std::function<void(const KeyBindings&)> keysChanged)
    : QObject(&window),
      window_(window),
      store_(std::move(store)),
      gamepad_(gamepad),
      keysChanged_(std::move(keysChanged)) {
  gamepad_.setSettings(settings().pad);
  // Starting from the kept place means that a window put back exactly there starts no timer.
  normalPlace_ = settings().window;
  placeLater_ = new QTimer(this);
  placeLater_->setSingleShot(true);
  placeLater_->setInterval(kPlaceRestMs);
  connect(placeLater_, &QTimer::timeout, this, [this] { change(withWindow()); });
  window_.installEventFilter(this);
}

// The dialog is given no parent, so it is deleted here; the QPointer is null if it was never made
// or is already gone.
PlayerSettings::~PlayerSettings() { delete controls_; }

bool PlayerSettings::placeWindow() {
  const auto& kept = settings().window;
  if (!kept) {
    return false;
  }
  std::vector<DesktopRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.push_back(desktopRect(screen->availableGeometry()));
  }
  if (const auto place = placeOnScreens(*kept, screens)) {
    window_.setGeometry(place->x, place->y, place->width, place->height);
    return true;
  }
  return false;
}

void PlayerSettings::restoreWindowState() {
  Qt::WindowStates state = window_.windowState();
  // The two flags are added, not exclusive: a window kept as both gets both, so maximised is not
  // lost under full screen.
  if (settings().maximized) {
    state |= Qt::WindowMaximized;
  }
  if (settings().fullScreen) {
    state |= Qt::WindowFullScreen;
  }
  if (state != window_.windowState()) {
    window_.setWindowState(state);
  }
}

void PlayerSettings::muteChanged(bool muted) {
  Settings next = settings();
  next.mute = muted;
  change(next);
}

void PlayerSettings::showControls() {
  if (controls_ == nullptr) {
    controls_ = new ControlsDialog(settings().keys, settings().pad,
                                   [this](Stick stick) { return gamepad_.stickPosition(stick); });
    connect(controls_, &ControlsDialog::changed, this,
            [this](const KeyBindings& keys, const PadSettings& pad) {
              Settings next = settings();
              next.keys = keys;
              next.pad = pad;
              gamepad_.setSettings(pad);
              if (keysChanged_) {
                keysChanged_(keys);
              }
              change(next);
            });
  } else {
    controls_->setBindings(settings().keys, settings().pad);
  }
  controls_->show();
  controls_->raise();
  controls_->activateWindow();
}

ControlsDialog* PlayerSettings::controls() const { return controls_; }

bool PlayerSettings::padInput(PadInput input) {
  // False when the dialog is missing or hidden, which leaves the input to the caller.
  return controls_ != nullptr && controls_->isVisible() && controls_->padInput(input);
}

void PlayerSettings::ending() {
  if (placeLater_->isActive()) {
    placeLater_->stop();
    change(withWindow());
  }
}

Settings PlayerSettings::withWindow() const {
  Settings next = settings();
  next.window = normalPlace_;
  return next;
}

void PlayerSettings::change(const Settings& next) { store_->change(next); }

bool PlayerSettings::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) {
    return false;
  }
  const QEvent::Type type = event->type();
  // Only a visible window in its normal state counts; otherwise a maximised 1920 x 1080 would
  // replace the 800 x 600 the window returns to.
  if ((type == QEvent::Move || type == QEvent::Resize) && window_.isVisible() &&
      (window_.windowState() &
       (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) == 0) {
    const DesktopRect place = desktopRect(window_.geometry());
    if (place != normalPlace_) {
      normalPlace_ = place;
      // Starting a running timer restarts it: moves at 0, 200 and 400 ms are stored once, at 900
      // ms.
      placeLater_->start();
    }
  }
  if (type == QEvent::WindowStateChange) {
    Settings next = settings();
    next.fullScreen = window_.isFullScreen();
    next.maximized = window_.isMaximized();
    change(next);
  }
  return false;
}

}  // namespace tarvolo
