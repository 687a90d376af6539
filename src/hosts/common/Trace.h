#pragma once
#include <fstream>
#include <string>

class DrubbleMain;

namespace host {

// --trace: one JSON object per line, written at the end of every update of the run, with what a
// replay must reproduce. Reals are written with enough digits to read back the same double.
class Trace {
 public:
  bool open(const std::string& path, std::string* error);
  void write(const DrubbleMain& game);
  void flush() { if (out_.is_open()) out_.flush(); }
  ~Trace();

 private:
  std::ofstream out_;
};

}  // namespace host
