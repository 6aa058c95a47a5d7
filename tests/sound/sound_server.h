// SPDX-License-Identifier: MIT
#pragma once
// A private PulseAudio sound server for a test: one null sink, "tarvolo_test", 48 kHz mono
// float (so what a client plays comes back from its monitor sample for sample), listening on
// <runtime dir>/pulse/native, where clients given that XDG_RUNTIME_DIR look for it as on a
// desktop. Runs as root (-n: no default modules, no system configuration). Also what tests
// read back: the streams playing and a recorder on the sink's monitor.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace soundtest {

inline constexpr int kRateHz = 48000;

/// Why a test that needs its own server cannot run here, or empty when it can: PulseAudio
/// is not installed where PipeWire's PulseAudio service is (scripts/deps.sh).
inline std::string missingServer() {
  return QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
             ? "pulseaudio is not installed (scripts/deps.sh leaves it out beside pipewire-pulse)"
             : "";
}
inline constexpr const char* kSink = "tarvolo_test";

class SoundServer {
 public:
  /// Makes the runtime directory and starts the server in it.
  SoundServer() {
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(runtime_.path()).mkpath(QStringLiteral("pulse"));
    QDir(home_.path()).mkpath(QStringLiteral("pulse-state"));
    start();
  }
  ~SoundServer() { stop(); }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  /// Starts the server (again); true once it answers.
  bool start() {
    QProcessEnvironment environment = clientEnvironment();
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), home_.path() + "/pulse-state");
    server_.setProcessEnvironment(environment);
    server_.setProcessChannelMode(QProcess::MergedChannels);  // kept, shown on a failure
    server_.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"),
         QStringLiteral("-L"),
         QStringLiteral("module-null-sink sink_name=%1 rate=48000 channels=1 "
                        "format=float32le")
             .arg(QString::fromLatin1(kSink)),
         QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket())});
    if (!server_.waitForStarted()) {
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (pactl({QStringLiteral("info")}).find(kSink) != std::string::npos) {
        return true;
      }
      if (server_.state() == QProcess::NotRunning) {
        return false;
      }
      QThread::msleep(20);
    }
    return false;
  }

  /// Stops the server at once (SIGKILL), as a crash does.
  void stop() {
    if (server_.state() != QProcess::NotRunning) {
      server_.kill();
      server_.waitForFinished();
    }
    QFile::remove(socket());
  }

  bool running() const { return server_.state() == QProcess::Running; }
  /// What the server printed.
  std::string log() { return server_.readAll().toStdString(); }

  /// The environment in which a client finds this server and no other.
  QProcessEnvironment clientEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.remove(QStringLiteral("PULSE_SERVER"));
    return environment;
  }
  QString runtimeDirectory() const { return runtime_.path(); }

  /// pactl's output for `arguments`, run against this server.
  std::string pactl(const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(clientEnvironment());
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput().toStdString();
  }

  /// The text pactl gives of the streams playing (`pactl list sink-inputs`).
  std::string streams() const {
    return pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
  }

  /// Waits up to `seconds` until a stream with `property` (e.g. `application.name =
  /// "Tarvolo"`) plays, or while `present` is false until none does.
  bool waitForStream(const std::string& property, bool present = true, double seconds = 20) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if ((streams().find(property) != std::string::npos) == present) {
        return true;
      }
      QThread::msleep(50);
    }
    return false;
  }

 private:
  QString socket() const { return runtime_.path() + "/pulse/native"; }

  QTemporaryDir runtime_;
  QTemporaryDir home_;
  QProcess server_;
};

/// parec on the test sink's monitor: everything played into the sink, 48 kHz mono float.
class Recorder {
 public:
  explicit Recorder(const SoundServer& server) {
    parec_.setProcessEnvironment(server.clientEnvironment());
    parec_.start(QStringLiteral("parec"),
                 {QStringLiteral("--device=%1.monitor").arg(QString::fromLatin1(kSink)),
                  QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                  QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                  QStringLiteral("--latency-msec=10")});
    started_ = parec_.waitForStarted();
  }
  ~Recorder() {
    parec_.kill();
    parec_.waitForFinished();
  }
  bool started() const { return started_; }

  /// Drops what was recorded so far.
  void skip() {
    while (parec_.waitForReadyRead(0)) {
      take();
    }
    take();
    pending_.clear();
  }
  /// The next `seconds` of sound (after what was taken or skipped before); fewer samples
  /// when the recording stalls for 10 s.
  std::vector<float> next(double seconds) {
    const std::size_t wanted = static_cast<std::size_t>(seconds * kRateHz);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pending_.size() < wanted && std::chrono::steady_clock::now() < deadline) {
      parec_.waitForReadyRead(100);
      take();
    }
    const std::size_t n = std::min(wanted, pending_.size());
    std::vector<float> out(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
  }

 private:
  void take() {
    bytes_ += parec_.readAllStandardOutput().toStdString();
    const std::size_t whole = bytes_.size() / sizeof(float);
    if (whole == 0) {
      return;
    }
    const std::size_t at = pending_.size();
    pending_.resize(at + whole);
    std::memcpy(pending_.data() + at, bytes_.data(), whole * sizeof(float));
    bytes_.erase(0, whole * sizeof(float));
  }

  QProcess parec_;
  bool started_ = false;
  std::string bytes_;
  std::vector<float> pending_;
};

}  // namespace soundtest
