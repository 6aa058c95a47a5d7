// SPDX-License-Identifier: MIT
#pragma once
// frmMain: the main window. It lays out the canvas, the readouts and the radar, runs the
// start-up and the endless tick loop, and wires key events, resize, help and close to the
// plain logic of the flight model, the controls, the scenery and the instruments.

#include "base/program_options.h"
#include "canvas/rm_canvas.h"
#include "flight/aircraft_state.h"
#include "flight/flight_record.h"
#include "flight/flight_recorder.h"
#include "flight/flight_session.h"
#include "flight/flight_step.h"
#include "flight/readout_list.h"
#include "flight/scenery.h"
#include "input/bindings.h"

#include <QFont>
#include <QMainWindow>

#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QTimer;
class QLabel;

namespace sound {
class EngineSound;
}

namespace tarvolo {

class AttitudeIndicator;
class FlightMessage;
class FullScreenKey;
class Gamepad;
class PictureBox;
class PlayerSettings;
class RepaintPacer;
namespace help {
class HelpCommand;
}

class frmMain : public QMainWindow {
  Q_OBJECT

 public:
  /// What the main window needs from outside; tests replace the parts that wait for a
  /// person or end the process.
  struct Options {
    canvas::CanvasOptions canvas{};
    /// Shows the modal start-up message and waits until it is dismissed.
    std::function<void()> showStartMessage;
    /// Ends the process with this status, at once.
    std::function<void(int)> endProgram;
    /// The clock that paces the repaints of the readouts and the radar (at most one a
    /// display refresh interval); tests drive their own.
    std::function<std::chrono::steady_clock::time_point()> clock;
    /// The command line's options, whole.
    ProgramOptions program;
    /// The settings file, read as the window is made and written when the player changes a
    /// setting; none (tests, --no-settings): the defaults, nothing read or written.
    std::optional<std::string> settingsPath;
    /// Says the one line about a settings file that could not be read or written; standard
    /// error's "tarvolo: " line when not given.
    std::function<void(const std::string&)> sayOneLine;
    /// Hears every event the flight receives, and its end (--record, the last flight);
    /// none: nothing is recorded.
    FlightLog* flightLog = nullptr;
    /// The recording --replay flies in place of the player (read from
    /// program.replayFile); none: the player flies.
    const Recording* replay = nullptr;
  };

  /// The main window with the real start-up message and the real end of the process.
  frmMain();
  explicit frmMain(Options options);
  ~frmMain() override;

  /// The whole life of the program: start-up, then the tick loop. Returns only when the
  /// program was ended by a replaced `endProgram`; throws on any failure.
  void Form_Load();

  /// The start-up: message box, canvas, window, sky, clipping distance, airfield and the
  /// camera at the runway start. False when the window was closed during it.
  bool startUp();
  /// One tick of the loop: the events dispatched, the flight stepped, the view rendered and
  /// the readouts shown. Paused, the view is rendered once, and again only when it was
  /// exposed or resized; each later tick waits for the next event. False when the window
  /// was closed in its event dispatch.
  bool tick();

  /// The flight's state; after startUp has started the canvas.
  AircraftState& state() { return flight_->state(); }
  /// The flight's step; after startUp has started the canvas.
  FlightStep& flight() { return *flight_; }
  /// Between the player and the step: the recording, or the replay; after startUp has
  /// started the canvas.
  const FlightSession& session() const { return *session_; }
  const Scenery& scenery() const { return scenery_; }
  canvas::RMCanvas& canvasControl() { return *drmMain; }
  QWidget& clientArea() { return *client_; }
  help::HelpCommand& help() { return *help_; }
  /// The kept settings and the controls dialog.
  PlayerSettings& playerSettings() { return *settings_; }
  /// The engine sound: its mute, and whether an output plays it.
  sound::EngineSound& engineSound() { return *sound_; }

  /// The text shown by the start-up message box.
  static const char* const kStartMessage;
  /// The caption before the first tick replaces it with the frame rate.
  static const char* const kDesignCaption;

 protected:
  void closeEvent(QCloseEvent* event) override;
  /// Keeps the window within windowSizeLimit, resizing it back when another client made
  /// it larger.
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Dispatches the pending window events; rethrows a failure a handler recorded there.
  /// False when the window was closed.
  bool doEvents(bool waitForEvents = false);
  /// Hands an event to the flight; none before the flight exists (the canvas is hidden and
  /// has no keys before start-up starts it).
  void flightEvent(const FlightEvent& event);
  /// A program key's press (the canvas's KeyPressed): acts once a press.
  void programKey(std::int16_t keyCode, std::int16_t shift);
  /// Pauses the flight or goes on.
  void togglePause();
  /// Whether the view stands still: paused, or a replay ended.
  bool standsStill() const;
  /// A replay ended: says how, in the caption and on standard output, once.
  void showReplayEnd();
  /// Runs an event handler inside Qt's event dispatch; keeps its failure for doEvents to
  /// rethrow, so that no exception crosses the dispatch. Every handler runs through it; once
  /// one has failed, the rest of the dispatch's handlers are skipped.
  void guarded(const std::function<void()>& handler);
  /// Rethrows the failure a handler kept, if one did.
  void rethrowPendingFailure();
  void Form_Resize();
  void Form_Unload();
  /// One of the program's own actions (mute, full screen, pause, restart, quit).
  void programAction(Action action);
  /// A pad's command or one of the program's actions raised by a pad button.
  void padCommand(const PadTarget& target);
  /// Opens the help window, or closes it when it is open, as OK does.
  void toggleHelp();
  /// Closes the help window as its OK does, the flight's view then taking the keys again.
  void closeHelp();
  /// Places the strip's readouts, radar and attitude indicator, and the canvas's left
  /// edge, at stripZoom_ times the design's size, the readouts' font with them.
  void layoutStrip();
  /// Writes what a tick hands back into the caption, the readouts, the radar and the
  /// attitude indicator.
  void showReadings(const StepReadings& readings);
  /// Sets the text of the readout named `name` (one of kReadouts).
  void setReadout(std::string_view name, const std::string& text);

  Options options_;
  std::unique_ptr<FlightStep> flight_;
  std::unique_ptr<FlightSession> session_;
  // The flight began (the aircraft placed at the start): its end is recorded.
  bool flying_ = false;
  bool replayEndShown_ = false;
  Scenery scenery_;
  std::string decimalSeparator_;
  QSize designSize_;  // the window with the design's client area, pixels
  int stripZoom_ = 1;
  QFont readoutFont_;  // the readouts' font at the design size
  std::exception_ptr pendingFailure_;
  bool ended_ = false;

  QWidget* client_ = nullptr;
  canvas::RMCanvas* drmMain = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  PictureBox* picPos = nullptr;
  QLabel* Label4 = nullptr;
  /// Every readout, in the order of kReadouts (Label2, Label3 and Label4 among them).
  std::array<QLabel*, kReadouts.size()> readouts_{};
  AttitudeIndicator* picAttitude = nullptr;
  QAction* mnuHelp = nullptr;
  QAction* mnuControls = nullptr;
  FlightMessage* message_ = nullptr;  // over the view: paused, the touchdown
  std::unique_ptr<help::HelpCommand> help_;
  std::unique_ptr<Gamepad> gamepad_;
  // The player's keys (input/bindings.h), as the settings hold them.
  KeyBindings keys_;
  PlayerSettings* settings_ = nullptr;
  FullScreenKey* fullScreen_ = nullptr;
  // True while the canvas raises a pad's key event, which carries its design key code.
  bool fromPad_ = false;
  // The window was put back where the settings kept it, not centred.
  bool placed_ = false;
  // After the gamepad: both start SDL, and the sound stops first.
  std::unique_ptr<sound::EngineSound> sound_;
  RepaintPacer* pacer_ = nullptr;
  // While paused: whether the view is still to be drawn (once a pause, and again when it
  // was exposed or resized), and what tells it.
  bool drawWhilePaused_ = false;
  std::unique_ptr<QObject> pausedRedraw_;
  std::unique_ptr<QTimer> padWhilePaused_;
};

}  // namespace tarvolo
