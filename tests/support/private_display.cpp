// SPDX-License-Identifier: MIT
#include "tests/support/private_display.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

PrivateDisplay::PrivateDisplay(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const std::string delay = std::to_string(kAutoRepeatDelayMs);
  const std::string interval = std::to_string(kAutoRepeatIntervalMs);
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // The server goes with the test process, even when that one crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    // Xvfb's own messages would only clutter the test output.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, STDERR_FILENO);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", "96",
           "+extension", "GLX", "-ardelay", delay.c_str(), "-arinterval", interval.c_str(),
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') {
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    throw std::runtime_error("Xvfb did not start");
  }
  name_ = ":" + number;
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      text += buffer;
    }
    pclose(pipe);
  }
  while (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <chrono>
#include <cstring>
#include <sstream>
#include <xcb/xcb.h>

std::string waitForWindow(const std::string& namePattern, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string ids =
        output("xdotool search --onlyvisible --name '" + namePattern + "' 2>/dev/null");
    if (!ids.empty()) {
      return ids.substr(0, ids.find('\n'));
    }
    QThread::msleep(50);
  }
  return {};
}

QRect windowGeometry(const std::string& windowId) {
  std::istringstream shell(output("xdotool getwindowgeometry --shell " + windowId));
  int x = 0, y = 0, width = 0, height = 0;
  for (std::string line; std::getline(shell, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") x = value;
    if (key == "Y") y = value;
    if (key == "WIDTH") width = value;
    if (key == "HEIGHT") height = value;
  }
  return {x, y, width, height};
}

QColor screenPixel(QPoint point) {
  const QImage image =
      QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage();
  return image.pixelColor(0, 0);
}

namespace {
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return result;
}
}  // namespace

void requestClose(const std::string& windowId) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(std::stoul(windowId));
  message.type = atom(connection, "WM_PROTOCOLS");
  message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

/// A directory made with mode 0700 (mkdtemp), removed with what it holds when it goes.
class RuntimeDirectory {
 public:
  RuntimeDirectory() {
    std::string pattern = QDir::tempPath().toStdString() + "/tarvolo-test-runtime-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed for the runtime directory");
    }
    path_ = pattern;
  }
  ~RuntimeDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  RuntimeDirectory(const RuntimeDirectory&) = delete;
  RuntimeDirectory& operator=(const RuntimeDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

constexpr const char* kTestLocale = "C.UTF-8";

}  // namespace

const std::string& privateRuntimeDirectory() {
  static const RuntimeDirectory directory;
  return directory.path();
}

void setTestEnvironment() {
  setenv("XDG_RUNTIME_DIR", privateRuntimeDirectory().c_str(), 1);
  if (!inChildProcess()) {
    setenv("LC_ALL", kTestLocale, 1);
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  unsetenv("WAYLAND_DISPLAY");
}

QProcessEnvironment programEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!environment.contains(QStringLiteral("XDG_RUNTIME_DIR"))) {
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QString::fromStdString(privateRuntimeDirectory()));
  }
  if (!environment.contains(QStringLiteral("LC_ALL"))) {
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(kTestLocale));
  }
  environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
  return environment;
}

QByteArray withoutQtsRuntimeNotice(const QByteArray& errors) {
  QByteArray kept;
  for (const QByteArray& line : errors.split('\n')) {
    if (!line.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) {
      kept += line + '\n';
    }
  }
  kept.chop(1);  // the split's last piece has no newline after it
  return kept;
}

namespace {
constexpr const char* kChildVariable = "TARVOLO_TEST_CHILD";
}

bool inChildProcess() { return qEnvironmentVariableIsSet(kChildVariable); }

void runInChildProcess(const std::vector<std::pair<QString, QString>>& environment) {
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildVariable, "1");
  for (const auto& [name, value] : environment) {
    env.insert(name, value);
  }
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QString("--gtest_filter=%1.%2").arg(test.test_suite_name(), test.name())});
  const bool finished = child.waitForFinished(90000);
  const QByteArray output = child.readAll();
  ASSERT_TRUE(finished) << "the child process did not end:\n" << output.toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
