// SPDX-License-Identifier: MIT
#include "base/write_all.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <future>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace tarvolo {

namespace {

std::atomic<int> alarms{0};

/// Long enough never to run out while a reader empties the pipe.
constexpr std::chrono::milliseconds kLongLimit{60000};

/// The two writers, each under its name: writeAll, and writeAllWithin with a long limit.
struct Writer {
  const char* name;
  bool (*write)(int file, std::string_view bytes);
};
const Writer kWriters[] = {
    {"writeAll", [](int file, std::string_view bytes) { return writeAll(file, bytes); }},
    {"writeAllWithin",
     [](int file, std::string_view bytes) { return writeAllWithin(file, bytes, kLongLimit); }},
};

void countAlarm(int) { alarms.fetch_add(1); }

/// A pipe whose two ends close with it.
struct Pipe {
  Pipe() {
    if (::pipe(ends) != 0) {
      ends[0] = ends[1] = -1;
    }
  }
  ~Pipe() {
    closeEnd(0);
    closeEnd(1);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void closeEnd(int which) {
    if (ends[which] >= 0) {
      ::close(ends[which]);
      ends[which] = -1;
    }
  }
  int ends[2];
};

// A slow reader keeps the pipe full, so that the write blocks again and again while a
// timer's signal (without SA_RESTART) breaks into it: write(2) then returns part of the
// buffer or fails with EINTR, and neither may lose a byte.
TEST(WriteAll, AllArrivesInOrderThroughPartialAndInterruptedWrites) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    Pipe pipe;
    ASSERT_GE(pipe.ends[0], 0);
    ASSERT_GE(::fcntl(pipe.ends[1], F_SETPIPE_SZ, 4096), 0);
    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) {
      sent[i] = static_cast<char>(i * 7 + i / 4096);
    }

    // Only this thread takes the timer's signal: the reader starts with it blocked.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    sigset_t before;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &alarm, &before), 0);
    std::string received;
    std::thread reader([&] {
      char buffer[1024];
      for (;;) {
        const ssize_t got = ::read(pipe.ends[0], buffer, sizeof buffer);
        if (got <= 0) {
          return;
        }
        received.append(buffer, static_cast<std::size_t>(got));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    });
    struct sigaction action{};
    action.sa_handler = countAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the signal interrupts the write
    struct sigaction previous{};
    ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
    alarms = 0;
    const itimerval every{{0, 500}, {0, 500}};
    ::setitimer(ITIMER_REAL, &every, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    const bool all = writer.write(pipe.ends[1], sent);

    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous, nullptr);
    pipe.closeEnd(1);
    reader.join();
    EXPECT_TRUE(all);
    EXPECT_GT(alarms.load(), 0) << "no signal broke into the write";
    ASSERT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent) << "the bytes arrived changed or out of order";
  }
}

TEST(WriteAll, AFileThatTakesNoMoreIsAFailure) {
  struct Row {
    const char* name;
    bool closedPipe;  // else a descriptor that is not open
  };
  for (const Row row : {Row{"a pipe whose reader closed", true}, Row{"no open file", false}}) {
    SCOPED_TRACE(row.name);
    Pipe pipe;
    ASSERT_GE(pipe.ends[0], 0);
    int file = -1;
    if (row.closedPipe) {
      pipe.closeEnd(0);
      file = pipe.ends[1];
    }
    // A closed pipe fails with EPIPE instead of ending the test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (const Writer& writer : kWriters) {
      SCOPED_TRACE(writer.name);
      EXPECT_FALSE(writer.write(file, "a line\n"));
    }
    std::signal(SIGPIPE, previous);
  }
}

// A pipe that nobody reads and that is full: a write would wait for good. The bounded one
// gives up after its limit (at once for a limit already past), as seen from another thread
// with a deadline of its own.
TEST(WriteAll, AFullPipeNobodyReadsFailsOnceTheLimitHasPassed) {
  for (const std::chrono::milliseconds limit :
       {std::chrono::milliseconds(200), std::chrono::milliseconds(0),
        std::chrono::milliseconds(-5)}) {
    SCOPED_TRACE(limit.count());
    Pipe pipe;
    ASSERT_GE(pipe.ends[0], 0);
    ASSERT_EQ(::fcntl(pipe.ends[1], F_SETFL, O_NONBLOCK), 0);
    const std::string block(4096, 'x');
    while (::write(pipe.ends[1], block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(::fcntl(pipe.ends[1], F_SETFL, 0), 0);  // blocking again, as standard error is
    std::promise<bool> done;
    std::future<bool> result = done.get_future();
    const auto start = std::chrono::steady_clock::now();
    std::thread writer(
        [&] { done.set_value(writeAllWithin(pipe.ends[1], "tarvolo: a line\n", limit)); });
    const bool ended = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended) {
      pipe.closeEnd(0);  // lets the write fail, so that the thread can be joined
    }
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    writer.join();
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(ended) << "the write into the full pipe did not give up";
    EXPECT_FALSE(result.get());
    EXPECT_GE(std::chrono::steady_clock::now() - start, limit) << "it gave up before its limit";
  }
}

// Room for less than the line, and nobody reads: what fits goes, then the write gives up
// (a write of the whole line at once would wait for the rest for good).
TEST(WriteAll, RoomForPartOfALineNobodyReadsFailsOnceTheLimitHasPassed) {
  Pipe pipe;
  ASSERT_GE(pipe.ends[0], 0);
  ASSERT_EQ(::fcntl(pipe.ends[1], F_SETFL, O_NONBLOCK), 0);
  const std::string block(PIPE_BUF, 'x');
  while (::write(pipe.ends[1], block.data(), block.size()) > 0) {
  }
  char page[PIPE_BUF];
  ASSERT_EQ(::read(pipe.ends[0], page, sizeof page), static_cast<ssize_t>(sizeof page));
  ASSERT_EQ(::fcntl(pipe.ends[1], F_SETFL, 0), 0);
  constexpr std::chrono::milliseconds kLimit{200};
  std::promise<bool> done;
  std::future<bool> result = done.get_future();
  std::thread writer([&] {
    done.set_value(writeAllWithin(pipe.ends[1], std::string(3 * PIPE_BUF, 'y'), kLimit));
  });
  const bool ended = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!ended) {
    pipe.closeEnd(0);
  }
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  writer.join();
  std::signal(SIGPIPE, previous);
  ASSERT_TRUE(ended) << "the write waited for room that never came";
  EXPECT_FALSE(result.get());
}

// Room that comes while the limit runs: the line goes whole.
TEST(WriteAll, ALineWaitsForRoomWithinTheLimit) {
  Pipe pipe;
  ASSERT_GE(pipe.ends[0], 0);
  ASSERT_EQ(::fcntl(pipe.ends[1], F_SETFL, O_NONBLOCK), 0);
  std::size_t filled = 0;
  const std::string block(4096, 'x');
  for (ssize_t put; (put = ::write(pipe.ends[1], block.data(), block.size())) > 0;) {
    filled += static_cast<std::size_t>(put);
  }
  ASSERT_EQ(::fcntl(pipe.ends[1], F_SETFL, 0), 0);
  const std::string line(3 * PIPE_BUF + 17, 'y');
  std::string received;
  std::thread reader([&] {
    char buffer[1024];
    while (received.size() < filled + line.size()) {
      const ssize_t got = ::read(pipe.ends[0], buffer, sizeof buffer);
      if (got <= 0) {
        return;
      }
      received.append(buffer, static_cast<std::size_t>(got));
    }
  });
  EXPECT_TRUE(writeAllWithin(pipe.ends[1], line, kLongLimit));
  reader.join();
  EXPECT_EQ(received.substr(filled), line);
}

}  // namespace

}  // namespace tarvolo
