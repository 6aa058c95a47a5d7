// SPDX-License-Identifier: MIT
#pragma once
// The canvas's requests to the X server about held keys.

#include <QAbstractNativeEventFilter>

#include <array>
#include <cstdint>
#include <optional>

namespace tarvolo {

/// How the X server repeats a held key.
struct X11KeyRepeat {
  bool enabled = false;  // keys repeat at all (XKB's RepeatKeys control)
  int delayMs = 0;       // from the press to the first repeat
  int intervalMs = 0;    // between repeats
};

/// Asks the X server, on Qt's connection, how it repeats held keys (XKB controls). None
/// where the window system is not X11 or XKB is missing. Throws Error when the server
/// answers the request with an error.
std::optional<X11KeyRepeat> askKeyRepeat();

/// Asks the X server, on Qt's own connection, to report a held key as repeated presses
/// without a release between them (XKB detectable auto-repeat, a per-client flag).
/// Returns whether the flag is on; false where the window system is not X11 or XKB lacks
/// the flag. Called on the xcb platform only. Throws Error when the server answers the
/// request with an error.
bool askDetectableAutoRepeat();

/// Asks the X server, on Qt's own connection, for an XInput 2 raw event at every key that
/// goes down, wherever the focus is; the server sends none when it repeats a held key.
/// Returns whether it agreed; false where the window system is not X11 or lacks XInput 2.2.
/// Throws Error when the server refuses the selection.
bool askRawKeyPresses();

/// The presses of keys that went down, as the X server reports them on Qt's connection (a
/// raw event, or a press another client sent as an event of its own), so that a press Qt
/// delivers can be told from the server's repeat of a held key, whether or not the last
/// release reached this program. Install it with installNativeEventFilter after
/// askRawKeyPresses.
class X11KeyPresses : public QAbstractNativeEventFilter {
 public:
  X11KeyPresses();
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  /// True once for each key that went down with X key code `keyCode` at server time
  /// `timeMs` (the time of the press Qt delivers); false for a repeat.
  bool takePress(std::uint32_t keyCode, std::uint32_t timeMs);

 private:
  struct Press {
    std::uint32_t keyCode = 0;  // 0: an empty place (X key codes start at 8)
    std::uint32_t timeMs = 0;
  };
  void remember(std::uint32_t keyCode, std::uint32_t timeMs);

  std::uint8_t xinputOpcode_ = 0;
  // The latest presses, oldest overwritten first: Qt delivers each press within the same
  // batch of events as its raw event, so a few dozen are ample.
  std::array<Press, 64> presses_{};
  std::size_t next_ = 0;
};

}  // namespace tarvolo
