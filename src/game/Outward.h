#pragma once
#include <functional>

#include <nlohmann/json.hpp>

// What the game does outwardly (page views, screens, sounds, links, saves, mission pop-ups), for
// the hosts' --events-out log. One per game (GameParts::outward); nothing listens unless a host
// sets the sink.
class Outward {
 public:
  // `extra`: further fields of the same line (an object), or null.
  using Sink = std::function<void(const char* key, const nlohmann::ordered_json& value,
                                  const nlohmann::ordered_json* extra)>;
  Outward() = default;
  Outward(const Outward&) = delete;
  Outward& operator=(const Outward&) = delete;

  void setSink(Sink s) { sink_ = std::move(s); }
  void emit(const char* key, const nlohmann::ordered_json& value) const {
    if (sink_) sink_(key, value, nullptr);
  }
  void emit(const char* key, const nlohmann::ordered_json& value, const nlohmann::ordered_json& extra) const {
    if (sink_) sink_(key, value, &extra);
  }
  // Whether anything listens; callers on per-tick paths check it first, so that without a log
  // they build no event at all.
  bool active() const { return bool(sink_); }

 private:
  Sink sink_;
};
