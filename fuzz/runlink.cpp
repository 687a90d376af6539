// A run recording's bytes and a run link: read or refused with one line, never a crash, never an
// inflate past the cap. What reads writes back to the same recording.
#include <zlib.h>

#include <string>

#include "MemoryHost.h"
#include "platform/compress/Deflate.h"
#include "recording/RunLink.h"
#include "recording/RunRecording.h"

namespace {

void readBack(const std::string& bytes) {
  recording::RunRecording rec;
  std::string why;
  if (!recording::readRunRecording(bytes, rec, &why)) {
    FUZZ_CHECK(!why.empty() && why.find('\n') == std::string::npos);
    return;
  }
  std::string again;
  FUZZ_CHECK(recording::writeRunRecording(rec, again, &why));
  recording::RunRecording twice;
  FUZZ_CHECK(recording::readRunRecording(again, twice, &why));
  FUZZ_CHECK(twice == rec);
  // Its link gives the same bytes back.
  std::string link, decoded;
  FUZZ_CHECK(recording::makeRunLink("https://drubble.example/", again, link, &why));
  FUZZ_CHECK(recording::decodeRunLink(link, decoded, &why));
  FUZZ_CHECK(decoded == again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // As a recording's bytes, as they are and with the checksum they would need, so the fuzzer
  // gets past it to the fields.
  readBack(input);
  if (size >= 4) {
    std::string fixed = input.substr(0, size - 4);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(fixed.data()), uInt(fixed.size()));
    for (int i = 0; i < 4; ++i) fixed.push_back(char((crc >> (8 * i)) & 0xFF));
    readBack(fixed);
  }
  // As a link's text, and as deflated bytes behind "#run=".
  std::string bytes, why;
  if (recording::decodeRunLink(input, bytes, &why)) {
    FUZZ_CHECK(bytes.size() <= recording::MAXBYTES);
    readBack(bytes);
  } else {
    FUZZ_CHECK(!why.empty() && why.find('\n') == std::string::npos);
  }
  if (recording::decodeRunLink("#run=" + recording::base64url(input), bytes, &why)) {
    FUZZ_CHECK(bytes.size() <= recording::MAXBYTES);
    readBack(bytes);
  }
  // Our deflate of anything inflates back to it.
  if (size <= recording::MAXBYTES) {
    std::string back;
    FUZZ_CHECK(rt::inflateRaw(rt::deflateRaw(input), size, back, &why) == rt::InflateResult::Ok);
    FUZZ_CHECK(back == input);
  }
  return 0;
}
