/*
 * Starts a child program with posix_spawn, waits for it to end and hands back its exit status and
 * output. Standard output and error go to files in a temporary folder, read once the child is
 * done, so a child that prints a lot never blocks on a full pipe. Standard input is /dev/null, so
 * a child that reads it meets end of file at once.
 */
#include "support/RunProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/TestPaths.h"

extern char** environ;

namespace testproc {

namespace {
}  // namespace

std::string drubbleBinary() { return (testpaths::binaryDir() / "drubble").string(); }

Result run(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  testpaths::TempDir tmp;
  std::string outPath = (tmp.path() / "out").string(), errPath = (tmp.path() / "err").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The extra entries stand in for any of the same name already there.
  std::vector<std::string> envStore = extraEnv;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // The compared length includes the '=', so whole names must match: "PATH=x" replaces
    // "PATH=/bin" but leaves "PATHS=/bin" alone.
    for (auto& x : extraEnv) replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) envStore.push_back(entry);
  }
  std::vector<char*> envp;
  // These pointers reach into envStore, which must not grow or change from here until the spawn.
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  Result r;
  // posix_spawn does not search PATH, so program has to be a path. If the spawn fails, status
  // keeps its -1.
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    // A child ended by a signal has no exit status and reports -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = testpaths::readFile(outPath);
  r.err = testpaths::readFile(errPath);
  return r;
}

}  // namespace testproc
