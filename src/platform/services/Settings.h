#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

// String settings: the game defines its keys and their defaults, and a JSON object file (the host
// names it: --settings FILE, else the user's) or text (the web page's settings.json) overrides
// them. A key the game did not define is an error.
class Settings {
 public:
  // The keys and their defaults, all strings; every value goes back to its default.
  static void define(const nlohmann::json& defaults);
  // A settings file is a few hundred bytes; one larger than this is not one.
  static constexpr size_t MAXBYTES = 1u << 20;
  // Loads the file over the defaults. False, with a reason, when it is not a regular file within
  // MAXBYTES holding a JSON object of strings; the defaults then stay in force.
  static bool loadFile(const std::string& path, std::string* error = nullptr);
  // The same for text read elsewhere; `origin` names it in messages.
  static bool loadText(const std::string& text, const std::string& origin, std::string* error = nullptr);
  static std::string get(const std::string& key);
  static void set(const std::string& key, const std::string& value);
  static void reset();  // every value back to its defined default
  static const nlohmann::json& defaults();
};

}  // namespace rt
