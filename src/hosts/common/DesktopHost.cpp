/*
 * Most calls are handed straight to the POSIX file helpers, the libcurl fetcher or the output
 * writer. What is kept here is the time the host was made, the host that was in force before it,
 * and a map of folder locks. The constructor and destructor bracket that state, so objects of this
 * class have to be destroyed in the reverse order of their making for the right host to come back.
 */
#include "hosts/common/DesktopHost.h"

#include <chrono>

#include "hosts/common/CurlFetch.h"
#include "hosts/common/OutputFile.h"
#include "hosts/common/PosixFiles.h"

namespace host {

namespace {

// Counting microseconds and dividing as a double keeps the fraction: 1500 microseconds give 1.5.
// The clock's zero is arbitrary, so only differences between two readings mean anything.
double steadyMs() {
  using namespace std::chrono;
  return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace

// The old host is read before setHost replaces it; the other order would save this object as its
// own predecessor.
DesktopHost::DesktopHost() : previous_(&rt::host()), t0_(steadyMs()) { rt::setHost(this); }

DesktopHost::~DesktopHost() {
  for (auto& [folder, fd] : folderLocks_) posixfiles::unlockFolder(fd);
  rt::setHost(previous_ == this ? nullptr : previous_);
}

double DesktopHost::nowMs() { return steadyMs() - t0_; }

void DesktopHost::fetch(const std::string& url, const rt::FetchOptions& options,
                        std::function<void(rt::WebResponse)> done) {
  curlFetch(url, options, std::move(done));
}

bool DesktopHost::openLink(const std::string&) { return false; }

std::unique_ptr<rt::AssetStream> DesktopHost::openAsset(const std::string& path, std::string* error, AssetFault* fault) {
  return posixfiles::openAsset(path, error, fault);
}

rt::Host::ReadResult DesktopHost::listAssets(const std::string& folder, std::vector<std::string>& names, std::string* error) {
  return posixfiles::listAssets(folder, names, error);
}

rt::Host::ReadResult DesktopHost::readFile(const std::string& path, std::string& out, std::string* error,
                                           size_t maxBytes) {
  return posixfiles::read(path, out, error, maxBytes);
}

bool DesktopHost::writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  return posixfiles::writeAtomically(path, bytes, error);
}

bool DesktopHost::writeOutputFile(const std::string& path, const std::string& bytes, std::string* error) {
  // The qualifier matters: a plain writeOutputFile would find this member first and call itself
  // without end.
  return host::writeOutputFile(path, bytes, error);
}

std::string DesktopHost::moveAside(const std::string& path, const std::string& suffix, int keep) {
  return posixfiles::moveAside(path, suffix, keep);
}

rt::Host::LockResult DesktopHost::lockFolder(const std::string& folder, std::string* error) {
  // A lock is held by one open descriptor: asking again must not take a second one, which the
  // first would refuse.
  const std::string key = posixfiles::folderKey(folder);
  if (folderLocks_.count(key)) return LockResult::Held;
  int fd = -1;
  LockResult r = posixfiles::lockFolder(folder, &fd, error);
  // Only a lock really held is remembered, so a refused or failed attempt can be tried again
  // later.
  if (r == LockResult::Held) folderLocks_[key] = fd;
  return r;
}

void DesktopHost::present(const rt::BitmapData&) {}

void DesktopHost::setHandCursor(bool) {}

}  // namespace host
