// SPDX-License-Identifier: MIT
#include "base/write_all.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace tarvolo {

namespace {

std::atomic<int> alarms{0};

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

  const bool all = writeAll(pipe.ends[1], sent);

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
    EXPECT_FALSE(writeAll(file, "a line\n"));
    std::signal(SIGPIPE, previous);
  }
}

}  // namespace

}  // namespace tarvolo
