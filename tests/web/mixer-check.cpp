// The mixer's start rules as the page's build runs them (wasm: 32-bit size_t). Run under node by
// tests/web/mixer.test.mjs; prints one line per case and exits 1 when any is wrong.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/audio/Mixer.h"

namespace {

// Voices sounding after: a start, `playedBefore` frames mixed, a start, `gapFrames` mixed, a start.
int activeAfter(int gapFrames, int playedBefore) {
  rt::Mixer m;
  rt::SoundBuffer b;
  b.name = "tone";
  b.samples.assign(400000, 0.1f);
  m.addSound(b);
  std::vector<float> out;
  auto mix = [&](int frames) {
    while (frames > 0) {
      const int n = frames < 4096 ? frames : 4096;
      out.resize(2 * size_t(n));
      m.mix(out.data(), n);
      frames -= n;
    }
  };
  m.play("tone");
  mix(playedBefore);
  m.play("tone");
  mix(gapFrames);
  m.play("tone");
  return m.activeVoices();
}

}  // namespace

int main() {
  struct Case {
    const char* name;
    int gap, before, voices;
  };
  const int tick = rt::Mixer::SAME_START;
  const Case cases[] = {
      {"three starts in one tick are one voice", 10, 10, 1},
      {"three starts a tick apart are three voices", tick, tick, 3},
      {"a start long after the first has a voice of its own", tick, 5 * 44100, 3},
      {"a second start within a tick of the one before joins it", 5, 3 * 44100, 2},
  };
  int failed = 0;
  for (const Case& c : cases) {
    const int got = activeAfter(c.gap, c.before);
    const bool ok = got == c.voices;
    failed += ok ? 0 : 1;
    std::printf("%s %s: %d voices (want %d)\n", ok ? "ok" : "FAILED", c.name, got, c.voices);
  }
  // A voice's age past 32 bits (a tune that has looped for a day) counts on and stops at the cap.
  struct Age {
    uint64_t age;
    int frames;
    uint64_t want;
  };
  constexpr uint64_t MAX = rt::Mixer::MAX_AGE;
  const Age ages[] = {
      {0, 1470, 1470},
      {(1ULL << 32) - 10, 100, (1ULL << 32) + 90},
      {(1ULL << 32) + 5, 1470, (1ULL << 32) + 1475},
      {MAX - 5, 100, MAX},
      {MAX, 1, MAX},
  };
  for (const Age& a : ages) {
    const uint64_t got = rt::Mixer::aged(a.age, a.frames);
    const bool ok = got == a.want;
    failed += ok ? 0 : 1;
    std::printf("%s age %llu + %d frames: %llu (want %llu)\n", ok ? "ok" : "FAILED", (unsigned long long)a.age, a.frames,
                (unsigned long long)got, (unsigned long long)a.want);
  }
  std::printf("size_t is %d bits\n", int(sizeof(size_t) * 8));
  return failed ? 1 : 0;
}
