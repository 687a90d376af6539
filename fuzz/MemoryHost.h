#pragma once
// A host whose files live in memory, for the fuzz targets: no disk, no threads, no network.
#include <map>
#include <string>

#include "platform/Host.h"

namespace fuzzing {

class MemoryHost : public rt::Host {
 public:
  MemoryHost() : previous_(&rt::host()) { rt::setHost(this); }
  ~MemoryHost() override { rt::setHost(previous_); }
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  std::map<std::string, std::string> files;
  int writes = 0;

  double nowMs() override { return 0; }
  void fetch(const std::string&, const rt::FetchOptions&, std::function<void(rt::WebResponse)> done) override {
    rt::WebResponse r;
    r.error = "no network here";
    done(std::move(r));
  }
  bool openLink(const std::string&) override { return false; }
  ReadResult readFile(const std::string& path, std::string& out, std::string*) override {
    auto it = files.find(path);
    if (it == files.end()) return ReadResult::Missing;
    out = it->second;
    return ReadResult::Ok;
  }
  bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string*) override {
    ++writes;
    files[path] = bytes;
    return true;
  }
  std::string moveAside(const std::string& path, const std::string& suffix, int) override {
    auto it = files.find(path);
    if (it == files.end()) return {};
    for (int n = 1;; ++n) {
      std::string to = path + suffix + std::to_string(n);
      if (files.count(to)) continue;
      files[to] = it->second;
      files.erase(it);
      return to;
    }
  }
  LockResult lockFolder(const std::string&, std::string*) override { return LockResult::Held; }
  void present(const rt::BitmapData&) override {}
  void setHandCursor(bool) override {}

 private:
  rt::Host* previous_;
};

}  // namespace fuzzing

// A broken promise of the code under test: libFuzzer reports it as a crash, with the input.
#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)
