#include "hosts/sdl/SdlHost.h"

#include "hosts/common/Signals.h"

#include <SDL.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/library/Library.h"
#include "platform/bitmap/Pixel.h"
#include "platform/display/Density.h"
#include "platform/services/Timer.h"
#include "hosts/common/Letterbox.h"
#include "hosts/sdl/DecodeAhead.h"
#include "hosts/sdl/WindowManager.h"

namespace host {

namespace {

using K = rt::KeyCode;

// SDL keys that are keys of the game, by the runtime's key table. Letters, digits, F1-F15 and the
// pad's digits come in runs and are mapped by offset below.
struct SdlKey {
  SDL_Keycode sdl;
  uint32_t code;
};
constexpr SdlKey kSdlKeys[] = {
    {SDLK_KP_0, K::NUMPAD_0},         {SDLK_BACKSPACE, K::BACKSPACE},
    {SDLK_TAB, K::TAB},               {SDLK_RETURN, K::ENTER},
    {SDLK_LSHIFT, K::SHIFT},          {SDLK_RSHIFT, K::SHIFT},
    {SDLK_LCTRL, K::CONTROL},         {SDLK_RCTRL, K::CONTROL},
    {SDLK_LALT, K::ALTERNATE},        {SDLK_RALT, K::ALTERNATE},
    {SDLK_LGUI, K::COMMAND},          {SDLK_RGUI, K::COMMAND},
    {SDLK_CAPSLOCK, K::CAPS_LOCK},
    {SDLK_ESCAPE, K::BACK},  // the system Back key on the desktop
    {SDLK_AC_BACK, K::BACK},          {SDLK_SPACE, K::SPACE},
    {SDLK_PAGEUP, K::PAGE_UP},        {SDLK_PAGEDOWN, K::PAGE_DOWN},
    {SDLK_END, K::END},               {SDLK_HOME, K::HOME},
    {SDLK_LEFT, K::LEFT},             {SDLK_UP, K::UP},
    {SDLK_RIGHT, K::RIGHT},           {SDLK_DOWN, K::DOWN},
    {SDLK_INSERT, K::INSERT},         {SDLK_DELETE, K::DELETE},
    {SDLK_KP_MULTIPLY, K::NUMPAD_MULTIPLY}, {SDLK_KP_PLUS, K::NUMPAD_ADD},
    {SDLK_KP_ENTER, K::NUMPAD_ENTER}, {SDLK_KP_MINUS, K::NUMPAD_SUBTRACT},
    {SDLK_KP_PERIOD, K::NUMPAD_DECIMAL}, {SDLK_KP_DIVIDE, K::NUMPAD_DIVIDE},
    {SDLK_SEMICOLON, K::SEMICOLON},   {SDLK_EQUALS, K::EQUAL},
    {SDLK_COMMA, K::COMMA},           {SDLK_MINUS, K::MINUS},
    {SDLK_PERIOD, K::PERIOD},         {SDLK_SLASH, K::SLASH},
    {SDLK_BACKQUOTE, K::BACKQUOTE},   {SDLK_LEFTBRACKET, K::LEFTBRACKET},
    {SDLK_BACKSLASH, K::BACKSLASH},   {SDLK_RIGHTBRACKET, K::RIGHTBRACKET},
    {SDLK_QUOTE, K::QUOTE},
};

}  // namespace

uint32_t SdlHost::virtualKey(int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return K::A + uint32_t(k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return K::NUMBER_0 + uint32_t(k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return K::F1 + uint32_t(k - SDLK_F1);
  if (k >= SDLK_F13 && k <= SDLK_F15) return K::F13 + uint32_t(k - SDLK_F13);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return K::NUMPAD_1 + uint32_t(k - SDLK_KP_1);
  for (const SdlKey& m : kSdlKeys)
    if (m.sdl == k) return m.code;
  return 0;
}

namespace {

void audioCallback(void*, Uint8* stream, int len) {
  rt::Mixer::instance().mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

// A library may end the process from inside itself (Xlib does on a fatal X error, such as the
// window destroyed by another program): the audio thread is stopped before the mixer's sounds die.
SDL_AudioDeviceID audioAtExit = 0;
void stopAudioAtExit() {
  if (const SDL_AudioDeviceID d = std::exchange(audioAtExit, 0)) SDL_CloseAudioDevice(d);
}

}  // namespace

SdlHost::SdlHost(App& app) : app_(app), player_(app, {[this] { return nowMs(); }, app.options().ticks, false, false, app.options().density}) {
  app_.leaveDecodingAheadToHost();
  player_.beforeTick = [] { rt::Mixer::instance().clearLog(); };  // only tests read it
  player_.beforePresent = [this] { decodeAheadOfScreen(); };
}

namespace {

// Milliseconds since the kernel started this process (its start is kept in clock ticks, so to
// 10 ms); -1 where that cannot be read.
double msSinceProcessStart() {
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The fields after the command's name, which is in brackets and may hold anything.
  const char* p = std::strrchr(buf, ')');
  if (!p) return -1;
  unsigned long long start = 0;
  // state, then 18 numbers, then the start time: the 22nd field of the line.
  if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                  &start) != 1)
    return -1;
  const long hz = ::sysconf(_SC_CLK_TCK);
  timespec now{};
  if (hz <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  return (double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(start) / double(hz)) * 1000.0;
}

}  // namespace

SdlHost::~SdlHost() { close(); }

namespace {

// The largest size of the view's shape, up to twice the view, that fits the display's usable area.
void firstWindowSize(int* w, int* h) {
  *w = rt::Stage::WIDTH * 2;
  *h = rt::Stage::HEIGHT * 2;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  if (*w <= usable.w && *h <= usable.h) return;
  Letterbox b = Letterbox::fit(usable.w, usable.h, rt::Stage::WIDTH, rt::Stage::HEIGHT);
  if (b.w > 0 && b.h > 0) {
    *w = b.w;
    *h = b.h;
  }
}

}  // namespace

bool SdlHost::open() {
  if (window_) return true;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    std::cerr << "drubble: cannot start SDL: " << SDL_GetError() << "\n";
    return false;
  }
  sdlStarted_ = true;
  int w = 0, h = 0;
  firstWindowSize(&w, &h);
  fullscreen_ = app_.options().fullscreen;
  window_ = SDL_CreateWindow("Drubble", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    std::cerr << "drubble: cannot open a window: " << SDL_GetError() << "\n";
    return false;
  }
  windowedW_ = w;
  windowedH_ = h;
  setWindowIcon();
  // Making the renderer takes a while (a GL context): the art is read meanwhile, at the density
  // the window's pixels give, and its pages start decoding. Should the renderer's pixels say
  // otherwise, the game loads the art again at the right one.
  int pixelW = 0, pixelH = 0;
  SDL_GetWindowSizeInPixels(window_, &pixelW, &pixelH);
  // Full screen comes once the renderer is there; the art is for the screen it will cover.
  SDL_Rect screen{0, 0, 0, 0};
  if (fullscreen_ && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0 && screen.w > 0 &&
      screen.h > 0 && w > 0) {
    const double perPoint = pixelW > 0 ? double(pixelW) / w : 1.0;
    pixelW = int(screen.w * perPoint);
    pixelH = int(screen.h * perPoint);
  }
  const int density = player_.densityFor(pixelW, pixelH);
  std::thread art;
  if (density >= 1 && density <= rt::density::MAX)
    art = std::thread([density] {
      auto& library = rt::Library::instance();
      if (!library.load(App::artDirectory(), density, nullptr)) return;
      // Workers start beside the presenter's making, on the pages of the first picture (the art's
      // root clip, which the game shows first); the next screens' come as screens show.
      library.decodeInBackgroundFor({"Root"}, true);
    });
  const bool presenting = openPresenter();
  if (art.joinable()) art.join();
  if (!presenting) {
    std::cerr << "drubble: cannot draw into the window: " << SDL_GetError() << "\n";
    return false;
  }
  if (fullscreen_) applyFullscreen();
  // The density follows the window's pixels at start (the renderer's, which a HiDPI screen
  // counts in full).
  int outW = 0, outH = 0;
  outputSize(&outW, &outH);
  app_.setWindowDensity(player_.densityFor(outW, outH));
  openAudio();
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  return true;
}

bool SdlHost::rendererIsSoftware() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
  if (!name) return false;
  const std::string gl(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (gl.find(soft) != std::string::npos) return true;
  return false;
}

bool SdlHost::openPresenter() {
  // The window's surface through the X server's shared memory, never a GL texture behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A renderer asked for by name is the player's choice.
  const bool asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!asked && !mayDrawOnGpu(window_) && SDL_GetWindowSurface(window_)) {
    surface_ = true;
    rendererName_ = "window surface";
    return true;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  if (!asked && rendererIsSoftware()) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (SDL_GetWindowSurface(window_)) {
      surface_ = true;
      rendererName_ = "window surface";
      return true;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) rendererName_ = info.name;
  return true;
}

void SdlHost::setWindowIcon() {
  // The icon is part of the compiled data; without it the window keeps the system's default.
  auto icon = rt::BitmapData::loadPng(App::artDirectory() + "/icon.png");
  if (!icon) return;
  const int w = icon->pixelWidth(), h = icon->pixelHeight();
  std::vector<uint32_t> straight(icon->pixels(), icon->pixels() + size_t(w) * size_t(h));
  for (auto& p : straight) p = rt::px::unpremultiply(p);
  if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }
}

void SdlHost::openAudio() {
  // Sound is welcome but not required: the game runs silent without an audio device.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = audioCallback;
  // The mixer first, so that it dies after the exit handler below has run (the reverse order).
  rt::Mixer::instance();
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_) {
    static const bool registered = std::atexit(stopAudioAtExit) == 0;
    (void)registered;
    audioAtExit = audio_;
    SDL_PauseAudioDevice(audio_, 0);
  } else {
    std::cerr << "drubble: no audio device: " << SDL_GetError() << "\n";
  }
}

void SdlHost::close() {
  pads_.closeAll();
  audioAtExit = 0;
  if (audio_) SDL_CloseAudioDevice(audio_);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (hand_) SDL_FreeCursor(hand_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
  audio_ = 0;
  arrow_ = hand_ = nullptr;
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  sdlStarted_ = false;
}

double SdlHost::nowMs() {
  static const Uint64 freq = SDL_GetPerformanceFrequency();
  static const Uint64 t0 = SDL_GetPerformanceCounter();
  return double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(freq);
}

bool SdlHost::openLink(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

void SdlHost::outputSize(int* w, int* h) const {
  if (surface_) {
    SDL_GetWindowSizeInPixels(window_, w, h);
    return;
  }
  if (SDL_GetRendererOutputSize(renderer_, w, h) != 0 || *w <= 0 || *h <= 0) SDL_GetWindowSize(window_, w, h);
}

void SdlHost::applyFullscreen() {
  SDL_Rect screen{0, 0, 0, 0};
  const bool managed = hasWindowManager(window_);
  if (!managed && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) != 0) return;
  if (fullscreen_) {
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    if (managed) {
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      // Nobody would answer a request for full screen: the window covers the display itself.
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, screen.x, screen.y);
      SDL_SetWindowSize(window_, screen.w, screen.h);
    }
  } else if (managed) {
    SDL_SetWindowFullscreen(window_, 0);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
}

void SdlHost::chooseDensityAgain() {
  int w = 0, h = 0;
  outputSize(&w, &h);
  if (w > 0 && h > 0) player_.viewResized(w, h);
}

void SdlHost::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  applyFullscreen();
}

bool SdlHost::viewChanges(const rt::BitmapData& view, std::vector<PixelBox>* boxes, bool* whole) {
  int outW = 0, outH = 0;
  outputSize(&outW, &outH);
  *whole = !shown_ || outW != shownOutW_ || outH != shownOutH_;
  boxes->clear();
  // Not written since it was shown: the same picture, without looking at a pixel.
  if (!*whole && &view == shownBitmap_ && view.version() == shownVersion_) return false;
  shownBitmap_ = &view;
  shownVersion_ = view.version();
  shownOutW_ = outW;
  shownOutH_ = outH;
  shown_ = true;
  if (!shownTiles_.update(view.pixels(), view.pixelWidth(), view.pixelHeight(), view.pixelWidth(), boxes))
    *whole = true;
  return *whole || !boxes->empty();
}

void SdlHost::present(const rt::BitmapData& view) {
  presentStartMs_ = nowMs();
  std::vector<PixelBox> boxes;
  bool whole = false;
  // The picture on screen already: nothing to hand over.
  if (viewChanges(view, &boxes, &whole)) {
    if (surface_) presentThroughSurface(view, boxes, whole);
    else presentThroughRenderer(view, boxes, whole);
    if (stats_.firstFrameMs < 0 && app_.options().frameStats) stats_.firstFrameMs = msSinceProcessStart();
  }
  presentMs_ = nowMs() - presentStartMs_;
}

void SdlHost::presentThroughRenderer(const rt::BitmapData& view, const std::vector<PixelBox>& boxes, bool whole) {
  const int tw = view.pixelWidth(), th = view.pixelHeight();
  if (!texture_ || textureW_ != tw || textureH_ != th) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th);
    if (!texture_) {
      std::cerr << "drubble: cannot make the view's texture: " << SDL_GetError() << "\n";
      running_ = false;
      return;
    }
    textureW_ = tw;
    textureH_ = th;
    textureScale_ = -1;
    whole = true;
  }
  int outW = 0, outH = 0;
  outputSize(&outW, &outH);
  const Letterbox box = Letterbox::fit(outW, outH, rt::Stage::WIDTH, rt::Stage::HEIGHT);
  // Shown pixel for pixel, the picture is copied as it is; any other size is filtered.
  const int scale = box.exact(rt::Stage::WIDTH, rt::Stage::HEIGHT, view.density()) ? 0 : 1;
  if (scale != textureScale_) {
    SDL_SetTextureScaleMode(texture_, scale ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    textureScale_ = scale;
  }
  // The texture keeps what it was given: only what changed goes up again.
  if (whole) {
    SDL_UpdateTexture(texture_, nullptr, view.pixels(), tw * 4);
  } else {
    for (const PixelBox& b : boxes) {
      const SDL_Rect r{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
      SDL_UpdateTexture(texture_, &r, view.pixels() + size_t(b.y0) * size_t(tw) + size_t(b.x0), tw * 4);
    }
  }
  const uint32_t bar = App::barColour();
  SDL_SetRenderDrawColor(renderer_, Uint8(bar >> 16), Uint8(bar >> 8), Uint8(bar), 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect dest{box.x, box.y, box.w, box.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void SdlHost::presentThroughSurface(const rt::BitmapData& view, const std::vector<PixelBox>& boxes, bool whole) {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) {
    std::cerr << "drubble: cannot draw into the window: " << SDL_GetError() << "\n";
    running_ = false;
    return;
  }
  // A new surface (the window's size changed) holds nothing yet.
  if (s != shownSurface_) whole = true;
  shownSurface_ = s;
  const int tw = view.pixelWidth(), th = view.pixelHeight();
  const Letterbox box = Letterbox::fit(s->w, s->h, rt::Stage::WIDTH, rt::Stage::HEIGHT);
  if (box.w <= 0 || box.h <= 0) return;
  scaler_.setSizes(tw, th, box.w, box.h);
  const SDL_PixelFormat* f = s->format;
  // Pixels as the view keeps them (alpha, if any, is ignored by the window): drawn in place.
  const bool direct = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000u && f->Gmask == 0xFF00u && f->Bmask == 0xFFu;
  std::vector<SDL_Rect> rects;
  std::vector<PixelBox> parts;
  if (whole) {
    const uint32_t bar = App::barColour();
    SDL_FillRect(s, nullptr, SDL_MapRGB(f, Uint8(bar >> 16), Uint8(bar >> 8), Uint8(bar)));
    parts.push_back({0, 0, box.w, box.h});
    rects.push_back({0, 0, s->w, s->h});
  } else {
    for (const PixelBox& b : boxes) {
      const PixelBox p = scaler_.reach(b);
      if (p.empty()) continue;
      parts.push_back(p);
      rects.push_back({box.x + p.x0, box.y + p.y0, p.x1 - p.x0, p.y1 - p.y0});
    }
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  uint8_t* origin = static_cast<uint8_t*>(s->pixels) + size_t(box.y) * size_t(s->pitch) + size_t(box.x) * f->BytesPerPixel;
  if (direct) {
    for (const PixelBox& p : parts)
      scaler_.draw(view.pixels(), tw, reinterpret_cast<uint32_t*>(origin), s->pitch / 4, p);
  } else {
    frame_.resize(size_t(box.w) * size_t(box.h));
    for (const PixelBox& p : parts) {
      scaler_.draw(view.pixels(), tw, frame_.data(), box.w, p);
      SDL_ConvertPixels(p.x1 - p.x0, p.y1 - p.y0, SDL_PIXELFORMAT_ARGB8888,
                        frame_.data() + size_t(p.y0) * size_t(box.w) + size_t(p.x0), box.w * 4, f->format,
                        origin + size_t(p.y0) * size_t(s->pitch) + size_t(p.x0) * f->BytesPerPixel, s->pitch);
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

void SdlHost::setHandCursor(bool hand) {
  if (hand == handShown_) return;
  SDL_SetCursor(hand ? hand_ : arrow_);
  handShown_ = hand;
}

void SdlHost::quit() { running_ = false; }

Letterbox SdlHost::windowBox(double* pixelsPerPoint) const {
  int outW = 0, outH = 0, winW = 0, winH = 0;
  outputSize(&outW, &outH);
  SDL_GetWindowSize(window_, &winW, &winH);
  *pixelsPerPoint = winW > 0 ? double(outW) / winW : 1.0;
  return Letterbox::fit(outW, outH, rt::Stage::WIDTH, rt::Stage::HEIGHT);
}

rt::Point SdlHost::viewPoint(int windowX, int windowY) const {
  double perPoint = 1;
  const Letterbox box = windowBox(&perPoint);
  return {box.viewX(windowX * perPoint, rt::Stage::WIDTH), box.viewY(windowY * perPoint, rt::Stage::HEIGHT)};
}

std::optional<rt::Stage::Hands> SdlHost::handsOf(const SDL_Event& ev) {
  using Hands = rt::Stage::Hands;
  switch (ev.type) {
    case SDL_KEYDOWN: return virtualKey(ev.key.keysym.sym) ? std::optional(Hands::Keys) : std::nullopt;
    case SDL_MOUSEBUTTONDOWN: return ev.button.which == SDL_TOUCH_MOUSEID ? Hands::Touch : Hands::Keys;
    case SDL_FINGERDOWN: return Hands::Touch;
    case SDL_CONTROLLERBUTTONDOWN: return Hands::Pad;
    // A stick or trigger pushed well over, not one resting near its middle.
    case SDL_CONTROLLERAXISMOTION: return ev.caxis.value > 16000 || ev.caxis.value < -16000 ? std::optional(Hands::Pad) : std::nullopt;
    default: return std::nullopt;
  }
}

void SdlHost::handle(const SDL_Event& ev) {
  // The controls hint shows whatever was used last.
  if (const auto hands = handsOf(ev); hands && rt::Stage::current()) rt::Stage::current()->setHands(*hands);
  // Input arrives between ticks and belongs to the next one.
  const long long next = app_.tickNumber() + 1;
  using Kind = InputEvent::Kind;
  auto send = [&](Kind k, uint32_t code = 0, double x = 0, double y = 0) { app_.deliverInput({next, k, code, x, y}); };
  auto pointer = [&](Kind k, int x, int y) {
    const rt::Point p = viewPoint(x, y);
    send(k, 0, p.x, p.y);
  };
  if (pads_.handle(ev, [&](Kind k, uint32_t code) { send(k, code); })) return;
  switch (ev.type) {
    case SDL_QUIT: running_ = false; break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: send(Kind::Deactivate); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          shown_ = false;
          send(Kind::Activate);
          break;
        case SDL_WINDOWEVENT_EXPOSED: shown_ = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          shown_ = false;
          chooseDensityAgain();
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      if (ev.key.repeat) break;
      if (ev.key.keysym.sym == SDLK_F11) {
        toggleFullscreen();
      } else if (uint32_t k = virtualKey(ev.key.keysym.sym)) {
        send(Kind::KeyDown, k);
      }
      break;
    case SDL_KEYUP:
      if (uint32_t k = virtualKey(ev.key.keysym.sym); k && ev.key.keysym.sym != SDLK_F11) send(Kind::KeyUp, k);
      break;
    // Touches arrive as mouse events too (SDL synthesises them), so one pointer serves both, and
    // both go through the same box as the picture.
    case SDL_MOUSEMOTION: pointer(Kind::PointerMove, ev.motion.x, ev.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) pointer(Kind::PointerDown, ev.button.x, ev.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT) pointer(Kind::PointerUp, ev.button.x, ev.button.y);
      break;
    default: break;
  }
}

void SdlHost::decodeAheadOfScreen() {
  // Art loaded anew (another density) has nothing decoded yet.
  const int density = rt::Library::instance().density();
  if (density != aheadDensity_) {
    aheadDensity_ = density;
    aheadQueued_.clear();
  }
  auto queue = [&](const std::string& screen) {
    if (!aheadQueued_.insert(screen).second) return;
    rt::Library::instance().decodeInBackgroundFor(clipsOfScreen(screen), true);
    rt::Library::instance().decodeInBackgroundFor(wholeClipsOfScreen(screen));
  };
  // The screen a transition is heading for, while it covers the view: its mid-point shows it.
  if (const std::string coming = app_.game().screenComing(); !coming.empty()) queue(coming);
  if (app_.game().root()) queue(app_.game().screen());
}

void SdlHost::waitForNextTick() {
  // Idle time between ticks is also between ticks for timers: short timers (the particle
  // pre-render's) then fire at their own pace rather than once a tick. Otherwise the loop sleeps
  // until the next tick is due, or input comes.
  for (;;) {
    app_.idle(nowMs());
    const double wait = player_.nextTickMs() - nowMs();
    if (wait < 1) return;
    const double step = app_.world().pendingTimers() > 0 ? std::min(wait, 5.0) : wait;
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, int(step))) {
      handle(ev);
      return;
    }
    if (!running_) return;
  }
}

int SdlHost::run() {
  if (!open()) {
    close();
    return 1;
  }
  int status = 0;
  running_ = true;
  while (running_ && !signals::leaving()) {
    SDL_Event ev;
    while (running_ && SDL_PollEvent(&ev)) handle(ev);
    waitForNextTick();
    if (!running_) break;
    const double t0 = nowMs();
    const rt::Player::Frame frame = player_.frame(t0);
    if (frame.failed) {
      std::cerr << "drubble: " << frame.error << "\n";
      status = 1;
      break;
    }
    if (frame.presented && app_.options().frameStats) {
      const double t2 = nowMs();
      stats_.tickMs.push_back(frame.tickMs / double(frame.ticks));
      stats_.drawMs.push_back(frame.presentMs - presentMs_);
      stats_.presentMs.push_back(presentMs_);
      stats_.frameMs.push_back(t2 - t0);
      if (t2 - t0 > stats_.worstFrameMs) {
        stats_.worstFrameMs = t2 - t0;
        stats_.worstFrameTick = app_.tickNumber();
      }
      if (stats_.lastShownMs >= 0) stats_.gapMs.push_back(t2 - stats_.lastShownMs);
      stats_.lastShownMs = t2;
    }
    if (frame.ended) break;
  }
  close();
  if (app_.options().frameStats) stats_.print(app_.density(), rendererName_);
  return status;
}

void SdlHost::FrameStats::print(int density, const std::string& renderer) const {
  auto line = [](const char* what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    const size_t over = size_t(v.end() - std::upper_bound(v.begin(), v.end(), 50.0));
    std::fprintf(stderr, "  %-8s mean %.3f ms, median %.3f, 95%% %.3f, 99%% %.3f, max %.3f, over 50 ms: %zu\n", what,
                 sum / double(v.size()), v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)],
                 v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back(), over);
  };
  std::fprintf(stderr, "drubble: %zu frames at density %d, %s renderer\n", presentMs.size(), density,
               renderer.c_str());
  if (firstFrameMs >= 0) std::fprintf(stderr, "  first frame %.0f ms after the process started\n", firstFrameMs);
  line("tick", tickMs);
  line("draw", drawMs);
  line("present", presentMs);
  line("frame", frameMs);
  line("gap", gapMs);
  if (!frameMs.empty()) std::fprintf(stderr, "  the longest frame ended at tick %lld\n", worstFrameTick);
}

}  // namespace host
