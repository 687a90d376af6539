#pragma once
#include <functional>

#include <nlohmann/json.hpp>

// What the game does outwardly (page views, screens, sounds, links, saves, mission pop-ups), for
// the hosts' --events-out log. Nothing listens unless a host sets the sink.
class Outward {
 public:
  // `extra`: further fields of the same line (an object), or null.
  using Sink = std::function<void(const char* key, const nlohmann::ordered_json& value,
                                  const nlohmann::ordered_json* extra)>;
  static void setSink(Sink s) { sink() = std::move(s); }
  static void emit(const char* key, const nlohmann::ordered_json& value) {
    if (sink()) sink()(key, value, nullptr);
  }
  static void emit(const char* key, const nlohmann::ordered_json& value, const nlohmann::ordered_json& extra) {
    if (sink()) sink()(key, value, &extra);
  }
  // Whether anything listens; callers on per-tick paths check it first, so that without a log
  // they build no event at all.
  static bool active() { return bool(sink()); }

 private:
  static Sink& sink() {
    static Sink s;
    return s;
  }
};
