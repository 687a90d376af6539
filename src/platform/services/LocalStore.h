#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

// A named key-value store kept as one JSON object in <dir>/<name>.json. Values keep the order of
// their keys as written (ordered_json), so a record reads back exactly as the game wrote it.
// Files go through the host (Host::readFile, writeFileAtomically, moveAside), so a crash leaves
// either the old record or the new one.
class LocalStore {
 public:
  // Folder of every store; created on the first flush.
  static void setDirectory(const std::string& dir);
  static const std::string& directory();
  // --save-dir, else $DRUBBLE_SAVE_DIR, else $XDG_DATA_HOME/drubble, else ~/.local/share/drubble.
  static std::string defaultDirectory();

  explicit LocalStore(std::string name);

  // What opening found: the file was absent, read fine, or was there but could not be read as a
  // JSON object (it is then left untouched on disk; see quarantine).
  enum class OpenState { Missing, Ok, Unreadable };
  OpenState openState() const { return state_; }
  const std::string& openError() const { return error_; }

  bool has(const std::string& key) const;
  // Null json when absent.
  nlohmann::ordered_json get(const std::string& key) const;
  void set(const std::string& key, nlohmann::ordered_json value);
  void remove(const std::string& key);
  const nlohmann::ordered_json& data() const { return data_; }

  // Writes the store durably. False, with a reason, when it could not; the old file is then intact.
  // An unreadable file found at opening is quarantined first rather than overwritten.
  bool flush(std::string* error = nullptr);
  // Moves an unreadable file aside to <name>.json.damaged-<n> (never overwriting one); returns the
  // new path, or empty when nothing was moved.
  std::string quarantine();
  // Moves the file aside the same way whatever opening found: for a file that reads as JSON but is
  // not what its owner writes. Empty when there was no file or it was moved already.
  std::string keepAside();

  std::string path() const;

 private:
  std::string name_;
  nlohmann::ordered_json data_ = nlohmann::ordered_json::object();
  OpenState state_ = OpenState::Missing;
  std::string error_;
  bool quarantined_ = false;
};

}  // namespace rt
