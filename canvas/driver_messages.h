// SPDX-License-Identifier: MIT
#pragma once
// What the OpenGL driver writes on standard error while it is being loaded: Mesa reports a
// driver it cannot load there ("failed to load driver: swrast") and then only offers no
// context, so the canvas keeps those lines for its own one-line report.

#include <string>

namespace canvas {

/// Takes what the process writes on standard error from construction until finish (or
/// destruction, which hands it on unchanged).
class DriverMessages {
 public:
  /// `doing` says what the driver is loaded for ("OpenGL: making a context of version 3.3
  /// core"), for a report that ends the process meanwhile.
  explicit DriverMessages(std::string doing = {});
  ~DriverMessages();
  DriverMessages(const DriverMessages&) = delete;
  DriverMessages& operator=(const DriverMessages&) = delete;

  /// Gives standard error back and returns what was written meanwhile, its lines joined by
  /// "; " (a line written again is left out). With `handOn`, the text is also written on standard
  /// error as it was written.
  std::string finish(bool handOn);

  /// For a report that ends the process while a capture is on (a fatal message from inside
  /// the driver's loading): gives standard error back at once, so that the report reaches
  /// it, and returns what the capture is for and what was captured, its lines joined by
  /// "; " ("OpenGL: ...; the driver reported: ..."; empty without a capture).
  /// Safe from any thread (not from a signal handler); only the first call takes it.
  static std::string takeBeforeTheEnd();

 private:
  int capture_ = -1;
  int saved_ = -1;
};

}  // namespace canvas
