#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/Wav.h"

namespace rt {

namespace {

// Linear up to the knee, then bends smoothly toward full scale so loud mixes never clip hard.
float softLimit(float x) {
  constexpr float knee = 0.8f;
  const float a = std::fabs(x);
  if (a <= knee) return x;
  const float y = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
  return x < 0 ? -y : y;
}

}  // namespace

Mixer& Mixer::instance() {
  static Mixer m;
  return m;
}

bool Mixer::loadDirectory(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    if (error) *error = "no folder " + dir;
    return false;
  }
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".wav") files.push_back(it->path());
  if (ec) {
    if (error) *error = "cannot list " + dir + ": " + ec.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const auto& f : files) {
    SoundBuffer buf;
    buf.name = f.stem().string();
    std::string why;
    if (!readWav(f.string(), buf.samples, &why)) {
      if (ok && error) *error = why;
      ok = false;
      continue;
    }
    addSound(std::move(buf));
  }
  return ok;
}

void Mixer::addSound(SoundBuffer buf) {
  auto owned = std::make_unique<SoundBuffer>(std::move(buf));
  std::lock_guard<std::mutex> lock(mu_);
  auto it = sounds_.find(owned->name);
  if (it != sounds_.end()) {
    for (Voice& v : voices_)
      if (v.buf == it->second.get()) v = Voice{};
    it->second = std::move(owned);
  } else {
    std::string name = owned->name;
    sounds_.emplace(std::move(name), std::move(owned));
  }
}

bool Mixer::hasSound(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mu_);
  return sounds_.count(name) != 0;
}

const SoundBuffer* Mixer::sound(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = sounds_.find(name);
  return it == sounds_.end() ? nullptr : it->second.get();
}

void Mixer::play(const std::string& name, bool loop) {
  std::lock_guard<std::mutex> lock(mu_);
  log_.push_back(name);
  auto it = sounds_.find(name);
  if (it == sounds_.end() || it->second->samples.empty()) return;
  Voice* pick = nullptr;
  for (Voice& v : voices_) {
    if (!v.buf) {
      pick = &v;
      break;
    }
    if (!pick || v.started < pick->started) pick = &v;
  }
  pick->buf = it->second.get();
  pick->pos = 0;
  pick->loop = loop;
  pick->started = ++counter_;
}

void Mixer::stopAll() {
  std::lock_guard<std::mutex> lock(mu_);
  for (Voice& v : voices_) v = Voice{};
}

void Mixer::setMasterVolume(float v) {
  std::lock_guard<std::mutex> lock(mu_);
  master_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void Mixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  std::fill(out, out + 2 * size_t(frames), 0.0f);
  std::lock_guard<std::mutex> lock(mu_);
  for (Voice& v : voices_) {
    if (!v.buf) continue;
    const std::vector<float>& s = v.buf->samples;
    const size_t n = s.size();
    for (int i = 0; i < frames; ++i) {
      if (v.pos >= n) {
        if (!v.loop) {
          v = Voice{};
          break;
        }
        v.pos = 0;
      }
      const float x = s[v.pos++];
      out[2 * i] += x;
      out[2 * i + 1] += x;
    }
    if (v.buf && !v.loop && v.pos >= n) v = Voice{};
  }
  const float m = master_;
  for (int i = 0; i < 2 * frames; ++i) out[i] = softLimit(out[i] * m);
}

int Mixer::activeVoices() const {
  std::lock_guard<std::mutex> lock(mu_);
  int n = 0;
  for (const Voice& v : voices_) n += v.buf != nullptr;
  return n;
}

void Mixer::reset() {
  std::lock_guard<std::mutex> lock(mu_);
  for (Voice& v : voices_) v = Voice{};
  sounds_.clear();
  log_.clear();
  counter_ = 0;
  master_ = 0.8f;
}

}  // namespace rt
