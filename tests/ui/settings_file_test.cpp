// SPDX-License-Identifier: MIT
#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvolo {

namespace {

namespace fs = std::filesystem;

/// A directory of this test's own (never the user's configuration), removed when it goes.
class TempDir {
 public:
  // mkdtemp puts the chosen name over the X's in the buffer it is given, so the pattern has to be
  // a writable string and path_ is taken from it only after the call.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tarvolo-settings-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      // Throwing here means the destructor does not run, so nothing is removed for a directory
      // that was not made.
      throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    // Open to the user without root's rights whom some tests become.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  // Some tests take rights away from what they made, and a directory without write permission
  // cannot be emptied by a plain user. The owner's rights are therefore given back before the
  // removal. The error_code argument keeps a failure of these calls from throwing out of a
  // destructor.
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    // A directory is visited before the walk goes down into it, so it has its rights back by the
    // time its entries are read.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same directory a second time, perhaps while the other object still
  // used it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  // Forms the path and creates nothing: the tarvolo directory within it exists only once write(),
  // the test or saveSettings() has made it.
  std::string file(const char* name = "tarvolo/tarvolo.conf") const {
    return (path_ / name).string();
  }

 private:
  fs::path path_;
};

// Makes the missing parent directories first. The stream is a temporary, so it is flushed and
// closed at the end of its statement and the text is in the file for whatever reads it next.
void write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the bytes as they stand, blanks and line ends included. A file that cannot be opened
// gives an empty string, so compare the result with a text that is not empty.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

/// Runs `check` in a child process as a user without root's right to read and write any
/// file (nobody), when this process is root; else in this process's own rights. True when
/// the check held.
bool withoutRootsRights(const std::function<bool()>& check) {
  // The child gives up its rights for good, while the test process keeps its own for the clean-up.
  // The child works on a copy of the memory: what `check` changes in captured variables is lost,
  // and a failed EXPECT in it would not reach the parent. That is why checks answer with a bool.
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: once the user is no longer root, the process may not change its group
    // any more.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(2);
    }
    // _exit runs no destructors or exit handlers, so the child neither removes the parent's
    // TempDir nor writes out test output buffered before the fork.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and counts as a failed check, as does status 2
  // from above.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Builds an equal value at each call, so a test can call it again for the expected settings. It
// touches sound, window, keys and pad, and gives the two sticks different dead zones so that a
// mix-up of them would show.
Settings changed() {
  Settings s;
  s.mute = true;
  s.window = DesktopRect{40, 50, 900, 420};
  bindKey(s.keys, Action::Quit, {27, 0});
  s.pad.deadZone = {0.2, 0.8};
  return s;
}

TEST(SettingsFile, WrittenAndReadBackMakingItsDirectory) {
  const TempDir dir;
  const std::string path = dir.file("a/b/tarvolo/tarvolo.conf");
  // The test makes none of a/b/tarvolo itself, so success (nullopt) needs saveSettings to create
  // all three levels.
  ASSERT_EQ(saveSettings(path, changed()), std::nullopt);
  const LoadedSettings loaded = loadSettings(path);
  EXPECT_EQ(loaded.problem, std::nullopt);
  EXPECT_TRUE(loaded.settings == changed());
  // Written whole in one step: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), {}), 1);
  EXPECT_EQ(read(path), settingsText(changed()));
}

TEST(SettingsFile, AMissingFileIsTheDefaultsSilently) {
  const TempDir dir;
  const LoadedSettings loaded = loadSettings(dir.file());
  // No file is the normal state of a first run and so no problem, unlike a file that is there but
  // unreadable.
  EXPECT_EQ(loaded.problem, std::nullopt);
  EXPECT_TRUE(loaded.settings == Settings{});
  EXPECT_FALSE(fs::exists(dir.file())) << "reading wrote something";
}

/// A file that cannot be read at all: the defaults, and the line that says why.
struct Unreadable {
  // Also the name of the test case, so it must be unique and of letters and digits only, as
  // GoogleTest demands.
  const char* name;
  // Puts the unreadable thing at `path`; the test has already made the parent directory.
  std::function<void(const std::string& path)> make;
  const char* said;
};
// GoogleTest finds this by its name and prints the row's name instead of the raw bytes of the
// struct.
void PrintTo(const Unreadable& u, std::ostream* out) { *out << u.name; }

class SettingsFileUnreadable : public ::testing::TestWithParam<Unreadable> {};

TEST_P(SettingsFileUnreadable, GivesTheDefaultsAndOneLine) {
  const TempDir dir;
  const std::string path = dir.file();
  fs::create_directories(fs::path(path).parent_path());
  GetParam().make(path);
  const auto start = std::chrono::steady_clock::now();
  const LoadedSettings loaded = loadSettings(path);
  // Refused without reading it all: far less than reading 100 MB takes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(loaded.problem.has_value());
  EXPECT_NE(loaded.problem->find(GetParam().said), std::string::npos) << *loaded.problem;
  // Found at position 0: the line has to begin with the path, so that the user knows which file is
  // meant.
  EXPECT_EQ(loaded.problem->find("settings file " + path + ": "), 0u) << *loaded.problem;
  EXPECT_EQ(loaded.problem->find('\n'), std::string::npos);
  EXPECT_TRUE(loaded.settings == Settings{});
}

/// A sparse file of `bytes`, settings at its start.
void sparse(const std::string& path, std::uintmax_t bytes) {
  // The start is valid and would turn mute on, so a loader that read the first part of an
  // oversized file would fail the comparison with the defaults. resize_file fills the rest with
  // zero bytes, on most file systems without using disk space for them.
  write(path, "[sound]\nmute = true\n");
  fs::resize_file(path, bytes);
}

// The kind and size of the file must be checked before reading. Opening a pipe that has no writer
// waits unless it is opened non-blocking, and /dev/zero has no end. The cap is 1048576 bytes, so
// the row with one byte more expects 1048577 in its message. The last row opens and reads well,
// and fails only on its value.
const Unreadable kUnreadable[] = {
    {"ADirectory", [](const std::string& p) { fs::create_directory(p); }, "is a directory"},
    {"APipe", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "is no regular file"},
    {"ADevice", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
     "is no regular file"},
    {"HundredMegabytes", [](const std::string& p) { sparse(p, 100u << 20); }, "is larger than"},
    {"OneByteOverTheCap", [](const std::string& p) { sparse(p, kMaxSettingsBytes + 1); },
     "is larger than 1048576 bytes (1048577)"},
    {"ALoopOfLinks",
     [](const std::string& p) {
       // A link may point to a name that does not exist yet, so either can come first. With both
       // made, following them never arrives at a file and the open fails.
       fs::create_symlink(p + ".2", p);
       fs::create_symlink(p, p + ".2");
     },
     "cannot be opened"},
    {"Corrupt", [](const std::string& p) { write(p, "[sound]\nmute = perhaps\n"); },
     "neither true nor false"},
};
INSTANTIATE_TEST_SUITE_P(, SettingsFileUnreadable, ::testing::ValuesIn(kUnreadable),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(SettingsFile, AFileAtTheCapIsRead) {
  const TempDir dir;
  std::string text = "[sound]\nmute = true\n";
  // The settings take 20 bytes, so 1048556 line ends bring the file to exactly 1048576. Empty
  // lines are no problem to the parser, so the size alone is under test.
  text += std::string(kMaxSettingsBytes - text.size(), '\n');
  write(dir.file(), text);
  const LoadedSettings loaded = loadSettings(dir.file());
  EXPECT_EQ(loaded.problem, std::nullopt);
  EXPECT_TRUE(loaded.settings.mute);
}

TEST(SettingsFile, AFileWithoutReadPermissionGivesTheDefaultsAndOneLine) {
  const TempDir dir;
  write(dir.file(), "[sound]\nmute = true\n");
  fs::permissions(dir.file(), fs::perms::none);
  // Root can open a file whatever its mode, so the check would fail if it ran with root's rights.
  EXPECT_TRUE(withoutRootsRights([&] {
    const LoadedSettings loaded = loadSettings(dir.file());
    return !loaded.settings.mute && loaded.problem &&
           loaded.problem->find("cannot be opened (Permission denied)") != std::string::npos;
  }));
}

TEST(SettingsFile, AReadOnlyDirectoryIsReadAndAFailedWriteKeepsTheOldFile) {
  const TempDir dir;
  const std::string path = dir.file();
  write(path, "[sound]\nmute = true\n");
  // Without write permission on the directory no new file can be made in it, which also rules out
  // a temporary file to be renamed over the old one.
  fs::permissions(fs::path(path).parent_path(),
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(withoutRootsRights([&] {
    const LoadedSettings loaded = loadSettings(path);
    if (!loaded.settings.mute || loaded.problem) {
      return false;
    }
    // The load above must succeed first: lack of write permission may not spoil reading. Then the
    // save has to fail with a message that begins with the path.
    const auto failed = saveSettings(path, changed());
    return failed && failed->find("cannot write " + path) == 0;
  }));
  // What the child did to files is visible here, unlike its changes to memory, so this shows that
  // the failed save left the old text whole.
  EXPECT_EQ(read(path), "[sound]\nmute = true\n");
}

TEST(SettingsStore, ACorruptFileIsNotOverwrittenUntilTheFirstChange) {
  const TempDir dir;
  const std::string path = dir.file();
  // One good setting and one bad one, so the store starts with a mixture: mute from the file, the
  // default keys for quit.
  const std::string corrupt = "[sound]\nmute = true\n[keys]\nquit = Hyper+Q\n";
  write(path, corrupt);
  std::vector<std::string> said;
  SettingsStore store(path, [&](const std::string& line) { said.push_back(line); });
  // The line is there before any other call, so the constructor itself loads the file and reports.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("'Hyper+Q' names nothing"), std::string::npos) << said[0];
  EXPECT_TRUE(store.settings().mute);  // what could be read stands
  store.change(store.settings());      // no change: nothing written
  EXPECT_EQ(read(path), corrupt);
  Settings next = store.settings();
  next.fullScreen = true;
  store.change(next);
  // A real change writes the full settings, and the line with Hyper+Q is gone from the file. A
  // write that succeeds says nothing, so the count below stays at 1.
  EXPECT_EQ(read(path), settingsText(next));
  EXPECT_EQ(said.size(), 1u);
}

TEST(SettingsStore, WithoutAPathNothingIsReadOrWritten) {
  const TempDir dir;
  const std::string path = dir.file();
  // A file lies ready at the usual place below the directory, so the checks show that its mute is
  // not taken up and that the change does not reach it.
  write(path, "[sound]\nmute = true\n");
  SettingsStore store(std::nullopt, [](const std::string&) { FAIL() << "said something"; });
  EXPECT_TRUE(store.settings() == Settings{});
  store.change(changed());
  EXPECT_TRUE(store.settings() == changed());
  EXPECT_EQ(read(path), "[sound]\nmute = true\n");
}

TEST(SettingsStore, AFailedWriteIsSaidOnceAndTheRunKeepsTheSettings) {
  const TempDir dir;
  fs::create_directories(dir.file("tarvolo/tarvolo.conf"));  // a directory in its place
  const std::string path = dir.file();
  // `said` and the store live inside the check because the child's memory is lost when it ends;
  // only the final bool comes back.
  EXPECT_TRUE(withoutRootsRights([&] {
    std::vector<std::string> said;
    SettingsStore store(path, [&](const std::string& line) { said.push_back(line); });
    Settings next = store.settings();
    next.mute = true;
    store.change(next);
    next.fullScreen = true;
    store.change(next);
    // Three things go wrong but two lines are expected: one from the load, one from the first
    // failed write, and none from the second. The store must still hold both changes.
    return said.size() == 2 && said[0].find("is a directory") != std::string::npos &&
           said[1].find("cannot write") == 0 &&
           said[1].find("kept for this run only") != std::string::npos && store.settings() == next;
  }));
}

}  // namespace

}  // namespace tarvolo
