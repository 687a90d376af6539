#pragma once
#include <string>
#include <vector>

namespace testproc {

struct Result {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
};

// Runs a program with arguments (no shell), waits for it, and captures its output. extraEnv
// ("NAME=value") replaces what the environment holds under the same names.
Result run(const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& extraEnv = {});

// The game binary of this build.
std::string drubbleBinary();

}  // namespace testproc
