// SPDX-License-Identifier: MIT
#pragma once
// Another X client may destroy a top-level window of ours outright (XDestroyWindow, as
// `xdotool windowclose` does) instead of asking it to close, or unmap it. Qt does not report
// either; the watches here do, so that the program can end as a close would end it, or show
// the window again.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace canvas {

/// Calls `destroyed` inside the event dispatch once `window`'s native X window has been
/// destroyed by someone other than Qt. Never calls it on other window systems. The watch
/// lasts as long as `window`.
void watchNativeDestruction(QWidget& window, std::function<void()> destroyed);

/// While Qt shows `window`, maps its native X window again whenever someone other than Qt
/// unmaps it (XUnmapWindow, as `xdotool windowunmap` does; a window manager's minimise too),
/// so that a window nothing else can bring back is shown again. Nothing on other window
/// systems. The watch lasts as long as `window`.
void keepNativeWindowMapped(QWidget& window);

/// Watches a native X window of ours inside a top-level (the view's), which another client
/// may destroy outright: no close request reaches such a window and Qt does not notice.
/// Nothing on other window systems. The watch lasts as long as its parent.
class ForeignDestructionWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  /// `destroyed` is called inside the event dispatch once the watched window's native
  /// window has been destroyed by someone other than Qt.
  ForeignDestructionWatch(QObject& parent, std::function<void()> destroyed);
  ~ForeignDestructionWatch() override;
  ForeignDestructionWatch(const ForeignDestructionWatch&) = delete;
  ForeignDestructionWatch& operator=(const ForeignDestructionWatch&) = delete;

  /// Watches `window` from now on, instead of the window watched before.
  void watch(QWindow& window);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QPointer<QWindow> window_;
  std::function<void()> destroyed_;
  bool installed_ = false;
};

}  // namespace canvas
