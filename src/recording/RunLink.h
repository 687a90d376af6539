#pragma once
// A run as a link: the page's address with the recording in its fragment, "#run=" followed by the
// recording deflated (raw DEFLATE) and base64url-encoded without padding. The same recording gives
// the same link on every host.
#include <cstddef>
#include <string>
#include <string_view>

#include "recording/RunRecording.h"

namespace recording {

// What starts a run link's fragment.
constexpr std::string_view LINKFRAGMENT = "#run=";
// The most deflated bytes a link may carry: more than any recording deflates to.
constexpr size_t MAXDEFLATEDBYTES = MAXBYTES + 1024;
// ... as base64url characters.
constexpr size_t MAXLINKCHARS = (MAXDEFLATEDBYTES * 4 + 2) / 3;

std::string base64url(std::string_view bytes);
// False with a reason at the first character that is not base64url (no padding), or when the
// text cannot be whole bytes of it.
bool fromBase64url(std::string_view text, std::string& bytes, std::string* error = nullptr);

// "#run=" and the encoded recording (a recording's bytes, from writeRunRecording).
std::string linkFragment(std::string_view recordingBytes);
// The page's address with that fragment. False with a reason when `pageUrl` is not an http or
// https address of a host, or already has a fragment.
bool makeRunLink(std::string_view pageUrl, std::string_view recordingBytes, std::string& link, std::string* error = nullptr);

// A recording's bytes from a run link, or from its fragment alone ("#run=...", what the page's
// location.hash holds). They are inflated to at most MAXBYTES: a link that inflates further is
// refused there, before anything past the cap is made. False with one line.
bool decodeRunLink(std::string_view link, std::string& recordingBytes, std::string* error = nullptr);
// The same, read as a recording.
bool readRunLink(std::string_view link, RunRecording& out, std::string* error = nullptr);

}  // namespace recording
