// A settings file: read or refused, and a refused one changes no setting.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MemoryHost.h"
#include "game/GameSettings.h"
#include "platform/services/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The fuzzer calls this function many times in one process, so the settings are defined on the
  // first call only.
  static bool defined = [] {
    game::defineSettings();
    return true;
  }();
  (void)defined;
  // Drops what an earlier accepted input set; otherwise the comparison with the defaults below
  // could fail for this one.
  rt::Settings::reset();
  const nlohmann::json before = rt::Settings::defaults();
  std::string why;
  const bool ok = rt::Settings::loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz", &why);
  if (!ok) {
    FUZZ_CHECK(!why.empty());
    for (auto it = before.begin(); it != before.end(); ++it) FUZZ_CHECK(rt::Settings::get(it.key()) == it.value());
  }
  return 0;
}
