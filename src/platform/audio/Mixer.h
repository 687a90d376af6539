#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt {

// Mono 44.1 kHz float samples of one sound.
struct SoundBuffer {
  std::string name;
  std::vector<float> samples;
  static constexpr int RATE = 44100;
};

// Mixes a fixed number of voices in float. play/stopAll come from the game thread; mix from the
// audio device's thread (SDL callback) or not at all (headless, where plays are only recorded).
class Mixer {
 public:
  static constexpr int VOICES = 16;
  static Mixer& instance();

  // Loads every <dir>/*.wav as a sound named after the file. False with a reason on failure (the
  // first file that could not be read is named; every readable one is still loaded).
  bool loadDirectory(const std::string& dir, std::string* error = nullptr);
  void addSound(SoundBuffer buf);
  bool hasSound(const std::string& name) const;
  const SoundBuffer* sound(const std::string& name) const;

  // Starts a sound from its beginning on a free voice (or the oldest one). loop: plays forever.
  // Replacing a sound with addSound stops the voices playing the old one.
  void play(const std::string& name, bool loop = false);
  void stopAll();
  void setMasterVolume(float v);

  // Fills `frames` stereo frames (interleaved L, R) at 44.1 kHz.
  void mix(float* out, int frames);

  // Every play asked for, in order, since the last clear (headless checks and tests); a name with
  // no loaded sound is recorded too, though nothing is heard.
  const std::vector<std::string>& playLog() const { return log_; }
  void clearLog() { log_.clear(); }
  void reset();  // no sounds, no voices, empty log
  // Voices sounding now (tests).
  int activeVoices() const;

 private:
  struct Voice {
    const SoundBuffer* buf = nullptr;
    size_t pos = 0;
    bool loop = false;
    uint64_t started = 0;
  };
  mutable std::mutex mu_;
  std::unordered_map<std::string, std::unique_ptr<SoundBuffer>> sounds_;
  Voice voices_[VOICES];
  uint64_t counter_ = 0;
  float master_ = 0.8f;
  std::vector<std::string> log_;
};

}  // namespace rt
