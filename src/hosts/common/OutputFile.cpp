/*
 * Writes the files a user asks for, either whole in one call or as a log that grows. The
 * whole-file path looks at what the name leads to, then either writes into an existing device or
 * pipe, or fills a temporary file and renames it into place. The stream gathers text in memory and
 * hands it to its descriptor in blocks, keeping the first fault until the next open. It must be
 * opened before flushed text can reach a file.
 */
#include "hosts/common/OutputFile.h"

#include "hosts/common/PosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

using posixfiles::errnoText;
using posixfiles::folderOf;
using posixfiles::writeAll;

// The umask can only be read by setting it, so it is set and put straight back. With a umask of
// 027 the result is 0640.
mode_t newFileMode() {
  mode_t m = ::umask(022);
  ::umask(m);
  return mode_t(0666 & ~m);
}

bool writeInPlace(const std::string& path, const std::string& bytes, std::string* error) {
  // No O_CREAT: the caller has already found something at this path.
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return error && (*error = errnoText("cannot open " + path + " for writing"), false);
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  // The text is built before close, which may change errno.
  std::string why = ok ? std::string() : errnoText("cannot write " + path);
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errnoText("cannot close " + path);
  }
  if (!ok && error) *error = why;
  return ok;
}

}  // namespace

bool writeOutputFile(const std::string& path, const std::string& bytes, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return error && (*error = path + " is a folder", false);
    return writeInPlace(path, bytes, error);
  }
  // A link to a regular file is replaced, not written through: the file it named stays as it was.
  const size_t nameAt = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  std::string tmp;
  // "shots/a.png" becomes "shots/.a.png.tmp-XXXXXX". Staying in the same folder keeps the rename
  // within one file system.
  tmp.append(path, 0, nameAt).append(".").append(path, nameAt, std::string::npos).append(".tmp-XXXXXX");
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return error && (*error = errnoText("cannot create a temporary file beside " + path), false);
  auto abandon = [&](std::string why) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    if (error) *error = std::move(why);
    return false;
  };
  if (::fchmod(fd, newFileMode()) != 0) return abandon(errnoText("cannot set the mode of " + tmp));
  if (!writeAll(fd, bytes.data(), bytes.size())) return abandon(errnoText("cannot write " + path));
  // Synced before the rename, so the final name is not given to bytes still waiting to reach the
  // disk.
  if (::fsync(fd) != 0) return abandon(errnoText("cannot write " + path));
  const int closing = fd;
  // Cleared first, so that abandon cannot close the same number twice when close itself fails.
  fd = -1;
  if (::close(closing) != 0) return abandon(errnoText("cannot write " + path));
  if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon(errnoText("cannot rename " + tmp + " to " + path));
  return true;
}

std::string outputUnusable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (::access(path.c_str(), W_OK) != 0) return std::string("cannot write it: ") + std::strerror(errno);
    // Written in place, so the folder's permissions do not matter.
    if (!S_ISREG(st.st_mode)) return {};
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  const std::string dir = folderOf(path);
  struct stat ds {};
  if (::stat(dir.c_str(), &ds) != 0) return "its folder " + dir + " cannot be used: " + std::strerror(errno);
  if (!S_ISDIR(ds.st_mode)) return dir + " is not a folder";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "cannot write in its folder " + dir + ": " + std::strerror(errno);
  return {};
}

OutputStream::~OutputStream() { close(nullptr); }

bool OutputStream::open(const std::string& path, std::string* error) {
  close(nullptr);
  path_ = path;
  failure_.clear();
  buffer_.clear();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    if (error) *error = errnoText("cannot write it");
    return false;
  }
  return true;
}

void OutputStream::append(const std::string& text) {
  buffer_.append(text);
  if (buffer_.size() >= (64u << 10)) flush();
}

void OutputStream::flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  // After a first fault later text is dropped, which keeps the buffer from growing and the first
  // message intact.
  if (failure_.empty() && !writeAll(fd_, buffer_.data(), buffer_.size())) failure_ = errnoText("cannot write it");
  buffer_.clear();
}

// A second call finds no descriptor and returns true, so the destructor can follow an explicit
// close.
bool OutputStream::close(std::string* error) {
  if (fd_ < 0) return true;
  flush();
  if (::close(fd_) != 0 && failure_.empty()) failure_ = errnoText("cannot close it");
  fd_ = -1;
  if (!failure_.empty()) {
    if (error) *error = failure_;
    return false;
  }
  return true;
}

}  // namespace host
