#include "platform/services/LocalStore.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Host.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

std::string& dirRef() {
  static std::string d;
  return d;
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
  std::string text;
  std::string why;
  switch (host().readFile(p, text, &why)) {
    case Host::ReadResult::Missing: return;
    case Host::ReadResult::Failed:
      state_ = OpenState::Unreadable;
      error_ = why.empty() ? "cannot read " + p : why;
      return;
    case Host::ReadResult::Ok: break;
  }
  state_ = OpenState::Unreadable;
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text, nullptr, false);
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
  // Never write over a record that could not be read: it is moved aside and kept.
  if (state_ == OpenState::Unreadable && !quarantined_ && quarantine().empty()) {
    std::string ignored;
    if (host().readFile(path(), ignored, nullptr) != Host::ReadResult::Missing)
      return fail("cannot move aside the unreadable " + path());
  }
  return host().writeFileAtomically(path(), text, error);
}

std::string LocalStore::quarantine() {
  if (state_ != OpenState::Unreadable) return {};
  return keepAside();
}

std::string LocalStore::keepAside() {
  if (state_ == OpenState::Missing || quarantined_) return {};
  std::string to = host().moveAside(path(), ".damaged-");
  if (!to.empty()) quarantined_ = true;
  return to;
}

}  // namespace rt
