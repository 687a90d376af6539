#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// RIFF WAVE files of 16-bit PCM at 44.1 kHz, mono or stereo: the only kind the game ships.
// Stereo is folded to mono on reading, samples scaled to [-1, 1).
bool readWav(const std::string& path, std::vector<float>& samples, std::string* error = nullptr);
// The same from the file's bytes.
bool parseWav(const std::vector<uint8_t>& bytes, std::vector<float>& samples, std::string* error = nullptr);
// Writes mono 16-bit PCM at `rate`; samples are clamped to [-1, 1].
bool writeWav(const std::string& path, const std::vector<float>& samples, int rate, std::string* error = nullptr);

}  // namespace rt
