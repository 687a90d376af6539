/*
 * Loads the compiled art into the shared rt::Library unless the same folder is already loaded at
 * density 1, and reports a failed clearing as a test failure.
 */
#include "support/TestArt.h"

#include <gtest/gtest.h>

#include "platform/library/Library.h"
#include "support/TestPaths.h"

namespace testart {

bool useBuiltArt(std::string* error) {
  auto& lib = rt::Library::instance();
  const std::string dir = testpaths::artDir().string();
  if (lib.loaded() && lib.directory() == dir && lib.density() == 1) return true;
  return lib.load(dir, 1, error);
}

void clearLibrary() {
  std::string why;
  EXPECT_TRUE(rt::Library::instance().clear(&why)) << why;
}

}  // namespace testart
