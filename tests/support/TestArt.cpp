#include "support/TestArt.h"

#include "platform/library/Library.h"
#include "support/TestPaths.h"

namespace testart {

bool useBuiltArt(std::string* error) {
  auto& lib = rt::Library::instance();
  const std::string dir = testpaths::artDir().string();
  if (lib.loaded() && lib.directory() == dir && lib.density() == 1) return true;
  return lib.load(dir, 1, error);
}

}  // namespace testart
