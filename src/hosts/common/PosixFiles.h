#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace host {

// Host's file operations for the desktop and headless hosts. An atomic write goes to a temporary
// file of its own (so two processes never share one) that is synced, renamed over the target, and
// the folder synced, so a crash or a power cut leaves the old bytes or the new ones.
namespace posixfiles {

// At most maxBytes + 1 bytes are read; a file larger than maxBytes is TooLarge.
rt::Host::ReadResult read(const std::string& path, std::string& out, std::string* error,
                          size_t maxBytes = rt::Host::NOCAP);
// An art file as a stream, and an art folder's regular files (the host's openAsset, listAssets).
std::unique_ptr<rt::AssetStream> openAsset(const std::string& path, std::string* error, rt::Host::AssetFault* fault);
rt::Host::ReadResult listAssets(const std::string& folder, std::vector<std::string>& names, std::string* error);
bool writeAtomically(const std::string& path, const std::string& bytes, std::string* error);
std::string moveAside(const std::string& path, const std::string& suffix, int keep);

// Holds `folder` (created when needed) with an exclusive lock on its lock file (mode 0600,
// ownfiles::lockName()): *fd keeps it until unlockFolder. Once held, temporary files that the
// game's own atomic writes there left behind (a process killed mid-write) are removed; nobody
// else's.
rt::Host::LockResult lockFolder(const std::string& folder, int* fd, std::string* error);
void unlockFolder(int fd);
// One name for one folder however it is spelled ("a/b", "a/./b/").
std::string folderKey(const std::string& folder);

// Test hook: make the next atomic write fail just before its rename.
void failNextWriteBeforeRename(bool fail);

// The steps of an atomic write, for the crash test: with DRUBBLE_KILL_DURING_SAVE=STEP[:N] in the
// environment the process kills itself with SIGKILL at that step of its N-th atomic write (1 when
// N is not given): "create" (the temporary file made, empty), "write" (half of the bytes written),
// "flush" (everything written and synced, not yet renamed), "rename" (renamed, the folder not yet
// synced).
long long writesSoFar();

// What the folder's other writers share: the reason of the last call that failed, a whole write
// (again after a signal; a write of nothing is a fault), the folder part of a path.
std::string errnoText(const std::string& what);
bool writeAll(int fd, const char* bytes, size_t size);
std::string folderOf(const std::string& path);
}  // namespace posixfiles

}  // namespace host
