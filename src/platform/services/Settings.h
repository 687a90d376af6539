#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

// Outbound hosts, ids and the analytics endpoint: string settings with built-in defaults,
// overridden by a JSON object file (--settings FILE, else $XDG_CONFIG_HOME/drubble/settings.json).
// An empty or absent value turns the feature that uses it off.
class Settings {
 public:
  // Loads the file over the defaults. False, with a reason, when the file exists but is not a JSON
  // object of strings; the defaults then stay in force.
  static bool loadFile(const std::string& path, std::string* error = nullptr);
  // The user's settings file if there is one (a missing file is not an error).
  static bool loadUserFile(std::string* error = nullptr);
  static std::string userFilePath();
  static std::string get(const std::string& key);
  static void set(const std::string& key, const std::string& value);
  static void reset();  // back to the built-in defaults
  static const nlohmann::json& defaults();
};

}  // namespace rt
