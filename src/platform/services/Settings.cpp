#include "platform/services/Settings.h"

#include <cerrno>
#include <cstring>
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
  // Only a regular file, never more than the cap read: a device or a pipe named here would
  // otherwise be read (or waited on) forever. Read as an asset, not with readFile: the page keeps
  // this file in its own file system, not in the browser's storage.
  Host::AssetFault fault = Host::AssetFault::None;
  std::string why;
  auto in = host().openAsset(path, &why, &fault);
  if (fault == Host::AssetFault::Folder) return fail("cannot read " + path + ": it is a folder");
  if (fault == Host::AssetFault::NotAFile) return fail("cannot read " + path + ": not a regular file");
  if (!in) return fail("cannot read " + path + ": " + why);
  if (in->size() > MAXBYTES)
    return fail(path + " is " + std::to_string(in->size()) + " bytes, more than the " + std::to_string(MAXBYTES) +
                " it may be, too large for a settings file");
  std::string text;
  switch (readAllOf(*in, text, MAXBYTES)) {
    case Host::ReadResult::Ok: break;
    case Host::ReadResult::TooLarge: return fail(path + " grew past the " + std::to_string(MAXBYTES) + " bytes it may be");
    default: return fail("cannot read " + path);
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

// Looks up with find, because indexing would insert the missing key. An unknown key gives an empty
// string.
std::string Settings::get(const std::string& key) {
  auto it = values().find(key);
  return it != values().end() && it->is_string() ? it->get<std::string>() : std::string();
}

void Settings::set(const std::string& key, const std::string& value) { values()[key] = value; }

void Settings::reset() { values() = defined(); }

}  // namespace rt
