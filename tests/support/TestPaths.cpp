#include "support/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testpaths {
TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "drubble-test-XXXXXX").string();
  // Without a folder of its own the test cannot go on: falling back to the shared temporary
  // folder would have the destructor empty it.
  char* made = mkdtemp(tmpl.data());
  if (!made) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = made;
}
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}
}  // namespace testpaths
