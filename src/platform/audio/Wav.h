#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rt {

// The most a sound file of the game may hold: a larger one is refused unread.
constexpr size_t kMaxSoundBytes = size_t(32) << 20;
// Reads a whole sound file (a regular file of at most kMaxSoundBytes). False with a reason.
bool readSoundFile(const std::string& path, std::vector<uint8_t>& out, std::string* error = nullptr);

// RIFF WAVE files of 16-bit PCM at 44.1 kHz, mono or stereo: the only kind the game ships.
// Stereo is folded to mono on reading, samples scaled to [-1, 1).
bool readWav(const std::string& path, std::vector<float>& samples, std::string* error = nullptr);
// The same from the file's bytes.
bool parseWav(const std::vector<uint8_t>& bytes, std::vector<float>& samples, std::string* error = nullptr);
// Writes mono 16-bit PCM at `rate`; samples are clamped to [-1, 1].
bool writeWav(const std::string& path, const std::vector<float>& samples, int rate, std::string* error = nullptr);

// Writes 16-bit PCM as it comes (the mix of a headless run, tick by tick). The header's lengths
// are brought up to date every few seconds of sound and on close, so a run cut short still leaves
// a file that plays up to near where it stopped.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  bool open(const std::string& path, int channels, int rate, std::string* error);
  // Appends `frames` frames of interleaved samples, clamped to [-1, 1].
  bool write(const float* samples, size_t frames, std::string* error);
  bool close(std::string* error);
  bool isOpen() const { return file_ != nullptr; }

 private:
  bool updateHeader();
  std::FILE* file_ = nullptr;
  std::string path_;
  int channels_ = 1, rate_ = 44100;
  uint64_t frames_ = 0, sinceHeader_ = 0;
  std::string bytes_;
};

}  // namespace rt
