/*
 * Serves the runtime's host calls by passing fetches to curlFetch and file work to posixfiles,
 * while links, drawing and the cursor do nothing here.
 */
#include "hosts/common/DesktopHost.h"

#include <chrono>

#include "hosts/common/CurlFetch.h"
#include "hosts/common/PosixFiles.h"

namespace host {

namespace {

double steadyMs() {
  using namespace std::chrono;
  // Taken in microseconds so that the milliseconds keep a fraction: 1500 microseconds give 1.5.
  return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace

// The host in force is remembered before setHost replaces it, and t0_ makes nowMs count from
// construction.
DesktopHost::DesktopHost() : previous_(&rt::host()), t0_(steadyMs()) { rt::setHost(this); }

DesktopHost::~DesktopHost() { rt::setHost(previous_ == this ? nullptr : previous_); }

double DesktopHost::nowMs() { return steadyMs() - t0_; }

void DesktopHost::fetch(const std::string& url, const rt::FetchOptions& options,
                        std::function<void(rt::WebResponse)> done) {
  curlFetch(url, options, std::move(done));
}

bool DesktopHost::openLink(const std::string&) { return false; }

rt::Host::ReadResult DesktopHost::readFile(const std::string& path, std::string& out, std::string* error) {
  return posixfiles::read(path, out, error);
}

bool DesktopHost::writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  return posixfiles::writeAtomically(path, bytes, error);
}

std::string DesktopHost::moveAside(const std::string& path, const std::string& suffix) {
  return posixfiles::moveAside(path, suffix);
}

void DesktopHost::present(const rt::BitmapData&) {}

void DesktopHost::setHandCursor(bool) {}

}  // namespace host
