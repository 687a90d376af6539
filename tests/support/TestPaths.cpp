#include "support/TestPaths.h"

#include <cstdlib>
#include <system_error>

namespace testpaths {
TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "drubble-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  path_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
}  // namespace testpaths
