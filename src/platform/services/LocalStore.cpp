/*
 * Loads a named JSON object into memory, lets callers edit it there, and writes it back whole on
 * flush. Opening sets state_, which later decides whether flush may replace the file, must move it
 * aside first, or has to refuse. written_ and changedSinceWrite_ together tell reopen whether
 * memory still matches the disk, so that parsing can be skipped. Paths come from the world
 * captured at construction, while the static functions act on the current world.
 */
#include "platform/services/LocalStore.h"

#include <filesystem>

#include "platform/Host.h"
#include "platform/json/Json.h"
#include "platform/World.h"

namespace rt {

namespace fs = std::filesystem;

namespace {


// A store's document from a file's bytes: a JSON object within the limits, or the reason it is not.
bool readDocument(const std::string& text, const std::string& shown, nlohmann::ordered_json& out, std::string& why) {
  // The limit itself is accepted: 4194304 bytes pass, 4194305 do not.
  if (text.size() > LocalStore::MAXBYTES) {
    why = shown + " is too large to be a record (" + std::to_string(text.size()) + " bytes)";
    return false;
  }
  // Parsing into a local leaves out untouched on every failure, which open and useLastGood rely
  // on.
  nlohmann::ordered_json doc;
  std::string fault;
  if (!parseJson(text, doc, &fault)) {
    why = shown + " is not valid JSON (" + fault + ")";
    return false;
  }
  if (!doc.is_object()) {
    why = shown + " does not hold a JSON object";
    return false;
  }
  out = std::move(doc);
  return true;
}

}  // namespace

void LocalStore::setDirectory(const std::string& dir) { World::current().storeDir_ = dir; }
const std::string& LocalStore::directory() { return World::current().storeDir_; }

std::string LocalStore::claimDirectory() {
  std::string why;
  // Only Taken turns saving off; any other result returns an empty string and leaves savingOff_ as
  // it was.
  if (host().lockFolder(World::current().storeDir_, &why) == Host::LockResult::Taken) {
    World::current().savingOff_ = why.empty() ? World::current().storeDir_ + " is in use by another copy of the game" : why;
    return World::current().savingOff_;
  }
  return {};
}

const std::string& LocalStore::savingOff() { return World::current().savingOff_; }

void LocalStore::reset() { World::current().savingOff_.clear(); }

// shared_from_this needs the current world to be owned by a shared_ptr; the store then shares that
// ownership, so world_ stays valid for path and flush.
LocalStore::LocalStore(std::string name) : world_(World::current().shared_from_this()), name_(std::move(name)) { open(); }

void LocalStore::open() {
  const std::string p = path();
  std::string why;
  switch (host().readFile(p, reread_, &why, MAXBYTES)) {
    // state_ is not set here: it is already Missing, from its initializer or from reopen.
    case Host::ReadResult::Missing: return;
    case Host::ReadResult::Failed:
      state_ = OpenState::Unreadable;
      error_ = why.empty() ? "cannot read " + p : why;
      return;
    case Host::ReadResult::TooLarge:
      changedSinceWrite_ = true;
      data_ = nlohmann::ordered_json::object();
      state_ = OpenState::Damaged;
      error_ = why.empty() ? p + " is too large to be a record" : why + ", too large to be a record";
      return;
    case Host::ReadResult::Ok: break;
  }
  // Both tests are needed. Equal bytes alone would keep unsaved edits in data_, and the flag, true
  // from the start, stops a new store's empty written_ from matching an empty file.
  if (!changedSinceWrite_ && reread_ == written_) {
    state_ = OpenState::Ok;
    return;
  }
  // Stays true even after a good parse, because written_ holds the last flushed bytes, not these;
  // reopen therefore parses each time until the next flush.
  changedSinceWrite_ = true;
  data_ = nlohmann::ordered_json::object();
  if (!readDocument(reread_, p, data_, error_)) {
    state_ = OpenState::Damaged;
    return;
  }
  state_ = OpenState::Ok;
}

void LocalStore::reopen() {
  state_ = OpenState::Missing;
  error_.clear();
  movedAside_ = false;
  fromLastGood_ = false;
  open();
  // Not there, or not readable: a new store would start empty.
  if (state_ == OpenState::Missing || state_ == OpenState::Unreadable) {
    data_ = nlohmann::ordered_json::object();
    // data_ no longer matches written_, so if the old bytes reappear on disk they must be parsed
    // again.
    changedSinceWrite_ = true;
  }
}

std::string LocalStore::path() const { return (fs::path(world_->storeDir_) / fileName(name_)).string(); }

std::string LocalStore::lastGoodPath() const { return (fs::path(world_->storeDir_) / lastGoodName(name_)).string(); }

bool LocalStore::has(const std::string& key) const { return data_.contains(key); }

nlohmann::ordered_json LocalStore::get(const std::string& key) const {
  auto it = data_.find(key);
  return it != data_.end() ? *it : nlohmann::ordered_json();
}

void LocalStore::set(const std::string& key, nlohmann::ordered_json&& value) {
  data_[key] = std::move(value);
  changedSinceWrite_ = true;
}

void LocalStore::set(const std::string& key, const nlohmann::ordered_json& value) {
  auto it = data_.find(key);
  if (it == data_.end()) data_[key] = value;
  else assignInPlace(*it, value);
  changedSinceWrite_ = true;
}

void LocalStore::remove(const std::string& key) {
  data_.erase(key);
  changedSinceWrite_ = true;
}

// Refusals and encoding come before any file is touched, so a value that dump rejects, such as a
// string with invalid UTF-8, leaves the disk as it was.
bool LocalStore::flush(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!world_->savingOff_.empty()) return fail(world_->savingOff_);
  if (state_ == OpenState::Unreadable)
    return fail("the saved record " + path() + " could not be read (" + error_ + "), so it is not replaced");
  std::string text;
  try {
    text = data_.dump(1, '\t') + "\n";
  } catch (const std::exception& e) {
    return fail(std::string("cannot encode the store: ") + e.what());
  }
  // Never write over a damaged record: it is moved aside and kept.
  if (state_ == OpenState::Damaged && !movedAside_ && keepAside().empty()) {
    // An empty result from keepAside can also mean the file has since vanished; then nothing can
    // be overwritten and the save goes on.
    std::string ignored;
    if (host().readFile(path(), ignored, nullptr, MAXBYTES) != Host::ReadResult::Missing)
      return fail("cannot move aside the damaged " + path());
  }
  if (!host().writeFileAtomically(path(), text, error)) return false;
  // The file is now a good record, so the next flush replaces it without moving it aside.
  state_ = OpenState::Ok;
  // The second copy only ever holds bytes that were just written whole; if it cannot be written
  // the save itself still stands.
  host().writeFileAtomically(lastGoodPath(), text, nullptr);
  // Moved only after both writes have used text.
  written_ = std::move(text);
  changedSinceWrite_ = false;
  return true;
}

std::string LocalStore::keepAside() {
  // A copy that does not hold the folder touches nothing in it.
  if (state_ == OpenState::Missing || state_ == OpenState::Unreadable || movedAside_ || !world_->savingOff_.empty())
    return {};
  std::string to = host().moveAside(path(), DAMAGEDSUFFIX, KEPTDAMAGED);
  // Set only on success, so a failed move can be tried again.
  if (!to.empty()) movedAside_ = true;
  return to;
}

bool LocalStore::useLastGood() {
  std::string text, why;
  if (host().readFile(lastGoodPath(), text, &why, MAXBYTES) != Host::ReadResult::Ok) return false;
  nlohmann::ordered_json doc;
  if (!readDocument(text, lastGoodPath(), doc, why)) return false;
  // state_ stays as opening left it: after a Damaged open, the next flush still moves the bad file
  // aside before writing this data.
  data_ = std::move(doc);
  changedSinceWrite_ = true;
  fromLastGood_ = true;
  return true;
}

}  // namespace rt
