#include "hosts/common/PosixFiles.h"

#include "hosts/common/OwnFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace host::posixfiles {

namespace fs = std::filesystem;

namespace {

// Armed from outside and cleared by the write that trips over it, so one arming fails one write. A
// write that fails earlier leaves it armed.
bool failBeforeRename = false;

// A rename or a new name lives in the folder, not in the file, so syncing the file alone would not
// make it last through a power cut.
bool syncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// Reads errno, so it must run before any other call that could change it.
std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool writeAll(int fd, const char* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// The folder part of a file's path ("." for a bare name), by plain string steps: a save makes no
// path objects.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // Repeated slashes are dropped with the last one: "a//b" gives "a". For "/b" nothing is left
  // before the slash, so the answer is the root.
  size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  return end == 0 ? std::string("/") : path.substr(0, end);
}


rt::Host::ReadResult read(const std::string& path, std::string& out, std::string* error, size_t maxBytes) {
  // Non-blocking, so a named pipe in place of the file cannot hang the game at its open.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
  auto tooLarge = [&](const std::string& size) {
    if (error) *error = path + " is " + size + " bytes, more than the " + std::to_string(maxBytes) + " it may be";
    ::close(fd);
    out.clear();
    return rt::Host::ReadResult::TooLarge;
  };
  // The size first, so a huge (or sparse) file is never read; then no more than one byte past
  // the cap, for a file that grows while it is read.
  if (uint64_t(st.st_size) > maxBytes) return tooLarge(std::to_string(st.st_size));
  out.clear();
  out.reserve(size_t(st.st_size));
  char buf[65536];
  for (;;) {
    const size_t room = maxBytes + 1 - out.size();
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, room));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = errnoText("cannot read " + path);
      ::close(fd);
      return rt::Host::ReadResult::Failed;
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
    if (out.size() > maxBytes) return tooLarge("over " + std::to_string(maxBytes));
  }
  ::close(fd);
  return rt::Host::ReadResult::Ok;
}

namespace {

// Buffered: the PNG reader asks for a chunk's few header bytes at a time, which would otherwise
// be a system call each.
class FileStream final : public rt::AssetStream {
 public:
  FileStream(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileStream() override { ::close(fd_); }
  long read(void* buf, size_t n) override {
    if (at_ == end_) {
      if (n >= sizeof buf_) return readFile(buf, n);
      const long got = readFile(buf_, sizeof buf_);
      if (got <= 0) return got;
      at_ = 0, end_ = size_t(got);
    }
    n = std::min(n, end_ - at_);
    std::memcpy(buf, buf_ + at_, n);
    at_ += n;
    return long(n);
  }
  uint64_t size() const override { return size_; }

 private:
  long readFile(void* buf, size_t n) {
    for (;;) {
      const ssize_t got = ::read(fd_, buf, n);
      if (got < 0 && errno == EINTR) continue;
      return got < 0 ? -1 : long(got);
    }
  }

  int fd_;
  uint64_t size_;
  char buf_[65536];
  size_t at_ = 0, end_ = 0;
};

}  // namespace

std::unique_ptr<rt::AssetStream> openAsset(const std::string& path, std::string* error,
                                           rt::Host::AssetFault* fault) {
  auto failed = [&](rt::Host::AssetFault f, std::string why) {
    if (error) *error = std::move(why);
    if (fault) *fault = f;
    return nullptr;
  };
  // Non-blocking, so a named pipe in place of the file cannot hang the game at its open; reads of
  // a regular file never wait either way.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    struct stat st {};
    if (e == ENOENT || e == ENOTDIR) return failed(rt::Host::AssetFault::Missing, std::strerror(e));
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return failed(rt::Host::AssetFault::Folder, "a folder");
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return failed(rt::Host::AssetFault::NotAFile, "not a regular file");
    return failed(rt::Host::AssetFault::Unreadable, std::strerror(e));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return failed(rt::Host::AssetFault::Folder, "a folder");
    return failed(rt::Host::AssetFault::NotAFile, "not a regular file");
  }
  if (fault) *fault = rt::Host::AssetFault::None;
  return std::make_unique<FileStream>(fd, uint64_t(st.st_size));
}

rt::Host::ReadResult listAssets(const std::string& folder, std::vector<std::string>& names, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return rt::Host::ReadResult::Missing;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) {
    if (error) *error = ec.message();
    return rt::Host::ReadResult::Failed;
  }
  return rt::Host::ReadResult::Ok;
}

namespace {

enum class Step { None, Create, Write, Flush, Rename };

// The crash test's kill point, from the environment at each write.
struct KillPoint {
  Step step = Step::None;
  long long write = 1;
};

// The value is a step name with an optional count: "write:3" kills the third write half way,
// "write" alone the first. An unknown name leaves None, which no kill point passes, so nothing
// happens.
KillPoint killPoint() {
  KillPoint k;
  const char* v = std::getenv("DRUBBLE_KILL_DURING_SAVE");
  if (!v || !*v) return k;
  const std::string s = v;
  const std::string name = s.substr(0, s.find(':'));
  if (name == "create") k.step = Step::Create;
  else if (name == "write") k.step = Step::Write;
  else if (name == "flush") k.step = Step::Flush;
  else if (name == "rename") k.step = Step::Rename;
  if (auto colon = s.find(':'); colon != std::string::npos) k.write = std::atoll(s.c_str() + colon + 1);
  return k;
}

// Counts attempts, including those that fail after the folder is ready; the kill point's number is
// matched against it.
long long writesSeen = 0;

// SIGKILL cannot be caught, so no destructor or cleanup runs and the disk is left as a real crash
// would leave it.
void maybeDie(const KillPoint& k, Step at, long long writeNumber) {
  if (k.step == at && k.write == writeNumber) ::kill(::getpid(), SIGKILL);
}

// Temporary files of atomic writes: ".<target name>.tmp-XXXXXX" beside the target.
constexpr const char* kTempMark = ".tmp-";

// Beside the target because rename cannot cross file systems. "saves/a.json" becomes
// "saves/.a.json.tmp-XXXXXX"; mkostemp replaces the six X's.
std::string tempTemplate(const std::string& target) {
  const size_t nameAt = target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1;
  std::string t;
  t.reserve(target.size() + 16);
  t.append(target, 0, nameAt).append(".").append(target, nameAt, std::string::npos).append(kTempMark).append("XXXXXX");
  return t;
}

mode_t fileMode() {
  // What a plain create would give: 0644 less the process's umask; the owner can always read and
  // write it back (the page's in-memory files report a mask of everything).
  static const mode_t mode = [] {
    // The umask can only be read by setting it, so it is put back at once. The static keeps this
    // to one time. A umask of 022 gives 0644, 077 gives 0600.
    mode_t m = ::umask(022);
    ::umask(m);
    return mode_t((0644 & ~m) | 0600);
  }();
  return mode;
}

}  // namespace

// False with the reason in error when a step fails. Up to the rename the target is untouched and
// the temporary file is removed; after it the new bytes are in place.
bool writeAtomically(const std::string& target, const std::string& bytes, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::string dir = folderOf(target);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create " + dir + ": " + ec.message());
    // The new folder's own entry must reach the disk too.
    syncFolder(folderOf(fs::path(dir).lexically_normal().string()));
  }

  const KillPoint kill = killPoint();
  const long long writeNumber = ++writesSeen;
  std::string tmp = tempTemplate(target);
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail(errnoText("cannot create a temporary file in " + dir));
  maybeDie(kill, Step::Create, writeNumber);
  // For failures while fd is still open. The callers build their text first, as arguments, so
  // close and unlink cannot disturb the errno it reports.
  auto abandon = [&](const std::string& why) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(why);
  };
  if (::fchmod(fd, fileMode()) != 0) return abandon(errnoText("cannot set the mode of " + tmp));
  // Written in two parts so that the kill point between them leaves a truly partial file: 5 bytes
  // go as 2 and then 3.
  const size_t half = bytes.size() / 2;
  if (!writeAll(fd, bytes.data(), half)) return abandon(errnoText("cannot write " + tmp));
  maybeDie(kill, Step::Write, writeNumber);
  if (!writeAll(fd, bytes.data() + half, bytes.size() - half)) return abandon(errnoText("cannot write " + tmp));
  // Must come before the rename, or a power cut could leave the new name pointing at bytes that
  // never reached the disk.
  if (::fsync(fd) != 0) return abandon(errnoText("cannot sync " + tmp));
  if (::close(fd) != 0) {
    std::string why = errnoText("cannot close " + tmp);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  maybeDie(kill, Step::Flush, writeNumber);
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
  maybeDie(kill, Step::Rename, writeNumber);
  // A failure here comes after the rename: the target already reads as the new bytes, but they are
  // not known to survive a power cut.
  if (!syncFolder(dir)) return fail(errnoText("cannot sync the folder " + dir));
  return true;
}

// Renames a file to its name, the suffix and the next free number, and returns the new path, or an
// empty string if it could not be moved. With copies 1 and 4 present the new one is 5, since
// numbering goes on from the highest. A negative keep leaves every copy.
std::string moveAside(const std::string& from, const std::string& suffix, int keep) {
  const fs::path src(from);
  const std::string dir = folderOf(from);
  const std::string prefix = src.filename().string() + suffix;
  // The copies there are, by number.
  auto copies = [&] {
    std::vector<long long> numbers;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string digits = name.substr(prefix.size());
      // Fifteen digits fit a long long with room to add one; longer or non-numeric endings are not
      // counted as copies.
      if (digits.size() > 15 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
      numbers.push_back(std::atoll(digits.c_str()));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  };
  std::vector<long long> have = copies();
  long long n = have.empty() ? 1 : have.back() + 1;
  std::string moved;
  for (int tries = 0; tries < 1000 && moved.empty(); ++tries, ++n) {
    const std::string to = from + suffix + std::to_string(n);
    // link fails when the name is taken, so an earlier copy is never overwritten.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      moved = to;
    } else if (errno != EEXIST) {
      return {};
    }
  }
  if (moved.empty()) return {};
  // Listed again to include the new copy. The lowest numbers go first: with 1, 2, 3 and keep 2,
  // only 1 is deleted.
  have = copies();
  for (size_t i = 0; keep >= 0 && have.size() > size_t(keep) && i < have.size() - size_t(keep); ++i)
    ::unlink((from + suffix + std::to_string(have[i])).c_str());
  syncFolder(dir);
  return moved;
}

// Gives different spellings of one folder the same text: links are resolved as far as the path
// exists, and trailing slashes go, except for the root itself.
std::string folderKey(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(folder.empty() ? "." : folder), ec);
  if (ec) p = fs::absolute(fs::path(folder), ec).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

rt::Host::LockResult lockFolder(const std::string& folder, int* fdOut, std::string* error) {
  using R = rt::Host::LockResult;
  auto fail = [&](R r, const std::string& why) {
    if (error) *error = why;
    return r;
  };
  const std::string dir = folder.empty() ? std::string(".") : folder;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return fail(R::Failed, "cannot create " + dir + ": " + ec.message());
  }
  // A lock file only its owner can open (so nobody else can hold it), locked by an open file
  // description: two holders in one process exclude each other as two processes do.
  const std::string lockPath = (fs::path(dir) / ownfiles::lockName()).string();
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) return fail(R::Failed, errnoText("cannot open " + lockPath));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(R::Failed, "cannot lock " + dir + ": " + lockPath + " is not a regular file");
  }
  if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::fchmod(fd, 0600);
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  const int setLock = F_OFD_SETLK;
#else
  const int setLock = F_SETLK;  // a system without open-file-description locks (the page's)
#endif
  if (::fcntl(fd, setLock, &lk) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    if (e == EAGAIN || e == EACCES) return fail(R::Taken, dir + " is in use by another copy of the game");
    return fail(R::Failed, errnoText("cannot lock " + dir));
  }
  // Nobody else writes here now: what an earlier write of ours left half done goes, and only that.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (ownfiles::isOwnTemp(it->path().filename().string()) && it->is_regular_file(ec)) ::unlink(it->path().c_str());
  }
  *fdOut = fd;
  return R::Held;
}

// Closing the descriptor drops the lock. A negative fd means none is held.
void unlockFolder(int fd) {
  if (fd >= 0) ::close(fd);
}

void failNextWriteBeforeRename(bool fail) { failBeforeRename = fail; }

long long writesSoFar() { return writesSeen; }

}  // namespace host::posixfiles
