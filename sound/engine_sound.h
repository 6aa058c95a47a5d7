// SPDX-License-Identifier: MIT
#pragma once
// The engine sound on the desktop's sound output, through SDL 2's audio: PulseAudio or
// PipeWire where one runs, ALSA otherwise. The flight hands it the thrust, the mute and
// whether the window can be seen with plain atomic stores; SDL's audio thread reads them and
// renders the drone (sound/engine_synth.h). A worker thread opens the output, and opens it
// again when it went away (the sound server stopped) and comes back; without any output the
// program stays silent and prints nothing.

#include "sound/engine_synth.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

struct SDL_Thread;

namespace sound {

/// How often the worker tries again to open an output while there is none.
inline constexpr std::chrono::milliseconds kRetryInterval{2000};
/// Samples a second of the stream.
inline constexpr int kSampleRateHz = 48000;

class EngineSound {
 public:
  /// The sound, not yet looking for an output; `muted` starts muted.
  explicit EngineSound(bool muted);
  /// Fades out (at most a few tens of milliseconds), closes the output and stops the worker.
  ~EngineSound();
  EngineSound(const EngineSound&) = delete;
  EngineSound& operator=(const EngineSound&) = delete;

  /// Starts looking for an output, on a worker thread; silent until setSeen(true). Once.
  void start();

  /// The aircraft's thrust, scene units per tick (0 when unset). Never blocks.
  void setThrust(double thrust) { thrust_.store(thrust, std::memory_order_relaxed); }
  /// Whether the window can be seen: unseen, the sound fades out. Never blocks.
  void setSeen(bool seen) { seen_.store(seen, std::memory_order_relaxed); }
  /// The last setSeen: false while the drone is silenced or fading out.
  bool seen() const { return seen_.load(std::memory_order_relaxed); }
  /// Mutes or unmutes. Never blocks.
  void toggleMute() { muted_.store(!muted(), std::memory_order_relaxed); }
  bool muted() const { return muted_.load(std::memory_order_relaxed); }

  /// Fades the sound out for good and waits, at most `most`, until the silence has been
  /// played: the end of the program then makes no click.
  void fadeOut(std::chrono::milliseconds most = std::chrono::milliseconds(150));

  /// True while an output is open and playing.
  bool playing() const { return playing_.load(std::memory_order_relaxed); }

 private:
  static void callback(void* self, std::uint8_t* stream, int bytes);
  void fill(std::span<float> out);
  void keepOpen();
  bool open();
  void close();

  EngineSynth synth_{kSampleRateHz};
  std::atomic<double> thrust_{0};
  std::atomic<bool> muted_;
  std::atomic<bool> seen_{false};
  std::atomic<bool> ending_{false};
  /// Buffers of silence handed to the output since the fade-out ended.
  std::atomic<int> silentBuffers_{0};
  std::atomic<bool> playing_{false};
  std::uint32_t device_ = 0;   // the worker's only
  bool audioStarted_ = false;  // the worker's only

  std::mutex mutex_;  // the worker's wait; the flight never takes it
  std::condition_variable wake_;
  bool stopping_ = false;
  SDL_Thread* worker_ = nullptr;

  static_assert(std::atomic<double>::is_always_lock_free);
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace sound
