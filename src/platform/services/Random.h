#pragma once
#include <cstdint>

namespace rt {

// A random source: uniform on [0, 1), seedable so runs can be repeated. The game owns one and
// hands it to whatever draws. The generator (xoshiro256**, seeded through splitmix64) gives the
// same sequence on every platform; a new one starts as seed 0 does.
class Random {
 public:
  Random();
  explicit Random(uint64_t s) { seed(s); }

  void seed(uint64_t s);
  uint64_t currentSeed() const { return seed_; }
  // Uniform on [0, 1).
  double random();
  // Whole number drawn uniformly from m to n (both included): floor(random() * (n - m + 1)) + m.
  int intRange(int m, int n);
  // Real drawn uniformly from [lo, hi).
  double realRange(double lo, double hi);

 private:
  uint64_t s_[4];
  uint64_t seed_ = 0;
};

}  // namespace rt
