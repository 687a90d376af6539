/*
 * Keeps string settings in two JSON objects: the defined keys with their defaults, and the values
 * in force. define fills both, so it has to run before any load: loading checks keys against the
 * defined ones, and a later define discards every override. Loading a file reads it whole and
 * hands the text to loadText, which validates it and merges it into the values.
 */
#include "platform/services/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rt {

namespace {

// The keys the game defined, with their defaults.
nlohmann::json& defined() {
  static nlohmann::json d = nlohmann::json::object();
  return d;
}

nlohmann::json& values() {
  static nlohmann::json v = nlohmann::json::object();
  return v;
}

}  // namespace

void Settings::define(const nlohmann::json& defaults) {
  defined() = defaults;
  values() = defaults;
}

const nlohmann::json& Settings::defaults() { return defined(); }

bool Settings::loadFile(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return loadText(text.str(), path, error);
}

bool Settings::loadText(const std::string& text, const std::string& origin, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // With exceptions turned off, bad input yields a discarded value, which the next check turns
  // into a message.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return fail(origin + " is not valid JSON");
  if (!doc.is_object()) return fail(origin + " is not a JSON object");
  // Check everything first: a bad file changes nothing.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!defined().contains(it.key())) return fail("unknown setting \"" + it.key() + "\"");
    if (!it.value().is_string()) return fail("setting \"" + it.key() + "\" is not a string");
  }
  // Only the keys present are replaced, so a second load layers over the first and the others keep
  // their current value.
  for (auto it = doc.begin(); it != doc.end(); ++it) values()[it.key()] = it.value();
  return true;
}

std::string Settings::userFilePath() {
  namespace fs = std::filesystem;
  // A relative XDG_CONFIG_HOME is ignored and HOME is tried instead.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    return (fs::path(x) / "drubble" / "settings.json").string();
  if (const char* h = std::getenv("HOME"); h && *h)
    return (fs::path(h) / ".config" / "drubble" / "settings.json").string();
  return {};
}

bool Settings::loadUserFile(std::string* error) {
  std::string path = userFilePath();
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as missing,
  // which is success.
  if (path.empty() || !std::filesystem::exists(path, ec)) return true;
  return loadFile(path, error);
}

// Looks up with find, because indexing would insert the missing key. An unknown key gives an empty
// string.
std::string Settings::get(const std::string& key) {
  auto it = values().find(key);
  return it != values().end() && it->is_string() ? it->get<std::string>() : std::string();
}

void Settings::set(const std::string& key, const std::string& value) { values()[key] = value; }

void Settings::reset() { values() = defined(); }

}  // namespace rt
