#include "hosts/common/PosixFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace host::posixfiles {

namespace fs = std::filesystem;

namespace {

bool failBeforeRename = false;

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

bool syncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string folderOf(const std::string& path) {
  std::string dir = fs::path(path).parent_path().string();
  return dir.empty() ? std::string(".") : dir;
}

}  // namespace

rt::Host::ReadResult read(const std::string& path, std::string& out, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return rt::Host::ReadResult::Missing;
    if (error) *error = errnoText("cannot read " + path);
    return rt::Host::ReadResult::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "cannot read " + path + ": not a regular file";
    ::close(fd);
    return rt::Host::ReadResult::Failed;
  }
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = errnoText("cannot read " + path);
      ::close(fd);
      return rt::Host::ReadResult::Failed;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return rt::Host::ReadResult::Ok;
}

bool writeAtomically(const std::string& target, const std::string& bytes, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::string dir = folderOf(target);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create " + dir + ": " + ec.message());

  const std::string tmp = target + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errnoText("cannot create " + tmp));
  if (!writeAll(fd, bytes)) {
    std::string why = errnoText("cannot write " + tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  if (::fsync(fd) != 0) {
    std::string why = errnoText("cannot sync " + tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  if (::close(fd) != 0) {
    std::string why = errnoText("cannot close " + tmp);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  if (failBeforeRename) {
    failBeforeRename = false;
    ::unlink(tmp.c_str());
    return fail("write made to fail before the rename of " + tmp);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    std::string why = errnoText("cannot rename " + tmp + " to " + target);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  if (!syncFolder(dir)) return fail(errnoText("cannot sync the folder " + dir));
  return true;
}

std::string moveAside(const std::string& from, const std::string& suffix) {
  for (int n = 1; n < 100000; ++n) {
    const std::string to = from + suffix + std::to_string(n);
    // link fails when the name is taken, so an earlier copy is never overwritten.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      syncFolder(folderOf(from));
      return to;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

void failNextWriteBeforeRename(bool fail) { failBeforeRename = fail; }

}  // namespace host::posixfiles
