#pragma once
#include <functional>
#include <string>

#include "platform/Host.h"

namespace host {

// Host::fetch for the desktop and headless hosts: libcurl on one worker thread, http and https
// only (redirects too), at most 3 redirects, peers verified, the time-out and byte cap enforced
// while the answer arrives. `done` runs on the worker thread.
void curlFetch(const std::string& url, const rt::FetchOptions& options, std::function<void(rt::WebResponse)> done);

}  // namespace host
