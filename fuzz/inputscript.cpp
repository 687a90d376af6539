// The --input script: read or refused; what is read, written back and read again, gives the same
// events.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MemoryHost.h"
#include "hosts/common/InputScript.h"

namespace {

bool same(const host::InputEvent& a, const host::InputEvent& b) {
  return a.tick == b.tick && a.kind == b.kind && a.code == b.code && std::memcmp(&a.x, &b.x, sizeof a.x) == 0 &&
         std::memcmp(&a.y, &b.y, sizeof a.y) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<host::InputEvent> events;
  std::string why;
  if (!host::parseInputScript(std::string(reinterpret_cast<const char*>(data), size), events, &why)) {
    FUZZ_CHECK(!why.empty());
    FUZZ_CHECK(why.size() < 400);  // a bad line is quoted short, however long it is
    return 0;
  }
  std::string text;
  for (auto& e : events) text += host::formatInputEvent(e) + "\n";
  std::vector<host::InputEvent> again;
  FUZZ_CHECK(host::parseInputScript(text, again, &why));
  FUZZ_CHECK(again.size() == events.size());
  for (size_t i = 0; i < events.size(); ++i) FUZZ_CHECK(same(events[i], again[i]));
  return 0;
}
