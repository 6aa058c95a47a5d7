// SPDX-License-Identifier: MIT
#include "ui/controls_dialog.h"

#include "input/key_codes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <string>
#include <utility>

namespace tarvolo {

namespace {

// Lets the player rebind keys and pad inputs and tune the sticks, working on the dialog's own
// copies of the settings, keys_ and pad_. Choosing a table row starts a wait, held in
// listeningRow_. A usable key then arrives through eventFilter, or a pad input through padInput;
// the binding is written, the widgets are refreshed, the wait ends and changed is emitted. Row
// numbers are turned back into targets through rowTargets, and a timer polls the stick source for
// the live views.
constexpr int kActionColumn = 0, kKeyColumn = 1, kPadColumn = 2;
/// The live view follows the stick at about 30 pictures a second.
constexpr int kLiveIntervalMs = 33;
constexpr const char* kStickNames[] = {"Left stick", "Right stick"};
// Indexed like the inverted flags of the pad settings, so the order is left x, left y, right x,
// right y.
constexpr const char* kAxisNames[] = {
    "Invert the left stick's x axis", "Invert the left stick's y axis",
    "Invert the right stick's x axis", "Invert the right stick's y axis"};

QString targetName(const PadTarget& target) {
  if (const Action* action = std::get_if<Action>(&target)) {
    return QString::fromUtf8(actionName(*action));
  }
  return QString::fromUtf8(padCommandName(std::get<PadCommand>(target)));
}

// A pad command can hold no key, and its cell says so; an action that merely has no key at the
// moment reads "none".
QString keysText(const KeyBindings& keys, const PadTarget& target) {
  const Action* action = std::get_if<Action>(&target);
  if (action == nullptr) {
    return QStringLiteral("(pad only)");
  }
  QStringList names;
  for (const Chord& chord : keysOf(keys, *action)) {
    names << QString::fromStdString(chordName(chord));
  }
  return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

QString padText(const PadBindings& pad, const PadTarget& target) {
  QStringList names;
  for (const PadInput input : inputsOf(pad, target)) {
    // The name is passed with its length, so it needs no terminating zero.
    names << QString::fromUtf8(padInputName(input).data(),
                               static_cast<qsizetype>(padInputName(input).size()));
  }
  return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
}

bool modifierOnly(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_AltGr || key == Qt::Key_Meta || key == Qt::Key_Super_L ||
         key == Qt::Key_Super_R;
}

}  // namespace

// Defines the table's row order: the actions first, then the pad commands. The row count, refresh,
// listen and both binding methods index this list, so it must come out the same on every call.
std::vector<PadTarget> ControlsDialog::rowTargets() {
  std::vector<PadTarget> targets(allActions().begin(), allActions().end());
  for (const PadCommand command : kPadCommands) {
    targets.emplace_back(command);
  }
  return targets;
}

ControlsDialog::ControlsDialog(KeyBindings keys, PadSettings pad, StickSource sticks,
                               QWidget* parent)
    : QDialog(parent), keys_(std::move(keys)), pad_(std::move(pad)), sticks_(std::move(sticks)) {
  setObjectName(QStringLiteral("frmControls"));
  setWindowTitle(QStringLiteral("Controls"));
  setAccessibleName(QStringLiteral("Controls"));

  auto* hint = new QLabel(
      QStringLiteral("Choose an action and press Enter (or double-click it), then press the "
                     "key or the pad input that should raise it. Escape cancels."),
      this);
  hint->setWordWrap(true);

  table_ = new QTableWidget(static_cast<int>(rowTargets().size()), 3, this);
  table_->setObjectName(QStringLiteral("bindings"));
  table_->setAccessibleName(QStringLiteral("Bindings"));
  table_->setAccessibleDescription(
      QStringLiteral("Each action with its keys and its pad inputs. Press Enter on an action "
                     "to bind a key or a pad input to it."));
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Action"), QStringLiteral("Key"), QStringLiteral("Pad")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);  // Tab leaves the table, as in every other control
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Key events go to the widget with the focus, so the filter sits on the table and listen gives
  // the table the focus before a wait.
  table_->installEventFilter(this);
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { listen(row); });

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setAccessibleName(QStringLiteral("Binding"));
  status_->setWordWrap(true);

  auto* sticksBox = new QGroupBox(QStringLiteral("Pad sticks"), this);
  auto* sticksLayout = new QGridLayout(sticksBox);
  for (std::size_t s = 0; s < 2; ++s) {
    const QString stick = QString::fromUtf8(kStickNames[s]);
    auto* label = new QLabel(stick + QStringLiteral(" dead zone:"), sticksBox);
    auto* slider = new QSlider(Qt::Horizontal, sticksBox);
    slider->setObjectName(s == 0 ? QStringLiteral("leftDeadZone")
                                 : QStringLiteral("rightDeadZone"));
    slider->setAccessibleName(stick + QStringLiteral(" dead zone"));
    slider->setAccessibleDescription(
        QStringLiteral("How far, in percent of its travel, the stick must move before a "
                       "direction counts as held"));
    // The slider works in whole percent while the settings hold fractions: a dead zone of 0.15 is
    // slider value 15. Rounding keeps a product such as 14.999 from being cut to 14.
    slider->setRange(static_cast<int>(std::lround(kMinDeadZone * 100)),
                     static_cast<int>(std::lround(kMaxDeadZone * 100)));
    label->setBuddy(slider);
    auto* view = new StickView(sticksBox);
    view->setObjectName(s == 0 ? QStringLiteral("leftStickView")
                               : QStringLiteral("rightStickView"));
    view->setAccessibleName(stick + QStringLiteral(" position"));
    connect(slider, &QSlider::valueChanged, this, [this, s](int percent) {
      const double zone = percent / 100.0;
      // Only a real difference is stored and reported, so changed is not emitted for a value the
      // settings already hold.
      if (pad_.deadZone[s] != zone) {
        pad_.deadZone[s] = zone;
        changedByPlayer();
      }
    });
    const int row = static_cast<int>(s);
    sticksLayout->addWidget(label, row, 0);
    sticksLayout->addWidget(slider, row, 1);
    sticksLayout->addWidget(view, row, 2);
    deadZones_[s] = slider;
    views_[s] = view;
  }
  for (std::size_t a = 0; a < inverted_.size(); ++a) {
    auto* box = new QCheckBox(QString::fromUtf8(kAxisNames[a]), sticksBox);
    box->setObjectName(QStringLiteral("invert%1").arg(a));
    box->setAccessibleName(QString::fromUtf8(kAxisNames[a]));
    connect(box, &QCheckBox::toggled, this, [this, a](bool on) {
      if (pad_.inverted[a] != on) {
        pad_.inverted[a] = on;
        changedByPlayer();
      }
    });
    // Two boxes to a row below the two stick rows, each spanning two columns: box 0 goes to row 2,
    // column 0, and box 3 to row 3, column 2.
    sticksLayout->addWidget(box, 2 + static_cast<int>(a / 2), static_cast<int>(a % 2) * 2, 1, 2);
    inverted_[a] = box;
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* defaults =
      buttons->addButton(QStringLiteral("&Defaults"), QDialogButtonBox::ResetRole);
  defaults->setObjectName(QStringLiteral("defaults"));
  defaults->setAccessibleName(QStringLiteral("Put the default controls back"));
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in another
  // control could then click this one and discard the bindings.
  defaults->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
  connect(defaults, &QPushButton::clicked, this, [this] {
    keys_ = defaultKeyBindings();
    pad_ = PadSettings{};
    // refresh blocks the signals of the sliders and boxes, so the whole reset goes out as the
    // single changed signal below.
    refresh();
    status_->setText(QStringLiteral("The default controls are back."));
    changedByPlayer();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hint);
  layout->addWidget(table_, 1);
  layout->addWidget(status_);
  layout->addWidget(sticksBox);
  layout->addWidget(buttons);

  liveTimer_ = new QTimer(this);
  liveTimer_->setInterval(kLiveIntervalMs);
  connect(liveTimer_, &QTimer::timeout, this, [this] {
    for (std::size_t s = 0; s < 2; ++s) {
      // Without a stick source the views show a centred stick. The dead zone is passed along on
      // each tick, so a moved slider shows in its view at the next one.
      const auto position = sticks_ ? sticks_(static_cast<Stick>(s)) : std::array<double, 2>{};
      views_[s]->setStick(position, pad_.deadZone[s]);
    }
  });
  liveTimer_->start();

  // The first refresh also creates the table's items, which do not exist until then.
  refresh();
  table_->setCurrentCell(0, kActionColumn);
  table_->setFocus();
  resize(560, 640);
}

// Takes over settings from the caller. It emits no changed signal, since that one reports only
// what the player did here, and it drops a wait in progress so that the next input is not bound.
void ControlsDialog::setBindings(const KeyBindings& keys, const PadSettings& pad) {
  keys_ = keys;
  pad_ = pad;
  listeningRow_.reset();
  refresh();
}

// Brings the table, sliders, boxes and dead zone squares in line with keys_ and pad_. It must
// follow each change to the bindings and emits no changed signal itself.
void ControlsDialog::refresh() {
  const std::vector<PadTarget> targets = rowTargets();
  for (int row = 0; row < static_cast<int>(targets.size()); ++row) {
    const PadTarget& target = targets[static_cast<std::size_t>(row)];
    const QString texts[] = {targetName(target), keysText(keys_, target),
                             padText(pad_.bindings, target)};
    for (int column = kActionColumn; column <= kPadColumn; ++column) {
      // Cells are created on the first pass and reused afterwards, so later calls replace only the
      // text and leave the selection alone.
      QTableWidgetItem* item = table_->item(row, column);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        table_->setItem(row, column, item);
      }
      item->setText(texts[column]);
    }
    // An assistive reader names the whole row on the action's cell.
    table_->item(row, kActionColumn)
        ->setData(Qt::AccessibleTextRole, texts[0] + QStringLiteral(": key ") + texts[1] +
                                              QStringLiteral("; pad ") + texts[2]);
  }
  for (std::size_t s = 0; s < 2; ++s) {
    // Without the blocker setValue would run the slider's handler, which writes whole percents
    // back: a stored 0.154 would show as 15, become 0.15 and be reported as the player's change.
    const QSignalBlocker quiet(deadZones_[s]);
    deadZones_[s]->setValue(static_cast<int>(std::lround(pad_.deadZone[s] * 100)));
    // Only the zone is new here; the view keeps its last position until the timer's next tick.
    views_[s]->setStick(views_[s]->position(), pad_.deadZone[s]);
  }
  for (std::size_t a = 0; a < inverted_.size(); ++a) {
    const QSignalBlocker quiet(inverted_[a]);
    inverted_[a]->setChecked(pad_.inverted[a]);
  }
}

// Starts the wait for the input to bind to this row. A second call during a wait moves it to the
// new row. The range check also covers the -1 that currentRow gives when no cell is current.
void ControlsDialog::listen(int row) {
  if (row < 0 || row >= table_->rowCount()) {
    return;
  }
  listeningRow_ = row;
  table_->selectRow(row);
  table_->setFocus();
  const PadTarget target = rowTargets()[static_cast<std::size_t>(row)];
  status_->setText(std::holds_alternative<Action>(target)
                       ? QStringLiteral("Press a key or a pad input for \u201c%1\u201d; "
                                        "Escape cancels.")
                             .arg(targetName(target))
                       : QStringLiteral("Press a pad input for \u201c%1\u201d; Escape cancels.")
                             .arg(targetName(target)));
}

// Ends the wait, whether something was bound or the player cancelled, and leaves the outcome in
// the status line.
void ControlsDialog::stopListening(const QString& said) {
  listeningRow_.reset();
  status_->setText(said);
}

void ControlsDialog::changedByPlayer() { emit changed(keys_, pad_); }

// Binds a key to the row's action and ends the wait. On a pad command it only explains itself and
// returns, so the wait goes on and a pad input can still follow.
void ControlsDialog::bindKeyTo(int row, Chord key) {
  const PadTarget target = rowTargets()[static_cast<std::size_t>(row)];
  const Action* action = std::get_if<Action>(&target);
  if (action == nullptr) {
    status_->setText(QStringLiteral("\u201c%1\u201d is the pad's own: press a pad input, or "
                                    "Escape.")
                         .arg(targetName(target)));
    return;
  }
  const QString keyName = QString::fromStdString(chordName(key));
  // The result names the action that held the key before, if there was one. The message is built
  // after this call, so keysText lists what that action has left, which may be "none".
  const auto other = bindKey(keys_, *action, key);
  refresh();
  // One arg call fills both places at once, so a percent sign in a key's name is not mistaken for
  // a place marker.
  QString said = QStringLiteral("%1 now raises \u201c%2\u201d.").arg(keyName, targetName(target));
  if (other) {
    said += QStringLiteral(" It was \u201c%1\u201d's, which now has %2.")
                .arg(targetName(*other), keysText(keys_, *other));
  }
  stopListening(said);
  changedByPlayer();
}

// Offers a pad input to the dialog. It returns false when no row is waiting, which leaves the
// input to the caller, and true once it has been bound. Unlike a key, a pad input suits every row,
// so there is no refusal here.
bool ControlsDialog::padInput(PadInput input) {
  if (!listeningRow_) {
    return false;
  }
  const int row = *listeningRow_;
  const PadTarget target = rowTargets()[static_cast<std::size_t>(row)];
  const auto other = bindPadInput(pad_.bindings, target, input);
  refresh();
  const std::string_view inputName = padInputName(input);
  QString said =
      QStringLiteral("%1 now raises \u201c%2\u201d.")
          .arg(QString::fromUtf8(inputName.data(), static_cast<qsizetype>(inputName.size())),
               targetName(target));
  if (other) {
    said += QStringLiteral(" It was \u201c%1\u201d's, which now has %2.")
                .arg(targetName(*other), padText(pad_.bindings, *other));
  }
  stopListening(said);
  changedByPlayer();
  return true;
}

// Handles the table's keys in two states. With no row waiting, Enter or Space starts a wait and
// other keys keep their usual effect in the table. During a wait every key press is consumed here,
// so none of them moves the selection or closes the dialog.
bool ControlsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != table_) {
    return QDialog::eventFilter(watched, event);
  }
  // Qt sends this event before it tries a shortcut; accepting it makes the key arrive as an
  // ordinary KeyPress, which is handled below.
  if (event->type() == QEvent::ShortcutOverride && listeningRow_) {
    event->accept();  // every key is the binding's while the dialog waits, shortcuts too
    return true;
  }
  if (event->type() != QEvent::KeyPress) {
    return QDialog::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (!listeningRow_) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Space) {
      listen(table_->currentRow());
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }
  // Tested before anything is bound, so plain or modified Escape always cancels and cannot itself
  // become a binding.
  if (key->key() == Qt::Key_Escape) {
    stopListening(QStringLiteral("Nothing changed."));
    return true;
  }
  // For Ctrl+K the press of Ctrl is swallowed here, and K then arrives with Ctrl among its
  // modifiers. Dropping repeats matters as well: an Enter held down after starting the wait would
  // otherwise bind itself at once.
  if (modifierOnly(key->key()) || key->isAutoRepeat()) {
    return true;  // the key that goes with the modifiers is still to come
  }
  const std::int16_t code = virtualKeyCode(key->key(), key->modifiers());
  // A code of 0 means the key has no code to bind. The wait stays open for another try.
  if (code == 0) {
    status_->setText(QStringLiteral("That key cannot be bound; press another, or Escape."));
    return true;
  }
  // The row is passed by value, as stopListening clears listeningRow_ before bindKeyTo returns.
  bindKeyTo(*listeningRow_, Chord{code, shiftState(key->modifiers())});
  return true;
}

StickView::StickView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(sizeHint());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The position holds x, then y. The timer calls this about 30 times a second, so an unchanged
// state returns early and costs neither a repaint nor a new accessible description.
void StickView::setStick(std::array<double, 2> position, double zone) {
  if (position == position_ && zone == zone_) {
    return;
  }
  position_ = position;
  zone_ = zone;
  setAccessibleDescription(QStringLiteral("x %1, y %2, dead zone %3 percent")
                               .arg(position[0], 0, 'f', 2)
                               .arg(position[1], 0, 'f', 2)
                               .arg(std::lround(zone * 100)));
  update();
}

void StickView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
  painter.fillRect(area, palette().base());
  painter.setPen(palette().text().color());
  painter.drawRect(area);
  // The dead zone: a direction counts once the stick leaves this square on its axis.
  const QPointF centre = area.center();
  // Full deflection lies this far from the centre, on both axes. With a half of 30, a zone of 0.2
  // gives a square 12 wide, and an x of 0.5 puts the dot 15 to the right. Positive y is drawn
  // downwards.
  const double half = area.width() / 2;
  painter.setPen(QPen(palette().mid().color(), 1, Qt::DashLine));
  painter.drawRect(QRectF(centre.x() - zone_ * half, centre.y() - zone_ * half, 2 * zone_ * half,
                          2 * zone_ * half));
  // Each axis is tested by itself, which is why the zone is a square and not a circle. A stick
  // exactly on the edge still counts as inside.
  const bool past = std::abs(position_[0]) > zone_ || std::abs(position_[1]) > zone_;
  painter.setPen(Qt::NoPen);
  painter.setBrush(past ? palette().highlight() : palette().text());
  const QPointF dot(centre.x() + position_[0] * half, centre.y() + position_[1] * half);
  painter.drawEllipse(dot, 4, 4);
}

}  // namespace tarvolo
