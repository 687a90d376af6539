#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/Vorbis.h"

namespace rt {

// One sound at 44.1 kHz: effects are held whole as mono floats; a tune is held as its Ogg Vorbis
// file and decoded as it plays.
struct SoundBuffer {
  std::string name;
  std::vector<float> samples;  // held whole
  std::vector<uint8_t> vorbis;  // or kept compressed (an Ogg Vorbis file)
  static constexpr int RATE = 44100;
  bool streamed() const { return !vorbis.empty(); }
};

// Mixes a fixed number of voices in float.
//
// Threads: play, stopAll and setMasterVolume come from the game thread and reach the mixing side
// through a fixed queue, so mix() (the audio device's thread, or the headless host writing
// --audio-out) takes no lock and allocates nothing. Loading, adding and resetting sounds, and
// activeVoices, are for boot and tests: they must not run while another thread is inside mix().
//
// The rules of the mix:
// - a sound started again less than SAME_START frames (one tick at 30 a second) after its last
//   start is that start: rows of coins taken in one tick make one coin sound, not a pile of them;
// - at most PER_SOUND voices play one sound; a further start fades the sound's oldest voice out;
// - when all voices are busy a new sound takes the oldest voice that is not a loop;
// - a tune rises over its first FADE frames (its loop is a ring, so it begins mid-phrase);
// - a voice keeps the pan of its start: -1 left, 0 the middle (both sides at full level, as a
//   mono mix), 1 right; the far side comes down to 1 - PAN_DEPTH at an edge;
// - the sum passes a peak limiter: linear while the mix stays under CEILING, and gain comes down
//   at once on a louder peak and back up gently, so the output never passes CEILING.
class Mixer {
 public:
  static constexpr int VOICES = 16;
  static constexpr int PER_SOUND = 3;
  static constexpr int SAME_START = SoundBuffer::RATE / 30;
  static constexpr int FADE = 256;  // frames of a stolen voice's fade-out, and of a tune's fade-in
  static constexpr float CEILING = 0.891f;  // -1 dBFS
  static constexpr float PAN_DEPTH = 0.7f;
  static constexpr int STREAMS_PER_SOUND = 1;  // decoders a compressed sound keeps open (the tune plays alone)
  // A voice's age in frames stops here: far past any rule that reads it, and never wrapping.
  static constexpr uint64_t MAX_AGE = uint64_t(1) << 40;
  static Mixer& instance();
  // The age of a voice `age` frames old once `frames` more are played.
  static constexpr uint64_t aged(uint64_t age, int frames) {
    return age + uint64_t(frames) < MAX_AGE ? age + uint64_t(frames) : MAX_AGE;
  }

  Mixer() = default;
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Loads every <dir>/*.wav (held whole) and *.ogg (kept compressed) as a sound named after the
  // file. False with a reason on failure (the first file that could not be read is named; every
  // readable one is still loaded).
  bool loadDirectory(const std::string& dir, std::string* error = nullptr);
  // Adds or replaces a sound; a compressed one is checked and its decoders opened here. Replacing
  // stops the voices playing the old one. False with a reason (the sound is then not added).
  bool addSound(SoundBuffer buf, std::string* error = nullptr);
  bool hasSound(const std::string& name) const;
  // A copy of the sound as held, or none: a copy, so a later addSound cannot free it under the
  // caller.
  std::optional<SoundBuffer> sound(const std::string& name) const;
  // Bytes the mixer holds for a sound: its samples, or its file and its decoders (0: no such sound).
  size_t bytesHeld(const std::string& name) const;
  // Frames in a sound (0: no such sound).
  size_t frames(const std::string& name) const;

  // Starts a sound from its beginning (see the rules above). loop: plays forever. Its pan is the
  // one set for its next start (setNextPan), else the middle.
  void play(const std::string& name, bool loop = false);
  // Where the next start of the sound is heard, -1 (left) to 1 (right); game side, kept until
  // that start.
  void setNextPan(const std::string& name, float pan);
  // The gains of the left and right sides at a pan.
  static void panGains(float pan, float* left, float* right);
  void stopAll();
  void setMasterVolume(float v);

  // Fills `frames` stereo frames (interleaved L, R) at 44.1 kHz.
  void mix(float* out, int frames);

  // Every play asked for, in order, since the last clear (headless checks and tests); a name with
  // no loaded sound is recorded too, though nothing is heard.
  const std::vector<std::string>& playLog() const { return log_; }
  void clearLog() { log_.clear(); }
  void reset();  // no sounds, no voices, empty log
  // Voices sounding now, once the requests waiting are taken in (tests).
  int activeVoices();

 private:
  struct Sound {
    SoundBuffer buf;
    size_t frames = 0;
    std::unique_ptr<VorbisStream> streams[STREAMS_PER_SOUND];
    bool streamBusy[STREAMS_PER_SOUND] = {};  // mixing side only
    float nextPan = 0;  // game side only
  };
  struct Voice {
    Sound* sound = nullptr;
    size_t pos = 0;  // next sample (held sounds)
    uint64_t age = 0;  // frames played since the start (64 bits on every host, wasm's 32-bit size_t too)
    bool loop = false;
    uint64_t started = 0;
    int fade = 0;  // frames left of a fade-out; 0: none
    int fadeIn = 0;  // frames left of a fade-in
    int stream = -1;
    float left = 1, right = 1;
  };
  struct Command {
    Sound* sound = nullptr;
    bool loop = false;
    float pan = 0;
  };
  static constexpr uint32_t QUEUE = 256;

  void takeRequests();  // mixing side
  void start(Sound* s, bool loop, float pan);
  void release(Voice& v);
  Voice* freeVoice();
  void mixVoice(Voice& v, float* out, int frames);

  std::unordered_map<std::string, std::unique_ptr<Sound>> sounds_;  // game side
  std::vector<std::string> log_;

  // Plays waiting for the mixing side. head: written next (game side); tail: read next (mixing
  // side). A stop marks the head as it was: the mixing side drops every voice and every play
  // queued before the mark, so a stop is never lost, even with the queue full.
  std::array<Command, QUEUE> queue_{};
  std::atomic<uint64_t> head_{0}, tail_{0}, stopMark_{0};
  uint64_t stopSeen_ = 0;  // mixing side
  std::atomic<float> master_{0.8f};

  // Mixing side.
  Voice voices_[VOICES];
  uint64_t counter_ = 0;
  float env_ = 0;  // the limiter's peak follower
  float scratch_[512];
};

}  // namespace rt
