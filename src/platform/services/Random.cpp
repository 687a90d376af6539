/*
 * Four words of state, filled by seed() through splitmix64, advance with each random() call; both
 * range methods take one draw, so call order decides the results.
 */
#include "platform/services/Random.h"

#include <cmath>

namespace rt {

namespace {

constexpr uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The k-th word of the state that seed 0 gives, worked out at compile time.
constexpr uint64_t seedZeroWord(int k) {
  uint64_t x = 0, w = 0;
  for (int i = 0; i <= k; ++i) w = splitmix64(x);
  return w;
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random() : s_{seedZeroWord(0), seedZeroWord(1), seedZeroWord(2), seedZeroWord(3)} {}

void Random::seed(uint64_t s) {
  seed_ = s;
  uint64_t x = s;
  for (auto& w : s_) w = splitmix64(x);
}

double Random::random() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53, never 1.
  return double(result >> 11) * 0x1.0p-53;
}

int Random::intRange(int m, int n) {
  // Widened to double first, so n - m cannot overflow int; for 1 to 6, a draw of 0.5 gives
  // floor(3.0) + 1 = 4.
  return int(std::floor(random() * (double(n) - double(m) + 1.0)) + double(m));
}

double Random::realRange(double lo, double hi) { return lo + random() * (hi - lo); }

}  // namespace rt
