#pragma once
#include <map>
#include <string>

#include "platform/Host.h"

namespace host {

// What the desktop and headless hosts share: fetching with libcurl, POSIX files, a steady clock.
// It opens no links, presents nothing and has no cursor: the window host adds those. Making one
// sets it as the host in force; destroying it puts the previous one back.
class DesktopHost : public rt::Host {
 public:
  DesktopHost();
  ~DesktopHost() override;
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  double nowMs() override;
  void fetch(const std::string& url, const rt::FetchOptions& options,
             std::function<void(rt::WebResponse)> done) override;
  bool openLink(const std::string& url) override;
  ReadResult readFile(const std::string& path, std::string& out, std::string* error, size_t maxBytes) override;
  bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) override;
  bool writeOutputFile(const std::string& path, const std::string& bytes, std::string* error) override;
  std::string moveAside(const std::string& path, const std::string& suffix, int keep) override;
  LockResult lockFolder(const std::string& folder, std::string* error) override;
  std::unique_ptr<rt::AssetStream> openAsset(const std::string& path, std::string* error, AssetFault* fault) override;
  ReadResult listAssets(const std::string& folder, std::vector<std::string>& names, std::string* error) override;
  void present(const rt::BitmapData& view) override;
  void setHandCursor(bool hand) override;

 private:
  rt::Host* previous_;
  double t0_;
  std::map<std::string, int> folderLocks_;  // folder, descriptor holding it until the host goes
};

}  // namespace host
