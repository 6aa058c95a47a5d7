// SPDX-License-Identifier: MIT
#pragma once
// The controls dialog: every action of the key table (and the pad's own commands) with its
// keys and its pad inputs. The player picks an action and presses a key or a pad input to
// bind it; a key or input another action held is swapped, and the dialog says so. The pad's
// dead zone per stick, with a live view of the stick, and its inverted axes. Usable with the
// keyboard alone; every control carries an accessible name.

#include "input/bindings.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QSlider;
class QTableWidget;
class QTimer;

namespace tarvolo {

class StickView;

class ControlsDialog : public QDialog {
  Q_OBJECT

 public:
  /// Where a stick stands now (Gamepad::stickPosition), for the live view.
  using StickSource = std::function<std::array<double, 2>(Stick)>;

  ControlsDialog(KeyBindings keys, PadSettings pad, StickSource sticks, QWidget* parent = nullptr);

  const KeyBindings& keys() const { return keys_; }
  const PadSettings& pad() const { return pad_; }
  /// Shows the bindings as they are now, leaving any wait for a key.
  void setBindings(const KeyBindings& keys, const PadSettings& pad);

  /// True while the dialog waits for a key or pad input for the chosen action.
  bool listening() const { return listeningRow_.has_value(); }
  /// Starts waiting for a key or pad input for the table's row `row`.
  void listen(int row);
  /// A pad input came on: it binds the chosen action when the dialog waits for one. True
  /// when it was taken.
  bool padInput(PadInput input);

  /// The rows of the table: the actions in the key table's order, then the pad's commands.
  static std::vector<PadTarget> rowTargets();

 signals:
  /// The player changed a binding, a dead zone or an inverted axis.
  void changed(const KeyBindings& keys, const PadSettings& pad);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void bindKeyTo(int row, Chord key);
  void stopListening(const QString& said);
  void changedByPlayer();

  KeyBindings keys_;
  PadSettings pad_;
  StickSource sticks_;
  std::optional<int> listeningRow_;
  QTableWidget* table_ = nullptr;
  QLabel* status_ = nullptr;
  std::array<QSlider*, 2> deadZones_{};
  std::array<StickView*, 2> views_{};
  std::array<QCheckBox*, 4> inverted_{};
  QTimer* liveTimer_ = nullptr;
};

/// A stick's live position inside a square, with its dead zone drawn round the centre.
class StickView : public QWidget {
  Q_OBJECT

 public:
  explicit StickView(QWidget* parent = nullptr);
  /// The stick at `x`, `y` (-1 to 1), the dead zone `zone` (fraction of the travel).
  void setStick(std::array<double, 2> position, double zone);
  std::array<double, 2> position() const { return position_; }
  QSize sizeHint() const override { return {72, 72}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<double, 2> position_{};
  double zone_ = 0.5;
};

}  // namespace tarvolo
