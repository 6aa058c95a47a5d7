// SPDX-License-Identifier: MIT
#include "process/last_flight.h"

#include "base/error.h"

#include "tests/support/temporary_folder.h"

#include "tests/support/scoped_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvolo {

namespace {

/// A folder of the test's own, removed with what it holds.
class Folder : public TemporaryFolder {
 public:
  Folder() : TemporaryFolder("state") {}
};

using Variable = ScopedEnvironment;

TEST(LastFlightFolder, IsInTheStateHomeAndTheUsersAlone) {
  const Folder folder;
  const Variable state("XDG_STATE_HOME", folder.path().c_str());
  EXPECT_EQ(lastFlightFolder(), folder / "tarvolo");
  struct stat status{};
  ASSERT_EQ(stat((folder / "tarvolo").c_str(), &status), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: all for the owner,
  // none for others.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  // Made once, found again.
  EXPECT_EQ(lastFlightFolder(), folder / "tarvolo");
}

TEST(LastFlightFolder, IsUnderHomeWithoutAnAbsoluteStateHome) {
  const Folder folder;
  const Variable home("HOME", folder.path().c_str());
  // The cast gives the braced list one element type; a bare nullptr beside string literals would
  // not compile.
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/state"}) {
    SCOPED_TRACE(value == nullptr ? "unset" : value);
    const Variable state("XDG_STATE_HOME", value);
    EXPECT_EQ(lastFlightFolder(), folder / ".local/state/tarvolo");
  }
}

// Two failures: first no variable names a place, then the state home is a regular file, in which
// no folder can be made.
TEST(LastFlightFolder, WithoutAPlaceIsAnError) {
  const Variable state("XDG_STATE_HOME", nullptr);
  const Variable home("HOME", nullptr);
  EXPECT_THROW(lastFlightFolder(), Error);
  const Folder folder;
  std::ofstream(folder / "file") << "";
  const Variable inAFile("XDG_STATE_HOME", (folder / "file").c_str());
  EXPECT_THAT([] { lastFlightFolder(); },
              ::testing::ThrowsMessage<Error>(::testing::HasSubstr("cannot make the folder")));
}

/// The id of a process that has ended.
pid_t endedProcess() {
  const pid_t child = fork();
  if (child == 0) {
    // Unlike exit, _exit skips the exit handlers and stream buffers copied from the test program,
    // so nothing is written twice.
    _exit(0);
  }
  // Until it is waited for, an ended child keeps its process id and would still seem to be there.
  waitpid(child, nullptr, 0);
  return child;
}

// For process 4711 this is the last flight's name followed by ".4711.part".
std::string partName(pid_t pid) {
  return std::string(kLastFlightName) + "." + std::to_string(pid) + ".part";
}

// Only the first of the three files may be taken: the second belongs to this running process, and
// the third has no number where the process id should be.
TEST(CutOffFlight, APartFileOfAProgramThatIsGoneIsKept) {
  const Folder folder;
  const pid_t gone = endedProcess();
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // keepCutOffFlight looks.
  std::ofstream(folder / partName(gone)) << "killed";
  std::ofstream(folder / partName(getpid())) << "running";
  std::ofstream(folder / "last-flight.tvf.x.part") << "no process";
  keepCutOffFlight(folder.path());
  EXPECT_FALSE(std::filesystem::exists(folder / partName(gone)));
  std::ifstream kept(folder / kCutOffFlightName);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "killed");
  EXPECT_TRUE(std::filesystem::exists(folder / partName(getpid())));
  EXPECT_TRUE(std::filesystem::exists(folder / "last-flight.tvf.x.part"));
}

TEST(CutOffFlight, TheNewestOfSeveralWinsAndTheRestGo) {
  const Folder folder;
  const pid_t older = endedProcess();
  const pid_t newer = endedProcess();
  std::ofstream(folder / partName(older)) << "older";
  std::ofstream(folder / partName(newer)) << "newer";
  // Both files were written moments apart, so one is set back an hour to make their order certain.
  const auto now = std::filesystem::last_write_time(folder / partName(newer));
  std::filesystem::last_write_time(folder / partName(older), now - std::chrono::hours(1));
  keepCutOffFlight(folder.path());
  std::ifstream kept(folder / kCutOffFlightName);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "newer");
  EXPECT_FALSE(std::filesystem::exists(folder / partName(older)));
  EXPECT_FALSE(std::filesystem::exists(folder / partName(newer)));
}

}  // namespace

}  // namespace tarvolo
