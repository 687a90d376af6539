#pragma once
#include <string>

#include "platform/Host.h"

namespace host {

// Host's file operations for the desktop and headless hosts. An atomic write goes to a temporary
// file that is synced, renamed over the target, and the folder synced, so a crash or a power cut
// leaves the old bytes or the new ones.
namespace posixfiles {

rt::Host::ReadResult read(const std::string& path, std::string& out, std::string* error);
bool writeAtomically(const std::string& path, const std::string& bytes, std::string* error);
std::string moveAside(const std::string& path, const std::string& suffix);

// Test hook: make the next atomic write fail just before its rename.
void failNextWriteBeforeRename(bool fail);

}  // namespace posixfiles

}  // namespace host
