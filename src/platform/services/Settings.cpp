#include "platform/services/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rt {

namespace {

// Every address starts empty, so nothing is opened or requested until a player or a packager
// sets one.
const nlohmann::json& builtIn() {
  static const nlohmann::json d = {
      {"moreGamesBaseUrl", ""}, {"houseAdBaseUrl", ""},  {"storeWebBaseUrl", ""},
      {"portalBaseUrl", ""},    {"siteUrl", ""},         {"siteRef", ""},
      {"appId", "com.drubble.game"}, {"developerName", "Drubble Team"},
      {"supportEmail", ""},     {"analyticsUrl", ""},    {"analyticsId", ""},
  };
  return d;
}

nlohmann::json& values() {
  static nlohmann::json v = builtIn();
  return v;
}

}  // namespace

const nlohmann::json& Settings::defaults() { return builtIn(); }

bool Settings::loadFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) return fail(path + " is not valid JSON");
  if (!doc.is_object()) return fail(path + " is not a JSON object");
  // Check everything first: a bad file changes nothing.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!builtIn().contains(it.key())) return fail("unknown setting \"" + it.key() + "\"");
    if (!it.value().is_string()) return fail("setting \"" + it.key() + "\" is not a string");
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) values()[it.key()] = it.value();
  return true;
}

std::string Settings::userFilePath() {
  namespace fs = std::filesystem;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    return (fs::path(x) / "drubble" / "settings.json").string();
  if (const char* h = std::getenv("HOME"); h && *h)
    return (fs::path(h) / ".config" / "drubble" / "settings.json").string();
  return {};
}

bool Settings::loadUserFile(std::string* error) {
  std::string path = userFilePath();
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return true;
  return loadFile(path, error);
}

std::string Settings::get(const std::string& key) {
  auto it = values().find(key);
  return it != values().end() && it->is_string() ? it->get<std::string>() : std::string();
}

void Settings::set(const std::string& key, const std::string& value) { values()[key] = value; }

void Settings::reset() { values() = builtIn(); }

}  // namespace rt
