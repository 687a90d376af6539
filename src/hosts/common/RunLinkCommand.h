#pragma once
#include <string>

#include "hosts/common/Options.h"

namespace host {

// drubble --link FILE: reads the settings as a start does and the run recording FILE, and prints
// the page's link that plays it (the setting pageUrl, then "#run=" and the recording) on stdout.
// 0 when printed; else the status (2 for a bad file or setting, 1 when stdout cannot take it)
// with one line.
int printRunLink(const Options& options, std::string* error);

}  // namespace host
