/*
 * Loads sounds, queues plays from the game side and mixes the running voices into limited stereo.
 * A play goes one way: play() writes a Command into the ring, takeRequests() hands it to start(),
 * which gives it a voice, and mix() sums the voices, then applies the master volume and the
 * limiter. Voices and commands hold bare pointers to the Sounds in sounds_, so the queue is
 * drained and the voices released before a Sound is replaced or dropped. A streamed voice also
 * holds a decoder, which release() gives back.
 */
#include "platform/audio/Mixer.h"

#include "platform/Host.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/Wav.h"

namespace rt {

namespace {

// The limiter's gain comes back up over about 80 ms after a peak.
const float RELEASE = float(std::exp(-1.0 / (0.08 * SoundBuffer::RATE)));

}  // namespace

Mixer& Mixer::instance() {
  static Mixer m;
  return m;
}

Mixer::~Mixer() = default;

bool Mixer::loadDirectory(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::string listWhy;
  switch (host().listAssets(dir, names, &listWhy)) {
    case Host::ReadResult::Ok: break;
    case Host::ReadResult::Missing:
      if (error) *error = "no folder " + dir;
      return false;
    default:
      if (error) *error = "cannot list " + dir + ": " + listWhy;
      return false;
  }
  std::vector<fs::path> files;
  for (const auto& name : names) {
    const fs::path p = fs::path(dir) / name;
    if (p.extension() == ".wav" || p.extension() == ".ogg") files.push_back(p);
  }
  // The order decides which file wins when two share a stem: coin.ogg sorts before coin.wav, so
  // the .wav is added last and replaces it.
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const auto& f : files) {
    SoundBuffer buf;
    buf.name = f.stem().string();
    std::string why;
    bool read = f.extension() == ".wav" ? readWav(f.string(), buf.samples, &why)
                                        : readSoundFile(f.string(), buf.vorbis, &why);
    // An empty vorbis vector makes streamed() false, so without this test the file would be added
    // as a held sound with no samples and count as loaded.
    if (read && f.extension() == ".ogg" && buf.vorbis.empty()) {
      why = f.string() + ": empty file";
      read = false;
    }
    if (read && !addSound(std::move(buf), &why)) {
      why = f.string() + ": " + why;
      read = false;
    }
    if (!read) {
      if (ok && error) *error = why;
      ok = false;
    }
  }
  return ok;
}

bool Mixer::addSound(SoundBuffer buf, std::string* error) {
  auto s = std::make_unique<Sound>();
  s->buf = std::move(buf);
  if (s->buf.streamed()) {
    if (!s->buf.samples.empty()) {
      if (error) *error = "a sound is either samples or a compressed file, not both";
      return false;
    }
    // A file that cannot be opened returns before sounds_ is touched, so an older sound of that
    // name stays and keeps playing.
    for (auto& stream : s->streams) {
      stream = std::make_unique<VorbisStream>();
      if (!stream->open(s->buf.vorbis.data(), s->buf.vorbis.size(), error)) return false;
    }
    s->frames = s->streams[0]->frames();
  } else {
    s->frames = s->buf.samples.size();
  }
  takeRequests();  // no play still queued may point at a sound replaced here
  auto it = sounds_.find(s->buf.name);
  if (it != sounds_.end()) {
    for (Voice& v : voices_)
      if (v.sound == it->second.get()) release(v);
    it->second = std::move(s);
  } else {
    std::string name = s->buf.name;
    sounds_.emplace(std::move(name), std::move(s));
  }
  return true;
}

bool Mixer::hasSound(const std::string& name) const { return sounds_.count(name) != 0; }

std::optional<SoundBuffer> Mixer::sound(const std::string& name) const {
  auto it = sounds_.find(name);
  if (it == sounds_.end()) return std::nullopt;
  return it->second->buf;
}

size_t Mixer::bytesHeld(const std::string& name) const {
  auto it = sounds_.find(name);
  if (it == sounds_.end()) return 0;
  const Sound& s = *it->second;
  size_t n = s.buf.samples.capacity() * sizeof(float) + s.buf.vorbis.capacity();
  for (const auto& stream : s.streams)
    if (stream) n += sizeof(VorbisStream) + stream->decoderBytes();
  return n;
}

size_t Mixer::frames(const std::string& name) const {
  auto it = sounds_.find(name);
  return it == sounds_.end() ? 0 : it->second->frames;
}

void Mixer::play(const std::string& name, bool loop) {
  log_.push_back(name);
  auto it = sounds_.find(name);
  if (it == sounds_.end() || it->second->frames == 0) return;
  // Only game-side calls move head_, so a relaxed read is enough; the release store below
  // publishes the filled slot. The acquire on tail_ pairs with the store in takeRequests(), so a
  // slot is reused only after its command was copied out.
  const uint64_t head = head_.load(std::memory_order_relaxed);
  // Full only when nothing mixes (a headless run without --audio-out): nobody would hear it.
  if (head - tail_.load(std::memory_order_acquire) >= QUEUE) return;
  Sound* sound = it->second.get();
  queue_[head % QUEUE] = Command{sound, loop, sound->nextPan};
  sound->nextPan = 0;
  head_.store(head + 1, std::memory_order_release);
}

void Mixer::setNextPan(const std::string& name, float pan) {
  auto it = sounds_.find(name);
  if (it != sounds_.end()) it->second->nextPan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
}

// Only the far side is lowered: a pan of 0.5 gives left 1 - 0.7 * 0.5 = 0.65 and right 1, and a
// pan of -1 gives left 1 and right 0.3.
void Mixer::panGains(float pan, float* left, float* right) {
  // The near side stays at full level, so the middle is the mono mix as it always was.
  *left = pan > 0 ? 1.0f - PAN_DEPTH * pan : 1.0f;
  *right = pan < 0 ? 1.0f + PAN_DEPTH * pan : 1.0f;
}

void Mixer::stopAll() { stopMark_.store(head_.load(std::memory_order_relaxed), std::memory_order_release); }

void Mixer::setMasterVolume(float v) { master_.store(std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f)); }

// Applies a stop first, then starts the plays left. With tail 4, mark 7 and head 9, plays 4 to 6
// are skipped and 7 and 8 start. An unchanged mark needs no work, since nothing was queued after
// the stop already handled. The mark is read before head_, so head cannot lie behind it.
void Mixer::takeRequests() {
  uint64_t tail = tail_.load(std::memory_order_relaxed);
  const uint64_t mark = stopMark_.load(std::memory_order_acquire);
  if (mark != stopSeen_) {
    stopSeen_ = mark;
    for (Voice& v : voices_) release(v);
    env_ = 0;
    tail = std::max(tail, mark);
  }
  const uint64_t head = head_.load(std::memory_order_acquire);
  for (; tail < head; ++tail) {
    const Command c = queue_[tail % QUEUE];
    start(c.sound, c.loop, c.pan);
  }
  tail_.store(tail, std::memory_order_release);
}

void Mixer::release(Voice& v) {
  if (v.sound && v.stream >= 0) v.sound->streamBusy[v.stream] = false;
  v = Voice{};
}

// Never returns null: with no empty slot, any is set by the first voice. When no voice is fading,
// a loop is taken only if all of them loop.
Mixer::Voice* Mixer::freeVoice() {
  Voice* fading = nullptr;
  Voice* once = nullptr;
  Voice* any = nullptr;
  for (Voice& v : voices_) {
    if (!v.sound) return &v;
    if (v.fade > 0 && (!fading || v.started < fading->started)) fading = &v;
    if (!v.loop && (!once || v.started < once->started)) once = &v;
    if (!any || v.started < any->started) any = &v;
  }
  // A voice on its way out, else the oldest that will end anyway: the tune plays on.
  return fading ? fading : once ? once : any;
}

// Looks at this sound's own voices before taking a slot. SAME_START is 44100 / 30 = 1470 frames,
// so a play that finds the youngest voice at age 1469 merges into it and one at 1470 goes on to
// start anew. A merged play can turn the voice into a loop, but its pan is dropped.
void Mixer::start(Sound* s, bool loop, float pan) {
  Voice* youngest = nullptr;
  Voice* oldest = nullptr;
  Voice* oldestAny = nullptr;
  int playing = 0;
  for (Voice& v : voices_) {
    if (v.sound != s) continue;
    if (!oldestAny || v.started < oldestAny->started) oldestAny = &v;
    if (v.fade > 0) continue;
    ++playing;
    if (!youngest || v.age < youngest->age) youngest = &v;
    if (!oldest || v.started < oldest->started) oldest = &v;
  }
  if (youngest && youngest->age < SAME_START) {
    youngest->loop = youngest->loop || loop;
    return;
  }
  if (playing >= PER_SOUND) oldest->fade = FADE;

  int stream = -1;
  if (s->buf.streamed()) {
    for (int i = 0; i < STREAMS_PER_SOUND && stream < 0; ++i)
      if (!s->streamBusy[i]) stream = i;
    if (stream < 0) {
      // Every decoder of this sound is in use: the oldest voice playing it starts over.
      Voice& v = *oldestAny;
      if (!s->streams[v.stream]->rewind()) return release(v);
      v.pos = v.age = 0;
      v.loop = loop;
      v.fade = 0;
      v.fadeIn = FADE;
      v.started = ++counter_;
      panGains(pan, &v.left, &v.right);
      return;
    }
    if (!s->streams[stream]->rewind()) return;  // damaged: it stays silent
  }
  Voice* v = freeVoice();
  release(*v);
  v->sound = s;
  v->loop = loop;
  v->started = ++counter_;
  v->stream = stream;
  panGains(pan, &v->left, &v->right);
  // A tune begins mid-phrase (its loop is a ring): it rises over a few milliseconds, no click.
  // Effects rise from silence by their own envelopes.
  v->fadeIn = stream >= 0 ? FADE : 0;
  if (stream >= 0) s->streamBusy[stream] = true;
}

void Mixer::mixVoice(Voice& v, float* out, int frames) {
  constexpr int CHUNK = int(sizeof(scratch_) / sizeof(scratch_[0]));
  bool rewound = false;
  int i = 0;
  while (i < frames && v.sound) {
    int want = std::min(frames - i, CHUNK);
    if (v.fade > 0) want = std::min(want, v.fade);
    const float* chunk = nullptr;
    int got = 0;
    if (v.stream >= 0) {
      VorbisStream& st = *v.sound->streams[v.stream];
      got = st.read(scratch_, want);
      chunk = scratch_;
      if (got == 0) {
        // The end: a loop goes back to its start; one that ends again at once is damaged.
        if (v.loop && !rewound && st.rewind(true)) {
          rewound = true;
          continue;
        }
        release(v);
        break;
      }
      rewound = false;
    } else {
      const std::vector<float>& s = v.sound->buf.samples;
      if (v.pos >= s.size()) {
        if (!v.loop) {
          release(v);
          break;
        }
        // play() refuses sounds of 0 frames, so s is not empty and got is at least 1; otherwise a
        // looping voice would spin here.
        v.pos = 0;
      }
      got = int(std::min<size_t>(size_t(want), s.size() - v.pos));
      chunk = s.data() + v.pos;
      v.pos += size_t(got);
    }
    const bool fading = v.fade > 0;
    for (int k = 0; k < got; ++k) {
      float x = fading ? chunk[k] * float(v.fade - k) / float(FADE) : chunk[k];
      // fadeIn counts down from 256, so the gains run from 1/257 to 256/257 and the next frame is
      // at full level.
      if (v.fadeIn > 0) x *= 1.0f - float(v.fadeIn--) / float(FADE + 1);
      out[2 * (i + k)] += x * v.left;
      out[2 * (i + k) + 1] += x * v.right;
    }
    v.age = aged(v.age, got);
    i += got;
    if (fading && (v.fade -= got) <= 0) release(v);
    else if (v.stream < 0 && !v.loop && v.pos >= v.sound->buf.samples.size()) release(v);
  }
}

void Mixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + 2 * size_t(frames), 0.0f);
  takeRequests();
  for (Voice& v : voices_)
    if (v.sound) mixVoice(v, out, frames);
  const float m = master_.load(std::memory_order_relaxed);
  float env = env_;
  // One gain for both sides keeps the pan. A peak of 1.782 gives 0.891 / 1.782 = 0.5; env then
  // decays by RELEASE a frame, and env_ carries it into the next call so the gain does not jump
  // between blocks.
  for (int i = 0; i < frames; ++i) {
    float& l = out[2 * i];
    float& r = out[2 * i + 1];
    l *= m;
    r *= m;
    float peak = std::max(std::fabs(l), std::fabs(r));
    // Written as a negation because comparisons with NaN are false. Zeroing peak too keeps an
    // infinite value out of env, where no decay would bring it down and the gain would stay at 0.
    if (!(peak <= 1e30f)) l = r = peak = 0;  // never pass a NaN on to the device
    env = std::max(peak, env * RELEASE);
    if (env > CEILING) {
      const float g = CEILING / env;
      // Clamped too: the division may land one rounding step above the ceiling.
      l = std::clamp(l * g, -CEILING, CEILING);
      r = std::clamp(r * g, -CEILING, CEILING);
    }
  }
  env_ = env;
}

int Mixer::activeVoices() {
  takeRequests();
  int n = 0;
  for (const Voice& v : voices_) n += v.sound != nullptr;
  return n;
}

// Voices go before sounds_, since release() writes to the Sound a voice points at. The queue
// counters and stopSeen_ return to 0 together, so the next takeRequests() sees an empty queue and
// no stop.
void Mixer::reset() {
  takeRequests();
  for (Voice& v : voices_) release(v);
  sounds_.clear();
  log_.clear();
  counter_ = 0;
  master_ = 0.8f;
  env_ = 0;
  head_ = tail_ = stopMark_ = 0;
  stopSeen_ = 0;
}

}  // namespace rt
