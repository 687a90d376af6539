/*
 * Decides which paths belong to the game and keeps outputs and cleanups within that line. One
 * table of save folder entries drives the name checks, and those checks in turn drive both the
 * clash test for outputs and the removal of replay folders. The clash test first compares resolved
 * paths, which works for files not there yet, then device and inode numbers, which finds other
 * names for the same file. Replay folders carry a process id in their names, and the stale sweep
 * reads it back to tell whether the owner is gone.
 */
#include "hosts/common/OwnFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/Config.h"
#include "platform/services/LocalStore.h"
#include "recording/RunRecording.h"

namespace host::ownfiles {

namespace fs = std::filesystem;

namespace {

// Must stay the same as the mark the atomic writer puts in its temporary names, or leftovers are
// no longer recognised.
constexpr const char* kTempMark = ".tmp-";
constexpr const char* kReplayPrefix = "drubble-replay-";

bool allDigits(const std::string& s, size_t from) {
  return s.size() > from && s.find_first_not_of("0123456789", from) == std::string::npos;
}

// Where a path leads once every link on it is followed, as far as there is something there;
// the rest is joined on as written.
fs::path resolved(const fs::path& p) {
  // Links at the end of the path are followed by hand because weakly_canonical leaves a link whose
  // target is missing as it is. An output linked to a save file that does not exist yet must still
  // resolve to that file's path. The limit of 40 hops ends a loop of links.
  fs::path at = fs::absolute(p);
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, ec)); ++hops) {
    fs::path to = fs::read_symlink(at, ec);
    if (ec) break;
    // A relative link target counts from the folder holding the link, not from the working folder.
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  fs::path c = fs::weakly_canonical(at, ec);
  return ec ? at.lexically_normal() : c;
}

bool sameFile(const struct stat& a, const std::string& path) {
  struct stat b {};
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string defaultSaveFolder() {
  // A variable set to nothing counts as unset, here and below.
  if (const char* d = std::getenv("DRUBBLE_SAVE_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return (fs::path(x) / FOLDERNAME).string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local" / "share" / FOLDERNAME).string();
  return std::string(FOLDERNAME) + "-save";
}

std::string userSettingsFile() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    return (fs::path(x) / FOLDERNAME / "settings.json").string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".config" / FOLDERNAME / "settings.json").string();
  return {};
}

const std::vector<Entry>& saveFolder() {
  static const std::vector<Entry> entries = {
      {rt::LocalStore::fileName(Config::SONAME), Kind::Written, "the saved record"},
      {rt::LocalStore::lastGoodName(Config::SONAME), Kind::Written, "the record's last good copy"},
      {rt::LocalStore::fileName(Config::SONAME) + rt::LocalStore::DAMAGEDSUFFIX, Kind::Numbered,
       "a damaged record kept aside"},
      {recording::LASTRUNFILE, Kind::Written, "the last run's recording"},
      {recording::BESTRUNFILE, Kind::Written, "the best run's recording"},
      {"drubble.lock", Kind::Lock, "the save folder's lock"},
  };
  return entries;
}

const std::string& lockName() {
  static const std::string name = [] {
    for (const Entry& e : saveFolder())
      if (e.kind == Kind::Lock) return e.name;
    return std::string("drubble.lock");
  }();
  return name;
}

bool isOwnTemp(const std::string& name) {
  // For an entry named "a.json" the length must be 1 + 6 + 5 + 6 = 18, as in ".a.json.tmp-Ab3xYz".
  // Checking the exact length first keeps the compares and the last six characters within the
  // string.
  const size_t mark = std::strlen(kTempMark);
  for (const Entry& e : saveFolder()) {
    if (e.kind != Kind::Written) continue;
    // "." + name + ".tmp-" + six characters of mkstemp's.
    if (name.size() != 1 + e.name.size() + mark + 6 || name[0] != '.') continue;
    if (name.compare(1, e.name.size(), e.name) != 0 || name.compare(1 + e.name.size(), mark, kTempMark) != 0) continue;
    bool plain = true;
    for (size_t i = name.size() - 6; i < name.size(); ++i)
      plain = plain && (std::isalnum(static_cast<unsigned char>(name[i])) != 0);
    if (plain) return true;
  }
  return false;
}

const char* ownName(const std::string& name) {
  for (const Entry& e : saveFolder()) {
    if (e.kind == Kind::Numbered) {
      // The bare prefix without a number does not match; at least one digit must follow it.
      if (name.size() > e.name.size() && name.compare(0, e.name.size(), e.name) == 0 && allDigits(name, e.name.size()))
        return e.what;
    } else if (name == e.name) {
      return e.what;
    }
  }
  return isOwnTemp(name) ? "a temporary file of a save" : nullptr;
}

std::string clash(const std::string& output, const Invocation& own) {
  const fs::path out = resolved(output);
  const fs::path folder = resolved(own.saveDir.empty() ? std::string(".") : own.saveDir);
  auto said = [&](const std::string& what, const std::string& path) {
    return "is " + what + " (" + path + "), which an output never replaces";
  };
  // By name: a file of the save folder, there yet or not.
  if (out.parent_path() == folder)
    if (const char* what = ownName(out.filename().string())) return said(what, (fs::path(own.saveDir) / out.filename()).string());
  // These are compared by resolved path first, so a settings file or input that does not exist yet
  // is still protected.
  std::vector<std::pair<std::string, std::string>> named;  // what, path
  if (!own.settingsFile.empty()) named.emplace_back("the settings file", own.settingsFile);
  for (auto& [option, path] : own.inputs) named.emplace_back("the file " + option + " reads", path);
  for (auto& [what, path] : named)
    if (resolved(path) == out) return said(what, path);
  // By identity: another name for one of them (a hard link, a folder reached another way).
  struct stat st {};
  // Only an existing regular file goes on to the inode comparison.
  if (::stat(output.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  for (auto& [what, path] : named)
    if (sameFile(st, path)) return said(what, path);
  std::error_code ec;
  // Catches an output elsewhere that is a hard link to a save file: its path differs, but its
  // device and inode are the same.
  for (auto it = fs::directory_iterator(own.saveDir.empty() ? "." : own.saveDir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const char* what = ownName(it->path().filename().string());
    if (what && sameFile(st, it->path().string())) return said(what, it->path().string());
  }
  return {};
}

bool makeReplayFolder(std::string& dir, std::string* error) {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  // Process 4321 gives "drubble-replay-4321-XXXXXX", and mkdtemp replaces the X's in this string
  // as it creates the folder. clearStaleReplayFolders parses this form, so the two must change
  // together.
  std::string tmpl = (tmp / (kReplayPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) {
    if (error) *error = "cannot make a folder for the replay in " + tmp.string() + ": " + std::strerror(errno);
    return false;
  }
  dir = tmpl;
  return true;
}

void removeOwnFolder(const std::string& dir) {
  std::error_code ec;
  // Paths are gathered before anything is unlinked, since removing entries during the walk could
  // disturb what the iterator returns.
  std::vector<fs::path> ours;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (ownName(it->path().filename().string()) && !it->is_directory(ec)) ours.push_back(it->path());
  for (auto& p : ours) ::unlink(p.c_str());
  ::rmdir(dir.c_str());
}

void clearStaleReplayFolders() {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) return;
  const std::string prefix = kReplayPrefix;
  for (auto it = fs::directory_iterator(tmp, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // drubble-replay-<pid>-XXXXXX
    if (name.size() < prefix.size() + 9 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const size_t dash = name.rfind('-');
    // In "drubble-replay-4321-a1B2c3" the prefix is 15 long and the last dash is at 19, leaving 7
    // characters from the dash on and "4321" between.
    if (dash <= prefix.size() || name.size() - dash != 7) continue;
    const std::string pidText = name.substr(prefix.size(), dash - prefix.size());
    // Nine digits at most, so the number fits a 32-bit pid_t.
    if (pidText.find_first_not_of("0123456789") != std::string::npos || pidText.size() > 9) continue;
    struct stat st {};
    // lstat does not follow links, so a link with a matching name is skipped, as are other users'
    // folders.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    const pid_t pid = pid_t(std::atol(pidText.c_str()));
    // Signal 0 delivers nothing and only tests for the process. Just ESRCH proves it is gone;
    // EPERM means it exists under another user. If the id has been reused by a new process, the
    // folder simply stays for a later sweep.
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    removeOwnFolder(it->path().string());
  }
}

}  // namespace host::ownfiles
