// SPDX-License-Identifier: MIT
#include "bench/start_up_run.h"

#include "bench/measuring.h"
#include "canvas/rm_canvas.h"

#include <QMessageBox>
#include <QString>
#include <QTest>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

/// The peak resident memory of this process so far, MB (VmHWM).
double peakResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) {
      // The line reads like "VmHWM:   204800 kB". Dropping the six characters of the label leaves
      // a number that stod reads up to the unit: 204800 / 1024 = 200 MB.
      return std::stod(line.substr(6)) / 1024;
    }
  }
  throw std::runtime_error("no VmHWM in /proc/self/status");
}

/// Where the resident memory lies now, MB by kind of mapping (from /proc/self/smaps), as
/// key=value pairs: the Mesa and LLVM libraries, Qt's, the other libraries, font files,
/// shared memory (the X server's images), and anonymous memory and the heap (the driver's
/// buffers and compiled shaders, Qt's and ours).
std::string residentByKind() {
  std::ifstream smaps("/proc/self/smaps");
  std::map<std::string, double> kb;
  std::string kind = "anonymous";
  for (std::string line; std::getline(smaps, line);) {
    // A mapping's header starts with a hexadecimal address range. Attribute lines such as
    // "Anonymous:" can start with a hexadecimal digit as well, so a dash must also come before the
    // first blank.
    const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                        line.find('-') < line.find(' ');
    if (header) {
      std::size_t at = 0;
      // Steps over address range, permissions, offset, device and inode to the path, which may
      // itself contain blanks. Anonymous mappings have none.
      for (int field = 0; field < 5 && at != std::string::npos; ++field) {
        at = line.find_first_not_of(' ', line.find(' ', at));
      }
      const std::string path = at == std::string::npos ? "" : line.substr(at);
      auto has = [&](const char* part) { return path.find(part) != std::string::npos; };
      // Names in brackets, such as [heap] and [stack], are no files.
      if (path.empty() || path[0] == '[') {
        kind = "anonymous";
      } else if (has("LLVM") || has("dri") || has("gallium") || has("libGL") || has("glapi") ||
                 has("mesa")) {
        kind = "mesa";
      } else if (has("Qt6") || has("qt6")) {
        kind = "qt";
      } else if (has("/fonts/") || has("fontconfig")) {
        kind = "fonts";
      } else if (has("/dev/shm") || has("SYSV") || has("memfd")) {
        kind = "shared";
      } else if (has(".so")) {
        kind = "libraries";
      } else {
        kind = "program";
      }
    } else if (line.rfind("Rss:", 0) == 0) {
      // Belongs to the last header read, whose kind is still set.
      kb[kind] += std::stod(line.substr(4));
    }
  }
  std::string pairs;
  for (const auto& [name, value] : kb) {
    // The leading blank lets the result follow the other figures of the START line directly.
    pairs += " " + name + "=" + std::to_string(value / 1024);
  }
  return pairs;
}

}  // namespace

void startUpRun(QSize size, double launchNs) {
  double boxShownNs = 0;
  double returnNs = 0;
  // The callback writes the two times into locals declared before the form, so they outlive it.
  auto form = std::make_unique<frmMain>([&] {
    frmMain::Options options;
    options.showStartMessage = [&] {
      QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tarvolo"),
                      QString::fromUtf8(frmMain::kStartMessage), QMessageBox::Ok);
      box.setTextFormat(Qt::PlainText);
      box.show();
      if (!QTest::qWaitForWindowExposed(&box)) {
        throw std::runtime_error("the message box was not shown");
      }
      boxShownNs = nowNs();
      // This wait falls between the two time stamps, so the reading time counts in neither figure.
      QTest::qWait(static_cast<int>(kReadingTime.count()));
      QTest::keyClick(&box, Qt::Key_Return);
      if (!QTest::qWaitFor([&] { return !box.isVisible(); })) {
        throw std::runtime_error("Return did not close the message box");
      }
      returnNs = nowNs();
    };
    options.endProgram = [](int status) { std::exit(status); };
    return options;
  }());
  if (!form->startUp()) {
    throw std::runtime_error("the main window closed during start-up");
  }
  // Ticks render once the window system has shown the window.
  while (form->canvasControl().framesRendered() == 0) {
    if (!form->tick() || nowNs() - returnNs > 10e9) {
      throw std::runtime_error("no frame within 10 s of Return");
    }
  }
  // Taken before the resize and the flight, so that neither adds to the first frame's time.
  const double firstFrameNs = nowNs();
  resizeCanvas(*form, size);
  pressHome(*form);
  for (int i = 0; i < kFlightTicks; ++i) {
    tickOrThrow(*form);
  }
  // report looks for the tag START and these keys. The factor 1e-6 turns nanoseconds into
  // milliseconds.
  std::printf("START box=%.1f first=%.1f peak=%.1f%s\n", (boxShownNs - launchNs) * 1e-6,
              (firstFrameNs - returnNs) * 1e-6, peakResidentMb(), residentByKind().c_str());
  std::fflush(stdout);
}

}  // namespace bench
