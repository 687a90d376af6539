#pragma once
// What every fuzz target shares: the in-memory host of the tests, and a check that aborts.
#include <cstdio>
#include <cstdlib>

#include "support/MemoryHost.h"

namespace fuzzing {
using testhost::MemoryHost;
}  // namespace fuzzing

// A broken promise of the code under test: libFuzzer reports it as a crash, with the input.
#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)
