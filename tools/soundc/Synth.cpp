/*
 * Turns a JSON recipe into mono samples. The kind picks an effect or a tune; both read their
 * fields through helpers that throw Fault with the field's path, and both end in addTone, which
 * adds one shaped oscillator to a shared buffer. An effect lays its layers along a straight
 * buffer, while a tune expands note texts into events and wraps its tones round a ring, so tails
 * cross the seam. One Rng runs through a whole render, so the order of tones is part of the
 * result. Scaling to the peak comes last, on the finished sum.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>

namespace soundc {

using nlohmann::json;

namespace {

constexpr double PI = 3.14159265358979323846;

// Being noreturn, it can end a function that must return a value, as waveOf and render do.
[[noreturn]] void fault(const std::string& where, const std::string& what) {
  throw Fault(where.empty() ? what : where + ": " + what);
}

// Together with idx this builds paths such as voices[2].envelope.attack. The top level has an
// empty path and adds no dot.
std::string sub(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }
std::string idx(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// An unknown field is refused, so a misspelt name is a fault and not a silent default. It also
// settles that j is an object, so it runs before the fields are read.
void allowKeys(const json& j, const std::string& path, std::initializer_list<const char*> keys) {
  if (!j.is_object()) fault(path, "must be an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) fault(sub(path, it.key()), "unknown field");
  }
}

// A missing field gives def without the range test, so a default may lie outside it: filterOf
// passes 0 for sweep although a written sweep must be at least 0.001.
double number(const json& j, const std::string& path, const char* key, double def, double lo, double hi,
              bool required = false) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) fault(sub(path, key), "missing");
    return def;
  }
  if (!it->is_number()) fault(sub(path, key), "must be a number");
  double v = it->get<double>();
  // Written as a negation so that NaN, which fails both comparisons, is refused as well.
  if (!(v >= lo && v <= hi)) {
    std::ostringstream s;
    s << "must lie from " << lo << " to " << hi << " (is " << v << ")";
    fault(sub(path, key), s.str());
  }
  return v;
}

std::string text(const json& j, const std::string& path, const char* key, const std::string& def, bool required = false) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) fault(sub(path, key), "missing");
    return def;
  }
  if (!it->is_string()) fault(sub(path, key), "must be a text");
  return it->get<std::string>();
}

// Deterministic noise, so every build makes the same files.
struct Rng {
  uint64_t s;
  // The multiplication spreads small seeds over all 64 bits. The added constant keeps seed 0 from
  // giving a state of 0, on which the shifts would stay for ever.
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  double next() {  // [-1, 1)
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    // The top 53 bits scaled by 2^-52 lie in [0, 2); taking 1 away gives the range.
    return double((s * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-52 - 1.0;
  }
};

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// "drums" is not a wave here: readVoice deals with that word before it gets this far.
Wave waveOf(const std::string& s, const std::string& path) {
  if (s == "sine") return Wave::Sine;
  if (s == "square") return Wave::Square;
  if (s == "triangle") return Wave::Triangle;
  if (s == "saw") return Wave::Saw;
  if (s == "noise") return Wave::Noise;
  fault(path, "unknown wave \"" + s + "\" (sine, square, triangle, saw or noise)");
}

// Times are in seconds. The level climbs to 1, falls to sustain and stays; the release is left to
// addTone, which fades from whatever level was reached. addDrum fills the fields by position, so
// their order matters.
struct Envelope {
  double attack = 0.005, decay = 0.05, sustain = 1.0, release = 0.05;
  // Level while held, t seconds after the start.
  double held(double t) const {
    if (t < attack) return t / attack;
    t -= attack;
    // With attack 0.01, decay 0.1 and sustain 0.7, the level at 0.06 s is 1 - 0.3 * 0.5 = 0.85.
    if (t < decay) return 1.0 - (1.0 - sustain) * (t / decay);
    return sustain;
  }
};

// e arrives holding the caller's defaults, and only the fields present replace them. The lower
// limit on times keeps later divisions away from zero.
Envelope envelopeOf(const json& j, const std::string& path, Envelope e) {
  auto it = j.find("envelope");
  if (it == j.end()) return e;
  const std::string p = sub(path, "envelope");
  allowKeys(*it, p, {"attack", "decay", "sustain", "release"});
  e.attack = number(*it, p, "attack", e.attack, 0.0005, 10);
  e.decay = number(*it, p, "decay", e.decay, 0.0005, 10);
  e.sustain = number(*it, p, "sustain", e.sustain, 0, 1);
  e.release = number(*it, p, "release", e.release, 0.0005, 10);
  return e;
}

enum class FilterKind { None, Lowpass, Highpass, Bandpass };

struct FilterSpec {
  FilterKind kind = FilterKind::None;
  double cutoff = 1000, cutoffEnd = 1000, q = 0.707;
  double sweep = 0;  // seconds the cutoff takes from cutoff to cutoffEnd; 0: the whole tone
};

FilterSpec filterOf(const json& j, const std::string& path) {
  FilterSpec f;
  auto it = j.find("filter");
  if (it == j.end()) return f;
  const std::string p = sub(path, "filter");
  allowKeys(*it, p, {"type", "cutoff", "cutoffEnd", "q", "sweep"});
  const std::string t = text(*it, p, "type", "", true);
  if (t == "lowpass") f.kind = FilterKind::Lowpass;
  else if (t == "highpass") f.kind = FilterKind::Highpass;
  else if (t == "bandpass") f.kind = FilterKind::Bandpass;
  else fault(sub(p, "type"), "unknown filter \"" + t + "\" (lowpass, highpass or bandpass)");
  f.cutoff = number(*it, p, "cutoff", 0, 20, 20000, true);
  // Without cutoffEnd the filter stays at cutoff for the whole tone.
  f.cutoffEnd = number(*it, p, "cutoffEnd", f.cutoff, 20, 20000);
  f.q = number(*it, p, "q", 0.707, 0.1, 20);
  f.sweep = number(*it, p, "sweep", 0, 0.001, 60);
  return f;
}

// A two-pole filter (the usual audio biquad), its cutoff swept exponentially over `seconds`.
struct Biquad {
  // The coefficients are kept already divided by a0. x1 and x2 are the last two inputs, y1 and y2
  // the last two outputs. With these starting values the input passes unchanged.
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // Sets coefficients and leaves the history alone, so the cutoff can move in the middle of a tone
  // without restarting the filter.
  void tune(FilterKind k, double fc, double q) {
    // Keeps the cutoff below half the sample rate, beyond which the formulas no longer hold. At
    // 44100 Hz the ceiling is 19845, so a cutoff of 20000 is lowered to that.
    fc = std::clamp(fc, 10.0, 0.45 * RATE);
    const double w = 2 * PI * fc / RATE, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    switch (k) {
      case FilterKind::Lowpass: b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2; break;
      case FilterKind::Highpass: b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2; break;
      case FilterKind::Bandpass: b0 = alpha, b1 = 0, b2 = -alpha; break;
      case FilterKind::None: b0 = a0, b1 = 0, b2 = 0; break;
    }
    b0 /= a0, b1 /= a0, b2 /= a0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
  }
  double step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older values move first; otherwise x2 and y2 would receive the newest ones.
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// duty shapes the square wave only. 100 cents make one semitone.
struct Osc {
  Wave wave = Wave::Sine;
  double duty = 0.5;
  double vibRate = 0, vibDepth = 0;  // Hz, semitones
  double detune = 0;  // cents
};

// An empty defWave makes the "wave" field required.
Osc oscOf(const json& j, const std::string& path, const std::string& defWave) {
  Osc o;
  o.wave = waveOf(text(j, path, "wave", defWave, defWave.empty()), sub(path, "wave"));
  o.duty = number(j, path, "duty", 0.5, 0.01, 0.99);
  o.detune = number(j, path, "detune", 0, -100, 100);
  if (auto it = j.find("vibrato"); it != j.end()) {
    const std::string p = sub(path, "vibrato");
    allowKeys(*it, p, {"rate", "depth"});
    o.vibRate = number(*it, p, "rate", 0, 0, 50, true);
    o.vibDepth = number(*it, p, "depth", 0, 0, 12, true);
  }
  return o;
}

// Smooths a jump of height 2 over one sample on either side, which softens the aliasing of a hard
// edge; elsewhere it is 0. t is the phase in cycles and dt the phase per sample. At t = 0 it gives
// -1, so the saw, which subtracts it, is -1 + 1 = 0 there, the middle of its jump.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

struct Tone {
  Osc osc;
  // Start and end pitch in Hz; equal values hold the pitch. For noise, an f0 of 0 means white
  // noise.
  double f0 = 440, f1 = 440;
  // True moves the pitch by equal ratios, false by equal steps in Hz. From 100 to 400 Hz the
  // halfway point is 200 or 250.
  bool expSweep = true;
  double hold = 0.1;  // seconds held before the release
  Envelope env;
  FilterSpec filter;
  double gain = 1;
  double phase = 0;  // starting phase, in cycles
};

// Adds one tone into `out` from sample `at`; indexes past the end wrap when `wrap` is set.
void addTone(const Tone& t, std::vector<float>& out, size_t at, bool wrap, Rng& rng) {
  // The release comes after the hold, so a tone lasts longer than its hold.
  const double total = t.hold + t.env.release;
  const size_t n = size_t(std::ceil(total * RATE));
  // The release may begin in mid attack or decay. For the kick, held 0.02 s with attack 0.002,
  // decay 0.16 and sustain 0, this is 1 - 0.018 / 0.16 = 0.8875, and the fade starts there without
  // a jump.
  const double releaseFrom = t.env.held(t.hold);
  // Drawn for every wave, so even a sine moves the shared generator on by one step.
  double phase = t.phase, noise = rng.next();
  const double detune = std::pow(2.0, t.osc.detune / 1200);
  Biquad bq;
  const bool filtered = t.filter.kind != FilterKind::None;
  // The tone is built apart from out, because its offset is known only once every sample has been
  // made.
  std::vector<double> tone(n), shape(n);
  double sum = 0, shapeSum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double time = double(i) / RATE, u = total > 0 ? time / total : 0;
    // Retuning every 16 samples, about 0.36 ms, saves work and still sounds smooth. It includes i
    // = 0, so the filter is tuned before its first step.
    if (filtered && i % 16 == 0) {
      const double su = t.filter.sweep > 0 ? std::min(1.0, time / t.filter.sweep) : u;
      // The cutoff moves by equal ratios: from 200 to 3200 it passes 800 halfway. With a sweep
      // time set, it stays at cutoffEnd once that time is over.
      const double fc = t.filter.cutoff * std::pow(t.filter.cutoffEnd / t.filter.cutoff, su);
      bq.tune(t.filter.kind, fc, t.filter.q);
    }
    const bool white = t.osc.wave == Wave::Noise && t.f0 <= 0;
    // White noise has no pitch and skips the sweep, whose ratio would divide by zero.
    double f = white ? 0 : t.expSweep ? t.f0 * std::pow(t.f1 / t.f0, u) : t.f0 + (t.f1 - t.f0) * u;
    f *= detune;
    if (t.osc.vibDepth > 0) f *= std::pow(2.0, t.osc.vibDepth / 12 * std::sin(2 * PI * t.osc.vibRate * time));
    // At most half a cycle per sample, so subtracting 1 once below is enough to bring the phase
    // back under 1.
    const double dt = std::min(f / RATE, 0.5);
    double v = 0;
    switch (t.osc.wave) {
      case Wave::Sine: v = std::sin(2 * PI * phase); break;
      case Wave::Saw: v = 2 * phase - 1 - polyBlep(phase, dt); break;
      case Wave::Square:
        // Less the mean a narrow pulse carries, so no duty leaves an offset.
        v = (phase < t.osc.duty ? 1.0 : -1.0) + polyBlep(phase, dt) -
            polyBlep(std::fmod(phase + 1 - t.osc.duty, 1.0), dt) - (2 * t.osc.duty - 1);
        break;
      // Runs from -1 at phase 0 to 1 at phase 0.5 and back. It has no jump, so it takes no
      // polyBlep.
      case Wave::Triangle: v = 1 - 4 * std::fabs(phase - 0.5); break;
      case Wave::Noise: v = noise; break;
    }
    phase += dt;
    if (phase >= 1) {
      phase -= 1;
      if (t.osc.wave == Wave::Noise) noise = rng.next();
    }
    // Noise without a pitch is plain white noise; with one, each value is held for a cycle.
    if (white) noise = rng.next();
    // The filter comes before the envelope, so its ringing fades with the tone.
    if (filtered) v = bq.step(v);
    double e = time < t.hold ? t.env.held(time) : releaseFrom * (1 - (time - t.hold) / t.env.release);
    if (e < 0) e = 0;
    tone[i] = v * e * t.gain;
    shape[i] = e;
    sum += tone[i];
    shapeSum += e;
  }
  // Whatever offset the tone carries (a swept thump, a filtered pulse) is taken out in the shape of
  // its own envelope: the tone's mean becomes zero and it still starts and ends at silence.
  const double dc = shapeSum > 0 ? sum / shapeSum : 0;
  for (size_t i = 0; i < n; ++i) {
    size_t k = at + i;
    if (k >= out.size()) {
      // Without wrap the rest of the tone is dropped. With it, a tail that runs over the end of
      // the loop sounds at its beginning.
      if (!wrap || out.empty()) break;
      k %= out.size();
    }
    out[k] += float(tone[i] - dc * shape[i]);
  }
}

void normalise(std::vector<float>& s, double peak, const std::string& what) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  if (top <= 1e-9f) fault("", what + " is silent");
  const float k = float(peak / top);
  for (float& v : s) v *= k;
}

// ---- effects ----

std::vector<float> renderEffect(const json& r) {
  // All layers are read and checked before the first is rendered, because the buffer's length
  // depends on the one that ends last.
  allowKeys(r, "", {"kind", "peak", "seed", "layers"});
  const double peak = number(r, "", "peak", 0.8, 0.05, 0.98);
  // The layers draw from one generator in list order, so adding or moving a layer changes the
  // noise of those after it.
  Rng rng(uint64_t(number(r, "", "seed", 1, 0, 1e9)));
  auto it = r.find("layers");
  if (it == r.end()) fault("layers", "missing");
  if (!it->is_array() || it->empty()) fault("layers", "must be a list of at least one layer");
  std::vector<Tone> tones;
  std::vector<double> starts;
  double end = 0;
  for (size_t i = 0; i < it->size(); ++i) {
    const json& l = (*it)[i];
    const std::string p = idx("layers", i);
    allowKeys(l, p, {"wave", "freq", "freqEnd", "curve", "start", "length", "gain", "duty", "detune", "vibrato",
                     "envelope", "filter"});
    Tone t;
    t.osc = oscOf(l, p, "");
    const bool noise = t.osc.wave == Wave::Noise;
    // Noise may leave freq out or set it to 0. Other waves must give at least 1 Hz, which also
    // keeps f1 / f0 defined in the sweep.
    t.f0 = number(l, p, "freq", noise ? 0 : 440, noise ? 0 : 1, 20000, !noise);
    t.f1 = number(l, p, "freqEnd", t.f0, noise ? 0 : 1, 20000);
    if (noise && (t.f0 <= 0) != (t.f1 <= 0)) fault(sub(p, "freqEnd"), "noise needs both freq and freqEnd, or neither");
    const std::string curve = text(l, p, "curve", "exp");
    if (curve != "exp" && curve != "linear") fault(sub(p, "curve"), "unknown curve \"" + curve + "\" (exp or linear)");
    t.expSweep = curve == "exp";
    const double start = number(l, p, "start", 0, 0, 10);
    const double length = number(l, p, "length", 0, 0.001, 10, true);
    t.gain = number(l, p, "gain", 1, 0, 4);
    // The default release is at most half the layer: a length of 0.04 s gives 0.02 s of release
    // and leaves 0.02 s of hold.
    t.env = envelopeOf(l, p, Envelope{0.005, 0.05, 1.0, std::min(0.05, length / 2)});
    if (t.env.release > length) fault(sub(p, "envelope.release"), "longer than the layer");
    // A layer's length includes its release, unlike a note's, where the release follows the gated
    // part.
    t.hold = length - t.env.release;
    t.filter = filterOf(l, p);
    tones.push_back(t);
    starts.push_back(start);
    end = std::max(end, start + length);
  }
  std::vector<float> out(size_t(std::ceil(end * RATE)), 0.0f);
  for (size_t i = 0; i < tones.size(); ++i) addTone(tones[i], out, size_t(std::lround(starts[i] * RATE)), false, rng);
  normalise(out, peak, "the sound");
  return out;
}

// ---- tunes ----

// C4 is note 60 (261.63 Hz); A4 is 440 Hz.
bool parsePitch(const std::string& s, double& hz) {
  // Semitones above the C of the same octave, indexed by letter. A4 is 12 * 5 + 9 = 69, the note
  // that the formula below puts at 440 Hz.
  static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
  int semis = base[s[0] - 'A'];
  size_t i = 1;
  // An accidental may cross the octave: Cb4 is 60 - 1 = 59, the same note as B3.
  if (s[i] == '#') semis += 1, ++i;
  else if (s[i] == 'b') semis -= 1, ++i;
  // Exactly one octave digit must end the name. The length is tested first, so "C#" is refused
  // before s[i] is looked at.
  if (i + 1 != s.size() || s[i] < '0' || s[i] > '8') return false;
  const int midi = 12 * (s[i] - '0' + 1) + semis;
  hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

bool parseBeats(const std::string& s, double& beats) {
  // "3/2" gives 1.5 beats and "0.75" is taken as it stands. stod stops quietly at the first
  // character it cannot use, so the used counts must cover the whole text, or "1x" would pass. It
  // throws when there is no number or one too large, which becomes false.
  try {
    size_t used = 0;
    auto slash = s.find('/');
    if (slash == std::string::npos) {
      beats = std::stod(s, &used);
      if (used != s.size()) return false;
    } else {
      size_t u2 = 0;
      double a = std::stod(s.substr(0, slash), &used), b = std::stod(s.substr(slash + 1), &u2);
      if (used != slash || u2 != s.size() - slash - 1 || b <= 0) return false;
      beats = a / b;
    }
  } catch (const std::exception&) {
    return false;
  }
  // NaN, which stod accepts as a word, fails these comparisons too.
  return beats > 0 && beats <= 1024;
}

std::vector<std::string> tokensOf(const json& notes, const std::string& path) {
  std::string all;
  if (notes.is_string()) {
    all = notes.get<std::string>();
  } else if (notes.is_array()) {
    for (size_t i = 0; i < notes.size(); ++i) {
      if (!notes[i].is_string()) fault(idx(path, i), "must be a text of notes");
      // The space keeps the last token of one list item apart from the first of the next.
      all += ' ' + notes[i].get<std::string>();
    }
  } else {
    fault(path, "must be a text of notes or a list of them");
  }
  std::vector<std::string> out;
  std::istringstream in(all);
  for (std::string tok; in >> tok;)
    if (tok != "|") out.push_back(tok);  // "|" is a bar line for the reader's eye
  return out;
}

struct Event {
  // Start, counted from the beginning of the tune, and length.
  double beat, beats;
  std::vector<std::string> parts;  // pitches or drum names; empty for a rest
  std::string token;
};

// Appends events and moves beat on by each length. Since beat is shared through the recursion, a
// pattern's notes start where the tokens before it ended. "C4+E4:2" becomes one event of two parts
// lasting 2 beats. The depth limit is what stops a pattern that names itself.
void expand(const json& patterns, const json& notes, const std::string& path, int depth, std::vector<Event>& events,
            double& beat) {
  if (depth > 8) fault(path, "patterns nest too deep (one refers to itself?)");
  for (const std::string& tok : tokensOf(notes, path)) {
    if (tok[0] == '@') {
      const std::string name = tok.substr(1);
      if (!patterns.is_object() || !patterns.contains(name)) fault(path, "no pattern \"" + name + "\"");
      expand(patterns, patterns[name], "patterns." + name, depth + 1, events, beat);
      continue;
    }
    const auto colon = tok.rfind(':');
    if (colon == std::string::npos) fault(path, "\"" + tok + "\" has no length (write NOTE:BEATS)");
    Event e{beat, 0, {}, tok};
    if (!parseBeats(tok.substr(colon + 1), e.beats)) fault(path, "\"" + tok + "\" has a bad length");
    const std::string head = tok.substr(0, colon);
    // A rest is stored without parts; all it does is move the beat on.
    if (head != "-") {
      std::string part;
      std::istringstream ps(head);
      while (std::getline(ps, part, '+')) e.parts.push_back(part);
      if (e.parts.empty()) fault(path, "\"" + tok + "\" has no note");
    }
    events.push_back(e);
    beat += e.beats;
  }
}

// Each drum is one or two tones with sustain 0, so it dies away by itself. playDrums checks the
// names beforehand; a name other than k or s plays as the hat.
void addDrum(const std::string& name, std::vector<float>& out, size_t at, double gain, Rng& rng) {
  Tone t;
  t.gain = gain;
  if (name == "k") {  // kick: a falling sine thump
    t.osc.wave = Wave::Sine;
    t.f0 = 150, t.f1 = 42;
    t.hold = 0.02;
    t.env = Envelope{0.002, 0.16, 0.0, 0.16};
    addTone(t, out, at, true, rng);
  } else if (name == "s") {  // snare: a noise burst over a short body
    t.osc.wave = Wave::Noise;
    t.f0 = t.f1 = 0;
    t.hold = 0.01;
    t.env = Envelope{0.001, 0.12, 0.0, 0.1};
    t.filter = FilterSpec{FilterKind::Highpass, 1500, 1500, 0.7};
    addTone(t, out, at, true, rng);
    // The copy brings along the hold, start and gain settings. The filter has to be cleared, as
    // the 1500 Hz highpass would remove most of a body at 200 Hz.
    Tone body = t;
    body.osc.wave = Wave::Triangle;
    body.f0 = 200, body.f1 = 160;
    body.filter = {};
    body.gain = gain * 0.5;
    body.env = Envelope{0.001, 0.06, 0.0, 0.05};
    addTone(body, out, at, true, rng);
  } else {  // "h", hat: a tick of bright noise
    t.osc.wave = Wave::Noise;
    t.f0 = t.f1 = 0;
    t.hold = 0.005;
    t.env = Envelope{0.001, 0.03, 0.0, 0.03};
    t.filter = FilterSpec{FilterKind::Highpass, 7000, 7000, 0.7};
    t.gain = gain * 0.6;
    addTone(t, out, at, true, rng);
  }
}

// The tune's loop: its length in beats and samples, and where a beat falls in it.
struct Loop {
  double secPerBeat, beats;
  size_t samples;
  // The modulo turns a beat that rounds to the loop's end into sample 0. With 0.5 s per beat at
  // 44100 Hz, beat 3 falls on sample 66150 of a longer loop.
  size_t sampleAt(double beat) const { return size_t(std::llround(beat * secPerBeat * RATE)) % samples; }
};

// One voice of a tune as written: its sound and how its notes are played.
struct Voice {
  std::string path;  // where it stands, for faults
  bool drums = false;
  Osc osc;
  double gain = 1;
  int unison = 1;        // each note as several copies detuned evenly across +-spread cents,
  double spread = 0;     // for a wide, soft pad
  Envelope env;
  FilterSpec filter;
  double gate = 0.9;     // share of a note's length it sounds
  double arp = 0;        // beats per note of a chord played one after another; 0 plays it at once
  std::vector<Event> events;
};

Voice readVoice(const json& v, const std::string& p, const json& patterns, const Loop& loop) {
  allowKeys(v, p, {"name", "wave", "duty", "detune", "unison", "gain", "vibrato", "envelope", "filter", "gate",
                   "arp", "repeat", "notes"});
  Voice voice;
  voice.path = p;
  // Tested before oscOf, which would refuse the word as an unknown wave.
  voice.drums = text(v, p, "wave", "", true) == "drums";
  if (!voice.drums) voice.osc = oscOf(v, p, "");
  else if (v.contains("duty") || v.contains("detune") || v.contains("unison") || v.contains("vibrato") ||
           v.contains("envelope") || v.contains("filter") || v.contains("arp") || v.contains("gate"))
    fault(p, "a drums voice takes only name, gain, repeat and notes");
  voice.gain = number(v, p, "gain", 1, 0, 4);
  if (auto u = v.find("unison"); u != v.end()) {
    const std::string up = sub(p, "unison");
    allowKeys(*u, up, {"voices", "cents"});
    voice.unison = int(number(*u, up, "voices", 1, 1, 8, true));
    voice.spread = number(*u, up, "cents", 0, 0, 100, true);
  }
  voice.env = envelopeOf(v, p, Envelope{0.01, 0.1, 0.7, 0.08});
  voice.filter = filterOf(v, p);
  voice.gate = number(v, p, "gate", 0.9, 0.05, 1);
  voice.arp = number(v, p, "arp", 0, 0, 64);
  const int repeat = int(number(v, p, "repeat", 1, 1, 512));
  if (!v.contains("notes")) fault(sub(p, "notes"), "missing");

  double beat = 0;
  // beat is not reset between rounds, so each repeat follows the one before.
  for (int rep = 0; rep < repeat; ++rep) expand(patterns, v["notes"], sub(p, "notes"), 0, voice.events, beat);
  // The notes must fill the loop exactly, or the voice would drift against the others at the seam.
  // The tolerance absorbs rounding in sums of lengths such as 1/3.
  if (std::fabs(beat - loop.beats) > 1e-6) {
    std::ostringstream s;
    s << "the notes last " << beat << " beats, the loop " << loop.beats;
    fault(sub(p, "notes"), s.str());
  }
  return voice;
}

void playDrums(const Voice& voice, const Event& e, const Loop& loop, std::vector<float>& out, Rng& rng) {
  // All names are checked before the first drum sounds. Only the event's start matters to a drum;
  // its length just moves the beat.
  for (const std::string& d : e.parts)
    if (d != "k" && d != "s" && d != "h") fault(sub(voice.path, "notes"), "\"" + e.token + "\": drums are k, s and h");
  for (const std::string& d : e.parts) addDrum(d, out, loop.sampleAt(e.beat), voice.gain, rng);
}

// Every pitch is parsed first, then each note is added as unison copies, either as a chord or one
// after another. One Tone is reused throughout, so addNote sets pitch, detune and phase anew for
// each copy.
void playNotes(const Voice& voice, const Event& e, const Loop& loop, std::vector<float>& out, Rng& rng) {
  std::vector<double> hz(e.parts.size());
  for (size_t k = 0; k < e.parts.size(); ++k)
    if (!parsePitch(e.parts[k], hz[k]))
      fault(sub(voice.path, "notes"), "\"" + e.token + "\": unknown note \"" + e.parts[k] + "\"");
  Tone t;
  t.osc = voice.osc;
  t.env = voice.env;
  t.filter = voice.filter;
  // Detuned copies add up roughly by power, so the square root keeps the loudness about even: four
  // copies play at half gain each.
  t.gain = voice.gain / std::sqrt(double(voice.unison));
  const int unison = voice.unison;
  auto addNote = [&](double hzNote, size_t at) {
    for (int c = 0; c < unison; ++c) {
      t.f0 = t.f1 = hzNote;
      // Spaced evenly from -spread to +spread: three copies at 10 cents sit at -10, 0 and 10. A
      // single copy skips the division by zero.
      t.osc.detune = voice.osc.detune + (unison > 1 ? voice.spread * (2.0 * c / (unison - 1) - 1) : 0);
      // Different starting phases keep the copies from peaking together at the start of a note.
      // The next line keeps the fraction, so the fourth copy's 1.11 becomes 0.11.
      t.phase = unison > 1 ? 0.37 * c : 0;
      t.phase -= std::floor(t.phase);
      addTone(t, out, at, true, rng);
    }
  };
  if (voice.arp > 0 && hz.size() > 1) {
    // The chord's notes one after another, round and round, for the token's length.
    size_t k = 0;
    // Two beats with arp 0.5 and three notes play first, second, third, first. The small allowance
    // keeps rounding from adding a tiny extra note at the end.
    for (double b = 0; b < e.beats - 1e-9; b += voice.arp, ++k) {
      // The last step is cut to what is left of the token.
      t.hold = std::min(voice.arp, e.beats - b) * loop.secPerBeat * voice.gate;
      addNote(hz[k % hz.size()], loop.sampleAt(e.beat + b));
    }
  } else {
    // One beat of 0.5 s with gate 0.9 is held for 0.45 s; the release follows and may overlap the
    // next note.
    t.hold = e.beats * loop.secPerBeat * voice.gate;
    for (double f : hz) addNote(f, loop.sampleAt(e.beat));
  }
}

// The loop is a ring, so taking its mean away leaves no offset and no step at the seam.
void removeOffset(std::vector<float>& out) {
  // Summed in double, as a loop can hold millions of samples. The buffer must not be empty, which
  // a tune of at least one beat ensures.
  double mean = 0;
  for (float x : out) mean += x;
  mean /= double(out.size());
  for (float& x : out) x = float(x - mean);
}

std::vector<float> renderTune(const json& r) {
  allowKeys(r, "", {"kind", "peak", "seed", "quality", "tempo", "beatsPerBar", "bars", "patterns", "voices"});
  const double peak = number(r, "", "peak", 0.6, 0.05, 0.98);
  Rng rng(uint64_t(number(r, "", "seed", 1, 0, 1e9)));
  const double tempo = number(r, "", "tempo", 0, 30, 300, true);
  const double perBar = number(r, "", "beatsPerBar", 4, 1, 16);
  const double bars = number(r, "", "bars", 0, 1, 512, true);
  Loop loop;
  // Four beats a bar, 8 bars and tempo 120 make 32 beats, 16 s and, at 44100 Hz, 705600 samples.
  loop.beats = perBar * bars;
  loop.secPerBeat = 60.0 / tempo;
  // Checked before the buffer is allocated.
  if (loop.beats * loop.secPerBeat > 600) fault("bars", "the loop is longer than ten minutes");
  const json patterns = r.value("patterns", json::object());
  if (!patterns.is_object()) fault("patterns", "must be an object of named note texts");
  auto it = r.find("voices");
  if (it == r.end()) fault("voices", "missing");
  if (!it->is_array() || it->empty()) fault("voices", "must be a list of at least one voice");
  loop.samples = size_t(std::llround(loop.beats * loop.secPerBeat * RATE));

  std::vector<float> out(loop.samples, 0.0f);
  for (size_t vi = 0; vi < it->size(); ++vi) {
    const Voice voice = readVoice((*it)[vi], idx("voices", vi), patterns, loop);
    for (const Event& e : voice.events) {
      if (e.parts.empty()) continue;
      if (voice.drums) playDrums(voice, e, loop, out, rng);
      else playNotes(voice, e, loop, out, rng);
    }
  }
  // The offset goes first, since taking the mean away shifts the peak that normalise measures.
  removeOffset(out);
  normalise(out, peak, "the tune");
  return out;
}

}  // namespace

// An effect keeps the default settings of Rendered; only a tune is marked compressed and given a
// quality. Bad recipes leave as a thrown Fault, not as an empty result.
Rendered render(const json& recipe) {
  if (!recipe.is_object()) fault("", "a recipe must be a JSON object");
  const std::string kind = text(recipe, "", "kind", "", true);
  Rendered r;
  if (kind == "effect") {
    r.samples = renderEffect(recipe);
    return r;
  }
  if (kind == "tune") {
    r.samples = renderTune(recipe);
    r.compressed = true;
    r.quality = number(recipe, "", "quality", 0.1, -0.1, 1);
    return r;
  }
  fault("kind", "unknown kind \"" + kind + "\" (effect or tune)");
}

}  // namespace soundc
