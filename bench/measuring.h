// SPDX-License-Identifier: MIT
#pragma once
// What the runs of the tick benchmark share: clocks, measured segments of frames and their
// ranges, the real main window started for a measurement, sizes as text.

#include "ui/frm_main.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bench {

using tarvolo::frmMain;

/// Home presses before measuring: thrust 0.03, slow enough to stay over the runway.
inline constexpr int kHomePresses = 10;

/// The steady clock's time, nanoseconds.
double nowNs();

/// Processor time used so far, seconds, user and system: by the whole process
/// (RUSAGE_SELF) or by the calling thread (RUSAGE_THREAD).
double cpuSeconds(int who);

struct Segment {
  double wallSeconds = 0;
  double processCpuSeconds = 0;
  double mainCpuSeconds = 0;
  int frames = 0;
};

/// Runs `frame` `frames` times: the wall time and the processor time they took.
Segment measure(int frames, const std::function<void()>& frame);

/// The real main window, started with the message box replaced, its canvas `size` big,
/// placed at the screen's top left corner.
std::unique_ptr<frmMain> startProgram(QSize size, std::function<void()> startMessage, bool vsync,
                                      std::optional<int> samples = std::nullopt);

/// Resizes the main window so that its canvas is `size` (the window manager may take a
/// moment to do it).
void resizeCanvas(frmMain& form, QSize size);
/// One tick of the program; throws when it closed the window.
void tickOrThrow(frmMain& form);

/// Presses Home kHomePresses times on the program's canvas.
void pressHome(frmMain& form);

struct Range {
  double median, low, high;
};

/// The median, the smallest and the largest of `v` (not empty).
Range rangeOf(std::vector<double> v);

/// A size as the runs' arguments write it: "651x291".
QString sizeText(QSize size);
/// A size written as sizeText writes it; throws for other text.
QSize parseSize(const QString& text);

}  // namespace bench
