// The allocation test program's global operator new and delete: they count every allocation made
// while testalloc::armed is set. Out of line, so a debugger can stop on a counted allocation:
// `break testalloc::noteAllocation`.
#include <cstdlib>
#include <new>

#include "support/CountingAllocator.h"

namespace testalloc {
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
[[gnu::noinline]] void noteAllocation() { allocations.fetch_add(1, std::memory_order_relaxed); }
// Out of line too, so the compiler does not pair an inlined new with this free and warn.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace testalloc

void* operator new(std::size_t n) {
  if (testalloc::armed.load(std::memory_order_relaxed)) testalloc::noteAllocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (testalloc::armed.load(std::memory_order_relaxed)) testalloc::noteAllocation();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { testalloc::release(p); }
void operator delete[](void* p) noexcept { testalloc::release(p); }
void operator delete(void* p, std::size_t) noexcept { testalloc::release(p); }
void operator delete[](void* p, std::size_t) noexcept { testalloc::release(p); }
