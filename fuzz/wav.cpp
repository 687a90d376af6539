// The WAV reader: read or refused; what is read is samples in [-1, 1).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MemoryHost.h"
#include "platform/audio/Wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<float> samples;
  std::string why;
  if (!rt::parseWav(bytes, samples, &why)) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  FUZZ_CHECK(samples.size() <= size / 2);
  for (float s : samples) FUZZ_CHECK(s >= -1.0f && s < 1.0f);
  return 0;
}
