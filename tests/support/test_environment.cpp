// SPDX-License-Identifier: MIT
#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

/// A directory made with mode 0700 (mkdtemp), removed with what it holds when it goes.
class RuntimeDirectory {
 public:
  explicit RuntimeDirectory(const char* kind) {
    // mkdtemp writes the real name over the six X's in place, so the pattern has to be a writable
    // string of this constructor's own; afterwards it holds the path to keep.
    std::string pattern = QDir::tempPath().toStdString() + "/tarvolo-test-" + kind + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error(std::string("mkdtemp failed for the ") + kind + " directory");
    }
    path_ = pattern;
  }
  ~RuntimeDirectory() {
    // With an error code, a file that cannot be removed does not make the destructor throw.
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
constexpr const char* kChildVariable = "TARVOLO_TEST_CHILD";

}  // namespace

const std::string& privateRuntimeDirectory() {
  // Made by the first call and kept to the normal end of the process, so each later call gives the
  // same path. _exit skips this destructor, which is why failIfTeardownHangs removes the directory
  // itself, from its own copy of the path.
  static const RuntimeDirectory directory("runtime");
  return directory.path();
}

const std::string& privateConfigDirectory() {
  static const RuntimeDirectory directory("config");
  return directory.path();
}

const std::string& privateStateHome() {
  static const RuntimeDirectory directory("state");
  return directory.path();
}

void setTestEnvironment() {
  setenv("XDG_RUNTIME_DIR", privateRuntimeDirectory().c_str(), 1);
  setenv("XDG_CONFIG_HOME", privateConfigDirectory().c_str(), 1);
  setenv("XDG_STATE_HOME", privateStateHome().c_str(), 1);
  // A child keeps the locale it was started with: the one given to runInChildProcess, or else the
  // one inherited from its parent.
  if (!inChildProcess()) {
    setenv("LC_ALL", kTestLocale, 1);
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  unsetenv("WAYLAND_DISPLAY");
}

QProcessEnvironment programEnvironment() {
  // Read at each call, so a variable that a test has just changed, say with ScopedEnvironment,
  // reaches the program too.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!environment.contains(QStringLiteral("XDG_RUNTIME_DIR"))) {
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QString::fromStdString(privateRuntimeDirectory()));
  }
  if (!environment.contains(QStringLiteral("LC_ALL"))) {
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(kTestLocale));
  }
  environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
  // Never the user's settings, whatever started the tests.
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                     QString::fromStdString(privateConfigDirectory()));
  // Whatever this process was given: the program's flights never replace the user's.
  environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(privateStateHome()));
  return environment;
}

QByteArray withoutQtsRuntimeNotice(const QByteArray& errors) {
  QByteArray kept;
  // "a\n<notice>\nb\n" splits into "a", the notice, "b" and an empty piece. The kept pieces give
  // "a\nb\n\n", and the chop below makes that "a\nb\n".
  for (const QByteArray& line : errors.split('\n')) {
    if (!line.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) {
      kept += line + '\n';
    }
  }
  kept.chop(1);  // the split's last piece has no newline after it
  return kept;
}

bool inChildProcess() { return qEnvironmentVariableIsSet(kChildVariable); }

void runInChildProcess(const std::vector<std::pair<QString, QString>>& environment) {
  // There is a current test only while one runs, so this must be called from within a test.
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Without this mark the test, run again in the child, would find inChildProcess false and start
  // a child of its own.
  env.insert(kChildVariable, "1");
  for (const auto& [name, value] : environment) {
    env.insert(name, value);
  }
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QString("--gtest_filter=%1.%2").arg(test.test_suite_name(), test.name())});
  // False also when the child could not start. The assertion below then returns, and the
  // destructor of QProcess kills a child that still runs.
  const bool finished = child.waitForFinished(90000);
  const QByteArray output = child.readAll();
  ASSERT_TRUE(finished) << "the child process did not end:\n" << output.toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // Exit code 0 is not enough: a run whose filter matched nothing, or whose test was skipped, also
  // ends with 0 but reports no passed test.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
