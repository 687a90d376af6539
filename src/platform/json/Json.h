#pragma once
// The one way every JSON input is read (the record, settings, the house-ad list, recordings, the
// art library, the art compiler's manifests). Header only, so the build tools use it too.
//
// On top of plain parsing it refuses:
//   - nesting deeper than a fixed bound: copying, comparing and writing a value recurse once per
//     level, so a small file nested a hundred thousand levels deep would overflow the stack;
//   - a key given twice in one object (a plain parser silently keeps one of them);
//   - trailing bytes, invalid UTF-8, and everything else the grammar does not allow.
// Objects are built without the ordered kind's linear search per key, so an object with many
// keys reads in linear time.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {

struct JsonLimits {
  // Containers inside containers: 1 for a flat object or list, 0 for a bare value.
  int maxDepth = 64;
  bool rejectDuplicateKeys = true;
};

// Reads `text` into `out`. False with a reason (and `out` null) when the text is not one JSON
// value within the limits.
template <class Json>
bool parseJson(std::string_view text, Json& out, std::string* error = nullptr, const JsonLimits& limits = {});

// Makes `to` equal to `from`, reusing what `to` already holds where the two have the same shape
// (objects with the same keys in the same order, lists of the same length, strings that fit):
// saving a record that changed only in its numbers allocates nothing. Depth as parseJson's bound.
template <class Json>
void assignInPlace(Json& to, const Json& from) {
  if (to.type() == from.type()) {
    if (from.is_object() && to.size() == from.size()) {
      auto t = to.begin();
      bool sameKeys = true;
      for (auto f = from.begin(); f != from.end() && sameKeys; ++f, ++t) sameKeys = t.key() == f.key();
      if (sameKeys) {
        t = to.begin();
        for (auto f = from.begin(); f != from.end(); ++f, ++t) assignInPlace(t.value(), f.value());
        return;
      }
    } else if (from.is_array() && to.size() == from.size()) {
      for (size_t i = 0; i < from.size(); ++i) assignInPlace(to[i], from[i]);
      return;
    } else if (from.is_string()) {
      to.template get_ref<typename Json::string_t&>() = from.template get_ref<const typename Json::string_t&>();
      return;
    }
  }
  to = from;
}

namespace jsondetail {

template <class Json>
class Builder {
 public:
  using number_integer_t = typename Json::number_integer_t;
  using number_unsigned_t = typename Json::number_unsigned_t;
  using number_float_t = typename Json::number_float_t;
  using string_t = typename Json::string_t;
  using binary_t = typename Json::binary_t;

  Builder(Json& root, const JsonLimits& limits) : root_(root), limits_(limits) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
  bool string(string_t& v) { return put(Json(std::move(v))); }
  bool binary(binary_t&) { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& k) {
    Frame& f = stack_.back();
    auto& obj = f.value->template get_ref<typename Json::object_t&>();
    if constexpr (requires { typename Json::object_t::Container; }) {
      if (!limits_.rejectDuplicateKeys) {
        f.pendingValue = &obj[k];  // the last of a repeated key wins
        return true;
      }
      using Base = typename Json::object_t::Container;
      Base& items = static_cast<Base&>(obj);
      // A small object is searched; a large one gets a set of its keys, so a file of many keys
      // still reads in linear time.
      bool repeated = false;
      if (items.size() < kSearched) {
        for (auto& item : items) repeated = repeated || item.first == k;
      } else {
        if (!f.keys) {
          f.keys = std::make_unique<std::unordered_set<std::string>>();
          for (auto& item : items) f.keys->insert(item.first);
        }
        repeated = !f.keys->insert(k).second;
      }
      if (repeated) return fail("the key \"" + shortText(k) + "\" is given twice in one object");
      // Appended directly: the key is known to be new, and the ordered map's own insert
      // searches every key before it.
      items.emplace_back(std::move(k), nullptr);
      f.pendingValue = &static_cast<Base&>(obj).back().second;
    } else {
      auto [it, inserted] = obj.emplace(k, nullptr);
      if (!inserted && limits_.rejectDuplicateKeys) return fail("the key \"" + shortText(k) + "\" is given twice in one object");
      f.pendingValue = &it->second;
    }
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    if (error_.empty()) {
      std::string what = ex.what();
      auto at = what.find("] ");
      error_ = at == std::string::npos ? what : what.substr(at + 2);
      // The parser quotes what it last read, which can be a whole line of the input.
      if (error_.size() > 160) error_ = error_.substr(0, 160) + "...";
    }
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  struct Frame {
    Json* value;
    Json* pendingValue = nullptr;  // an object's slot for the value after its key
    std::unique_ptr<std::unordered_set<std::string>> keys;  // large ordered objects only
  };
  static constexpr std::size_t kSearched = 16;

  static std::string shortText(const std::string& s) { return s.size() > 40 ? s.substr(0, 40) + "..." : s; }

  bool fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

  // Where the next value goes: the root, the slot after an object's key, or the end of a list.
  Json* slot() {
    if (stack_.empty()) return &root_;
    Frame& f = stack_.back();
    if (f.value->is_object()) {
      Json* s = f.pendingValue;
      f.pendingValue = nullptr;
      return s;
    }
    auto& arr = f.value->template get_ref<typename Json::array_t&>();
    arr.emplace_back(nullptr);
    return &arr.back();
  }

  bool put(Json&& v) {
    *slot() = std::move(v);
    return true;
  }

  bool open(Json&& container) {
    if (int(stack_.size()) >= limits_.maxDepth)
      return fail("nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
    Json* s = slot();
    *s = std::move(container);
    stack_.push_back(Frame{s, nullptr, {}});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  const JsonLimits& limits_;
  // Pointers stay valid: a container only grows while it is the innermost one open.
  std::vector<Frame> stack_;
  std::string error_;
};

}  // namespace jsondetail

template <class Json>
bool parseJson(std::string_view text, Json& out, std::string* error, const JsonLimits& limits) {
  Json result;
  jsondetail::Builder<Json> builder(result, limits);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception& e) {
    // Out of memory, or a fault the parser reports by throwing.
    if (error) *error = e.what();
    out = nullptr;
    return false;
  }
  if (!ok) {
    if (error) *error = builder.error().empty() ? std::string("not valid JSON") : builder.error();
    out = nullptr;
    return false;
  }
  out = std::move(result);
  return true;
}

}  // namespace rt
