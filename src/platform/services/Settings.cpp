#include "platform/services/Settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Host.h"
#include "platform/json/Json.h"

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
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return fail("cannot read " + path + ": it is a folder");
  std::string text, why;
  // Only a regular file, never more than the cap read: a device or a pipe named here would
  // otherwise be read forever.
  switch (host().readFile(path, text, &why, MAXBYTES)) {
    case Host::ReadResult::Ok: break;
    case Host::ReadResult::Missing: return fail("cannot read " + path + ": " + std::strerror(ENOENT));
    case Host::ReadResult::TooLarge: return fail(why + ", too large for a settings file");
    case Host::ReadResult::Failed: return fail(why.empty() ? "cannot read " + path : why);
  }
  return loadText(text, path, error);
}

bool Settings::loadText(const std::string& text, const std::string& origin, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  nlohmann::json doc;
  std::string why;
  if (!rt::parseJson(text, doc, &why)) return fail(origin + " is not valid JSON: " + why);
  if (!doc.is_object()) return fail(origin + " is not a JSON object");
  // Check everything first: a bad file changes nothing.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!defined().contains(it.key())) return fail("unknown setting \"" + it.key() + "\"");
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

void Settings::reset() { values() = defined(); }

}  // namespace rt
