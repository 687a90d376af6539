#pragma once
#include <optional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

class World;

// A named key-value store kept as one JSON object in <dir>/<name>.json. Values keep the order of
// their keys as written (ordered_json), so a record reads back exactly as the game wrote it.
// Files go through the host (Host::readFile, writeFileAtomically, moveAside), so a crash leaves
// either the old record or the new one. After every write the same bytes go to a second file,
// <name>.last-good.json, which a store whose own file is damaged can fall back to.
class LocalStore {
 public:
  // Folder of every store of the current world (a store keeps the world it was made in); created
  // on the first flush.
  static void setDirectory(const std::string& dir);
  static const std::string& directory();

  // Holds the folder for the life of the host, so a second copy of the game on the same folder
  // is noticed. When it is held elsewhere no store saves (flush fails with savingOff()); the
  // reason is returned. Empty when the folder is held, or could not be held for another reason
  // (a folder that cannot be written: saves then fail with their own reason).
  static std::string claimDirectory();
  // Why no store of this process saves; empty when they do.
  static const std::string& savingOff();
  // Back to the process-start state (no claim, saving on).
  static void reset();

  // A store file larger than this is not a record (a real one is a few kilobytes).
  static constexpr size_t MAXBYTES = 4u << 20;
  // Damaged files moved aside beside the store: only the newest are kept.
  static constexpr int KEPTDAMAGED = 5;

  // The files a store of this name keeps in its folder: the record and its last good copy (both
  // written atomically), and damaged copies moved aside as <record>.damaged-<n>.
  static std::string fileName(const std::string& name) { return name + ".json"; }
  static std::string lastGoodName(const std::string& name) { return name + ".last-good.json"; }
  static constexpr const char* DAMAGEDSUFFIX = ".damaged-";

  explicit LocalStore(std::string name);

  // Opens the file again: afterwards the store is what a new store of the same name would be.
  // A file that still holds exactly the bytes this store last wrote, with nothing set since, is
  // not parsed again (what is in memory is what it holds), so a store kept for the life of the
  // game saves again without rebuilding its document.
  void reopen();

  // What opening found: the file was absent, read fine, was there but is not a JSON object within
  // the limits (Damaged: see keepAside, useLastGood), or could not be read at all, for lack of
  // permission for instance (Unreadable: it is never moved nor replaced, and flush refuses).
  enum class OpenState { Missing, Ok, Damaged, Unreadable };
  OpenState openState() const { return state_; }
  const std::string& openError() const { return error_; }

  bool has(const std::string& key) const;
  // Null json when absent.
  nlohmann::ordered_json get(const std::string& key) const;
  void set(const std::string& key, nlohmann::ordered_json&& value);
  // Same, copying into what the key already holds (no allocation where its shape is unchanged).
  void set(const std::string& key, const nlohmann::ordered_json& value);
  void remove(const std::string& key);
  const nlohmann::ordered_json& data() const { return data_; }

  // Writes the store durably, then its last-good copy. False, with a reason, when it could not;
  // the old file is then intact. A damaged file found at opening is moved aside first rather than
  // overwritten; an unreadable one is never replaced.
  bool flush(std::string* error = nullptr);
  // Moves the file aside to <name>.json.damaged-<n> (never overwriting one; only the newest
  // KEPTDAMAGED such copies stay), whether it was damaged or only not what its owner writes.
  // Returns the new path, or empty when there was no file, it was moved already, or it is
  // unreadable.
  std::string keepAside();
  // Takes the last-good copy's contents in place of what the file held. False (and nothing
  // changed) when there is no usable copy.
  bool useLastGood();
  bool fromLastGood() const { return fromLastGood_; }

  std::string path() const;
  std::string lastGoodPath() const;

 private:
  std::shared_ptr<World> world_;
  std::string name_;
  nlohmann::ordered_json data_ = nlohmann::ordered_json::object();
  OpenState state_ = OpenState::Missing;
  std::string error_;
  bool movedAside_ = false;
  bool fromLastGood_ = false;
  // The bytes of the last flush and whether data_ changed since; a buffer for reopen's read.
  std::string written_, reread_;
  bool changedSinceWrite_ = true;

  void open();
};

}  // namespace rt
