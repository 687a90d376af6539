#pragma once
// The allocation tests' counter: every allocation of the allocation test program is counted while
// `armed` is set. The program's CountingNew.cpp replaces the global operator new and delete.
#include <atomic>

namespace testalloc {
extern std::atomic<bool> armed;
extern std::atomic<long> allocations;
}  // namespace testalloc
