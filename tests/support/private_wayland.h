// SPDX-License-Identifier: MIT
#pragma once
// A private Wayland compositor for tests: Weston's headless backend, with a runtime
// directory of its own, so that Wayland tests never touch the user's session.

#include <string>
#include <sys/types.h>

/// Starts `weston --backend=headless-backend.so` on a socket in a fresh private runtime
/// directory and stops it (and removes the directory) on destruction. Throws
/// std::runtime_error, with Weston's log, when it does not take connections on its socket.
class PrivateWaylandCompositor {
 public:
  PrivateWaylandCompositor();
  ~PrivateWaylandCompositor();
  PrivateWaylandCompositor(const PrivateWaylandCompositor&) = delete;
  PrivateWaylandCompositor& operator=(const PrivateWaylandCompositor&) = delete;

  /// The directory for XDG_RUNTIME_DIR, mode 0700, holding the socket.
  const std::string& runtimeDirectory() const { return runtimeDirectory_; }
  /// The socket's name within it, for WAYLAND_DISPLAY.
  const std::string& socket() const { return socket_; }
  /// What Weston printed so far.
  std::string log() const;
  /// Weston's process.
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string runtimeDirectory_;
  std::string socket_ = "wayland-tarvolo-test";
};
