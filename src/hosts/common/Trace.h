#pragma once
#include <string>

#include "hosts/common/OutputFile.h"

class DrubbleMain;
namespace game {
class Game;
}

namespace host {

// --trace: one JSON object per line, written at the end of every update of the run, with what a
// replay must reproduce. Reals are written with enough digits to read back the same double.
class Trace {
 public:
  bool open(const std::string& path, std::string* error);
  // Once open: writes a line at the end of every update of the game's run, until closed.
  void follow(game::Game& game);
  void write(const DrubbleMain& game);
  void flush() { out_.flush(); }
  // Flushes and closes; false with the fault when a write or the close failed.
  bool close(std::string* error);
  const std::string& failure() const { return out_.failure(); }
  ~Trace();

 private:
  void unfollow();
  OutputStream out_;
  game::Game* game_ = nullptr;
};

}  // namespace host
