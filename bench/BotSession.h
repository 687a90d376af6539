#pragma once
// What a benchmark of whole bot sessions sets up: a save folder of its own with empty settings
// (never the developer's), the compiled art, and the bot's options at a density.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/common/App.h"

namespace bench {

class BotSession {
 public:
  BotSession(const std::string& name, int density)
      : save_(std::filesystem::temp_directory_path() / ("drubble-bench-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(save_);
    std::ofstream(save_ / "settings.json") << "{}";
    setenv("DRUBBLE_ART_DIR", DRUBBLE_BENCH_ART_DIR, 1);
    options_.headless = true;
    options_.bot = true;
    options_.seed = 31;
    options_.saveDir = save_.string();
    options_.settingsFile = (save_ / "settings.json").string();
    options_.density = density;
  }
  ~BotSession() {
    std::error_code ec;
    std::filesystem::remove_all(save_, ec);
  }
  BotSession(const BotSession&) = delete;
  BotSession& operator=(const BotSession&) = delete;
  const host::Options& options() const { return options_; }

 private:
  std::filesystem::path save_;
  host::Options options_;
};

}  // namespace bench
