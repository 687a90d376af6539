#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soundc {

// Encodes mono 44.1 kHz samples as an Ogg Vorbis file at a quality from -0.1 (smallest) to 1.
// The same samples always give the same bytes (the stream's serial number is `serial`).
// A loop is encoded as a ring: its last LEAD samples go before it and its first LEAD after it, and
// the comments LOOPSTART and LOOPLENGTH say where it lies, so neither end of the loop meets the
// encoder's edge of silence (which would make the seam click once decoded).
// Empty on failure, with the reason in *error.
constexpr size_t LEAD = 4096;
std::vector<uint8_t> encodeVorbis(const std::vector<float>& samples, double quality, uint32_t serial, bool loop,
                                  std::string* error);

}  // namespace soundc
