#pragma once
#include <filesystem>
#include <string>

namespace testpaths {
// Compiled art library of this build.
inline std::filesystem::path artDir() { return DRUBBLE_TEST_ART_DIR; }
// Small hand-made inputs under tests/fixtures.
inline std::filesystem::path fixtures() { return DRUBBLE_TEST_FIXTURES; }
inline std::filesystem::path binaryDir() { return DRUBBLE_TEST_BINARY_DIR; }
inline std::filesystem::path sourceDir() { return DRUBBLE_TEST_SOURCE_DIR; }
// A file's bytes, or empty when it cannot be read.
std::string readFile(const std::filesystem::path& p);
// Writes `bytes` as the whole of a file; its folder must exist.
void writeFile(const std::filesystem::path& p, const std::string& bytes);
// A fresh empty folder for one test; removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
 private:
  std::filesystem::path path_;
};
}  // namespace testpaths
