#pragma once
#include <string>

namespace host {

// Files the game writes for the user (screenshots, logs, recordings): whatever the path names is
// treated with care. A regular file (or a path with nothing there yet) is written whole through a
// temporary file beside it and renamed over it; anything else (a device, a named pipe, a
// terminal, /dev/null) is written in place and never replaced. Nothing but the game's own
// temporary file is ever removed.
bool writeOutputFile(const std::string& path, const std::string& bytes, std::string* error);

// Why `path` cannot be written as an output, or empty: a folder, a folder part that is missing or
// not a folder, no permission to write it (or, for a regular file or a new one, its folder).
std::string outputUnusable(const std::string& path);

// A log written line by line as the run goes (--trace, --events-out, --record), in place: the
// page reads it as it grows, and a run cut short keeps every line written. Every write and the
// close are checked; the first fault is kept and named by failure().
class OutputStream {
 public:
  OutputStream() = default;
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  bool open(const std::string& path, std::string* error);
  bool isOpen() const { return fd_ >= 0; }
  // Buffers `text`; written out when the buffer is large or at flush.
  void append(const std::string& text);
  void append(char c) { buffer_.push_back(c); }
  // Writes what is buffered.
  void flush();
  // Flushes and closes; false with the fault when any write or the close failed.
  bool close(std::string* error);
  // The first fault of a write ("cannot write it: No space left on device"), or empty.
  const std::string& failure() const { return failure_; }

 private:
  int fd_ = -1;
  std::string path_, buffer_, failure_;
};

}  // namespace host
