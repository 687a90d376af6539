#include "platform/services/Random.h"

#include <cmath>

namespace rt {

uint64_t Random::s_[4];
uint64_t Random::seed_ = 0;

namespace {

uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Seeds the state before any call, so a process that never seeds still starts at seed 0.
struct InitialSeed {
  InitialSeed() { Random::reset(); }
} initialSeed;

}  // namespace

void Random::seed(uint64_t s) {
  seed_ = s;
  uint64_t x = s;
  for (auto& w : s_) w = splitmix64(x);
}

uint64_t Random::currentSeed() { return seed_; }

double Random::random() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return double(result >> 11) * 0x1.0p-53;
}

int Random::intRange(int m, int n) {
  return int(std::floor(random() * (double(n) - double(m) + 1.0)) + double(m));
}

double Random::realRange(double lo, double hi) { return lo + random() * (hi - lo); }

void Random::reset() { seed(0); }

}  // namespace rt
