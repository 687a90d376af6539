#pragma once
#include <string>
#include <string_view>

namespace rt {

// Text from outside (a file's words, a path, an option) made safe to echo to a terminal: control
// characters (C0, DEL and C1, raw or UTF-8) and bytes that are not UTF-8 become '?', so a line
// quoted from a bad file cannot move the cursor, recolour or retitle the user's terminal.
inline std::string printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += (c < 0x20 && c != '\t') || c == 0x7F ? '?' : char(c);
      ++i;
      continue;
    }
    size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    // U+0080..U+009F, the C1 controls, are C2 80..C2 9F: one '?' for the pair.
    if (ok && len == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
      out += '?';
      i += 2;
      continue;
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace rt
