#include "platform/services/LocalStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rt {

namespace fs = std::filesystem;

namespace {

std::string& dirRef() {
  static std::string d;
  return d;
}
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

}  // namespace

void LocalStore::setDirectory(const std::string& dir) { dirRef() = dir; }
const std::string& LocalStore::directory() { return dirRef(); }

std::string LocalStore::defaultDirectory() {
  if (const char* d = std::getenv("DRUBBLE_SAVE_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return (fs::path(x) / "drubble").string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local" / "share" / "drubble").string();
  return "drubble-save";
}

LocalStore::LocalStore(std::string name) : name_(std::move(name)) {
  const std::string p = path();
  std::error_code ec;
  if (!fs::exists(p, ec)) return;  // Missing
  state_ = OpenState::Unreadable;
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    error_ = "cannot read " + p;
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error_ = "cannot read " + p;
    return;
  }
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) {
    error_ = p + " is not valid JSON";
    return;
  }
  if (!doc.is_object()) {
    error_ = p + " does not hold a JSON object";
    return;
  }
  data_ = std::move(doc);
  state_ = OpenState::Ok;
}

std::string LocalStore::path() const { return (fs::path(dirRef()) / (name_ + ".json")).string(); }

bool LocalStore::has(const std::string& key) const { return data_.contains(key); }

nlohmann::ordered_json LocalStore::get(const std::string& key) const {
  auto it = data_.find(key);
  return it != data_.end() ? *it : nlohmann::ordered_json();
}

void LocalStore::set(const std::string& key, nlohmann::ordered_json value) { data_[key] = std::move(value); }

void LocalStore::remove(const std::string& key) { data_.erase(key); }

bool LocalStore::flush(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string text;
  try {
    text = data_.dump(1, '\t') + "\n";
  } catch (const std::exception& e) {
    return fail(std::string("cannot encode the store: ") + e.what());
  }
  const std::string dir = dirRef().empty() ? std::string(".") : dirRef();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create " + dir + ": " + ec.message());

  // Never write over a record that could not be read: it is moved aside and kept.
  if (state_ == OpenState::Unreadable && !quarantined_) {
    if (fs::exists(path(), ec) && quarantine().empty()) return fail("cannot move aside the unreadable " + path());
  }

  const std::string target = path();
  const std::string tmp = target + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errnoText("cannot create " + tmp));
  if (!writeAll(fd, text)) {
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
    return fail("flush made to fail before the rename of " + tmp);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    std::string why = errnoText("cannot rename " + tmp + " to " + target);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  if (!syncFolder(dir)) return fail(errnoText("cannot sync the folder " + dir));
  return true;
}

std::string LocalStore::quarantine() {
  if (state_ != OpenState::Unreadable) return {};
  return keepAside();
}

std::string LocalStore::keepAside() {
  if (state_ == OpenState::Missing || quarantined_) return {};
  const std::string from = path();
  for (int n = 1; n < 100000; ++n) {
    const std::string to = from + ".damaged-" + std::to_string(n);
    // link fails when the name is taken, so an earlier damaged copy is never overwritten.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      syncFolder(dirRef().empty() ? std::string(".") : dirRef());
      quarantined_ = true;
      return to;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

void LocalStore::failNextFlushBeforeRename(bool fail) { failBeforeRename = fail; }

}  // namespace rt
