#pragma once
// A host whose files live in memory, for tests and the fuzz targets: no disk, no network, a clock
// that stands still. Making one sets it as the host in force; destroying it puts the previous one
// back. Fetches fail at once unless a test overrides `fetch`.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace testhost {

class MemoryHost : public rt::Host {
 public:
  MemoryHost() : previous_(&rt::host()) { rt::setHost(this); }
  ~MemoryHost() override { rt::setHost(previous_); }
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  std::map<std::string, std::string> files;
  std::vector<std::string> fetched, links;  // addresses asked for, in order
  int writes = 0;                           // successful writes
  bool failWrites = false;                  // every write fails as a full disk would

  double nowMs() override { return 0; }
  void fetch(const std::string& url, const rt::FetchOptions&, std::function<void(rt::WebResponse)> done) override {
    fetched.push_back(url);
    rt::WebResponse r;
    r.error = "no network here";
    done(std::move(r));
  }
  bool openLink(const std::string& url) override {
    links.push_back(url);
    return true;
  }
  ReadResult readFile(const std::string& path, std::string& out, std::string*, size_t maxBytes) override {
    auto it = files.find(path);
    if (it == files.end()) return ReadResult::Missing;
    if (it->second.size() > maxBytes) return ReadResult::TooLarge;
    out = it->second;
    return ReadResult::Ok;
  }
  bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) override {
    if (failWrites) {
      if (error) *error = "storage full";
      return false;
    }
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
  // Art is served from `files` too; every path asked for is remembered.
  std::vector<std::string> assetsOpened;
  std::unique_ptr<rt::AssetStream> openAsset(const std::string& path, std::string* error, AssetFault* fault) override {
    std::lock_guard<std::mutex> hold(assetsLock_);  // pages may be decoded on workers
    assetsOpened.push_back(path);
    auto it = files.find(path);
    if (it == files.end()) {
      if (error) *error = "No such file or directory";
      if (fault) *fault = AssetFault::Missing;
      return nullptr;
    }
    if (fault) *fault = AssetFault::None;
    return std::make_unique<Stream>(it->second);
  }
  // A folder is there when some file is under it.
  ReadResult listAssets(const std::string& folder, std::vector<std::string>& names, std::string*) override {
    const std::string prefix = folder + "/";
    bool any = false;
    for (const auto& [path, bytes] : files) {
      if (path.compare(0, prefix.size(), prefix) != 0) continue;
      any = true;
      const std::string rest = path.substr(prefix.size());
      if (rest.find('/') == std::string::npos) names.push_back(rest);
    }
    return any ? ReadResult::Ok : ReadResult::Missing;
  }
  void present(const rt::BitmapData&) override {}
  void setHandCursor(bool) override {}

 private:
  // Reads a copy, so a test may change `files` while a stream is open.
  class Stream final : public rt::AssetStream {
   public:
    explicit Stream(std::string bytes) : bytes_(std::move(bytes)) {}
    long read(void* buf, size_t n) override {
      n = std::min(n, bytes_.size() - at_);
      std::memcpy(buf, bytes_.data() + at_, n);
      at_ += n;
      return long(n);
    }
    uint64_t size() const override { return bytes_.size(); }

   private:
    std::string bytes_;
    size_t at_ = 0;
  };

  std::mutex assetsLock_;
  rt::Host* previous_;
};

}  // namespace testhost
