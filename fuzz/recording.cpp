// A --replay recording: read or refused with a reason, never a crash or an uncaught exception.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MemoryHost.h"
#include "hosts/common/App.h"
#include "hosts/common/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::App::Recording rec;
  std::string why;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!host::App::parseRecording(text, rec, &why)) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  for (size_t i = 1; i < rec.events.size(); ++i) FUZZ_CHECK(rec.events[i - 1].tick <= rec.events[i].tick);
  return 0;
}
