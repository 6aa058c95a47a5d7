// SPDX-License-Identifier: MIT
#include "tests/support/private_wayland.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs a Weston process for as long as its owner object lives. The constructor makes a temporary
// directory, forks a child that becomes Weston, and polls the socket until a connection succeeds.
// Weston's output goes to a file in that directory, which is read back for error text. The
// destructor ends the child before deleting the directory.
constexpr std::chrono::seconds kStartWait{20};

/// True once something listens on the Unix socket at `path`: the socket file appears when
/// Weston binds it, a moment before it listens, and a client connecting in between is
/// refused.
bool acceptsConnections(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // On Linux sun_path holds 108 bytes: a 107-character path fits and keeps the zero from the
  // initialiser as its terminator, while 108 is refused.
  if (path.size() >= sizeof address.sun_path) {
    return false;
  }
  path.copy(address.sun_path, path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

}  // namespace

PrivateWaylandCompositor::PrivateWaylandCompositor() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tarvolo-wayland-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real directory name.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("weston: no private runtime directory could be made");
  }
  runtimeDirectory_ = pattern;
  const std::string logPath = runtimeDirectory_ + "/weston.log";
  const std::string socketOption = "--socket=" + socket_;
  pid_ = fork();
  if (pid_ < 0) {
    throw std::runtime_error("weston: fork failed");
  }
  if (pid_ == 0) {
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    // Set after the fork, so the caller's own environment stays as it was.
    setenv("XDG_RUNTIME_DIR", runtimeDirectory_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    // No idle timeout: the headless output stays on for the whole test.
    execlp("weston", "weston", "--backend=headless-backend.so", socketOption.c_str(),
           "--idle-time=0", "--no-config", static_cast<char*>(nullptr));
    // Reached only if execlp fails; the parent's waitpid then notices the exit without waiting out
    // kStartWait.
    _exit(127);
  }
  const std::string socketPath = runtimeDirectory_ + "/" + socket_;
  const auto deadline = std::chrono::steady_clock::now() + kStartWait;
  while (!acceptsConnections(socketPath)) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
      // The destructor does not run when a constructor throws, so cleanup happens here, with the
      // log read before its directory goes.
      const std::string text = log();
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      std::filesystem::remove_all(runtimeDirectory_);
      throw std::runtime_error("weston did not open its socket; its log:\n" + text);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

PrivateWaylandCompositor::~PrivateWaylandCompositor() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(runtimeDirectory_, ignored);
}

// Rereads the file on each call; an unopenable file gives an empty string.
std::string PrivateWaylandCompositor::log() const {
  std::ifstream in(runtimeDirectory_ + "/weston.log");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
