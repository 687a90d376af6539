#include "platform/services/Settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
  // Only a regular file, never more than the cap read: a device or a pipe named here would
  // otherwise be read (or waited on) forever. Read with the standard library, not the host: the
  // page keeps this file in its own file system, not in the browser's storage.
  const auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st))
    return fail("cannot read " + path + ": " + (ec ? ec.message() : std::string(std::strerror(ENOENT))));
  if (!std::filesystem::is_regular_file(st)) return fail("cannot read " + path + ": not a regular file");
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > MAXBYTES)
    return fail(path + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(MAXBYTES) +
                " it may be, too large for a settings file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read " + path + ": " + std::strerror(errno));
  std::string text(MAXBYTES + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  if (in.bad()) return fail("cannot read " + path);
  text.resize(size_t(in.gcount()));
  if (text.size() > MAXBYTES) return fail(path + " grew past the " + std::to_string(MAXBYTES) + " bytes it may be");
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

std::string Settings::get(const std::string& key) {
  auto it = values().find(key);
  return it != values().end() && it->is_string() ? it->get<std::string>() : std::string();
}

void Settings::set(const std::string& key, const std::string& value) { values()[key] = value; }

void Settings::reset() { values() = defined(); }

}  // namespace rt
