// SPDX-License-Identifier: MIT
#include "sound/engine_sound.h"

#include <SDL2/SDL.h>
#include <alsa/asoundlib.h>

#include <cstdlib>
#include <thread>

namespace sound {

namespace {

/// Samples a buffer: about 11 ms at 48 kHz, so a change is heard within a few buffers.
constexpr Uint16 kBufferSamples = 512;
/// How often the worker looks whether the open output still plays.
constexpr std::chrono::milliseconds kWatchInterval{250};
/// Buffers of silence played after the fade-out before the output may be cut off: the
/// sound server's own buffer then holds silence too.
constexpr int kSilentBuffersBeforeCut = 3;

/// ALSA's library prints its complaints (no card, no such device) on standard error; the
/// program has nothing to say about a missing sound card.
void quietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
               const char* /*format*/, ...) {}

}  // namespace

EngineSound::EngineSound(bool muted) : muted_(muted) {
  snd_lib_error_set_handler(quietAlsa);
  // Hints are read when the output opens; set here, before the worker runs.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tarvolo");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Engine");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "game");
  // The sound settings show the program's icon beside its stream. SDL 2 has no hint for it;
  // PulseAudio's client library (also PipeWire's PulseAudio server) reads it from here.
  // Not replaced when the user set it.
  setenv("PULSE_PROP_application.icon_name", TARVOLO_APP_ID, 0);
}

void EngineSound::start() {
  if (worker_ != nullptr) {
    return;
  }
  // An SDL thread, so that SDL frees what it keeps for the thread (its error text) when it
  // ends.
  worker_ = SDL_CreateThread(
      [](void* self) {
        static_cast<EngineSound*>(self)->keepOpen();
        return 0;
      },
      "tarvolo-sound", this);
}

EngineSound::~EngineSound() {
  fadeOut();
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  SDL_WaitThread(worker_, nullptr);
}

void EngineSound::fadeOut(std::chrono::milliseconds most) {
  ending_.store(true, std::memory_order_relaxed);
  const auto deadline = std::chrono::steady_clock::now() + most;
  while (playing() && silentBuffers_.load(std::memory_order_relaxed) < kSilentBuffersBeforeCut &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void EngineSound::callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<EngineSound*>(self)->fill(
      std::span(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)));
}

void EngineSound::fill(std::span<float> out) {
  const SynthTarget target{thrust_.load(std::memory_order_relaxed),
                           seen_.load(std::memory_order_relaxed) && !muted() &&
                               !ending_.load(std::memory_order_relaxed)};
  const bool wasSilent = synth_.silent();
  synth_.render(out, target);
  if (wasSilent && synth_.silent() && !target.audible) {
    silentBuffers_.fetch_add(1, std::memory_order_relaxed);
  } else {
    silentBuffers_.store(0, std::memory_order_relaxed);
  }
}

void EngineSound::keepOpen() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    if (device_ == 0) {
      open();
    } else if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
      // The output went away (its sound server stopped): start again from the driver, so
      // that whichever output there is next is found.
      close();
      open();
    }
    lock.lock();
    wake_.wait_for(lock, device_ != 0 ? kWatchInterval : kRetryInterval,
                   [this] { return stopping_; });
  }
  lock.unlock();
  close();
}

bool EngineSound::open() {
  if (!audioStarted_) {
    audioStarted_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audioStarted_) {
      return false;
    }
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRateHz;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBufferSamples;
  wanted.callback = callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // SDL converts to whatever the output takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    close();
    return false;
  }
  // A new output starts from silence and fades in.
  synth_ = EngineSynth(kSampleRateHz);
  silentBuffers_.store(0, std::memory_order_relaxed);
  SDL_PauseAudioDevice(device_, 0);
  playing_.store(true, std::memory_order_relaxed);
  return true;
}

void EngineSound::close() {
  playing_.store(false, std::memory_order_relaxed);
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (audioStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
  }
}

}  // namespace sound
