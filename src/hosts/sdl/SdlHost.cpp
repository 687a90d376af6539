#include "hosts/sdl/SdlHost.h"

#include <SDL.h>

#include <iostream>

#include "platform/audio/Mixer.h"
#include "platform/services/Timer.h"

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

}  // namespace

SdlHost::SdlHost(App& app) : app_(app) {}

SdlHost::~SdlHost() { close(); }

bool SdlHost::open() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "drubble: cannot start SDL: " << SDL_GetError() << "\n";
    return false;
  }
  sdlStarted_ = true;
  window_ = SDL_CreateWindow("Drubble", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, rt::Stage::WIDTH * 2,
                             rt::Stage::HEIGHT * 2, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    std::cerr << "drubble: cannot open a window: " << SDL_GetError() << "\n";
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    std::cerr << "drubble: cannot draw into the window: " << SDL_GetError() << "\n";
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, rt::Stage::WIDTH,
                               rt::Stage::HEIGHT);
  if (!texture_) {
    std::cerr << "drubble: cannot make the view's texture: " << SDL_GetError() << "\n";
    return false;
  }
  openAudio();
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  SDL_GetWindowSize(window_, &windowW_, &windowH_);
  return true;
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
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_) SDL_PauseAudioDevice(audio_, 0);
  else std::cerr << "drubble: no audio device: " << SDL_GetError() << "\n";
}

void SdlHost::close() {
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

void SdlHost::present(const rt::BitmapData& view) {
  SDL_UpdateTexture(texture_, nullptr, view.pixels(), view.pixelWidth() * 4);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlHost::setHandCursor(bool hand) {
  if (hand == handShown_) return;
  SDL_SetCursor(hand ? hand_ : arrow_);
  handShown_ = hand;
}

double SdlHost::viewX(int windowX) const { return double(windowX) * rt::Stage::WIDTH / windowW_; }
double SdlHost::viewY(int windowY) const { return double(windowY) * rt::Stage::HEIGHT / windowH_; }

void SdlHost::handle(const SDL_Event& ev) {
  // Input arrives between ticks and belongs to the next one.
  const long long next = app_.tickNumber() + 1;
  using Kind = InputEvent::Kind;
  auto send = [&](Kind k, uint32_t code = 0, double x = 0, double y = 0) { app_.deliverInput({next, k, code, x, y}); };
  switch (ev.type) {
    case SDL_QUIT: running_ = false; break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: SDL_GetWindowSize(window_, &windowW_, &windowH_); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: send(Kind::Deactivate); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: send(Kind::Activate); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
      if (ev.key.repeat) break;
      if (ev.key.keysym.sym == SDLK_F11) {
        fullscreen_ = !fullscreen_;
        SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      } else if (uint32_t k = virtualKey(ev.key.keysym.sym)) {
        send(Kind::KeyDown, k);
      }
      break;
    case SDL_KEYUP:
      if (uint32_t k = virtualKey(ev.key.keysym.sym); k && ev.key.keysym.sym != SDLK_F11) send(Kind::KeyUp, k);
      break;
    // Touches arrive as mouse events too (SDL synthesises them), so one pointer serves both.
    case SDL_MOUSEMOTION: send(Kind::PointerMove, 0, viewX(ev.motion.x), viewY(ev.motion.y)); break;
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) send(Kind::PointerDown, 0, viewX(ev.button.x), viewY(ev.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT) send(Kind::PointerUp, 0, viewX(ev.button.x), viewY(ev.button.y));
      break;
    default: break;
  }
}

bool SdlHost::runDueTicks(int* status) {
  const long long limit = app_.options().ticks;
  const double now = nowMs();
  const int due = pacer_.due(now);
  for (int i = 0; i < due; ++i) {
    rt::Mixer::instance().clearLog();  // only tests read it
    std::string err;
    if (!app_.runTick(now, &err)) {
      std::cerr << "drubble: " << err << "\n";
      *status = 1;
      running_ = false;
      break;
    }
    if (limit >= 0 && app_.tickNumber() >= limit) {
      running_ = false;
      break;
    }
  }
  return due > 0;
}

int SdlHost::run() {
  if (!open()) {
    close();
    return 1;
  }
  int status = 0;
  running_ = true;
  while (running_) {
    SDL_Event ev;
    while (running_ && SDL_PollEvent(&ev)) handle(ev);
    if (!running_) break;
    if (runDueTicks(&status)) {
      app_.present();
    } else {
      // Idle time between ticks is also between ticks for timers: short timers (the particle
      // pre-render's) then fire at their own pace rather than once a tick.
      app_.idle(nowMs());
      double wait = pacer_.nextMs() - nowMs();
      if (wait > 1) SDL_Delay(Uint32(wait > 5 ? 5 : wait));
    }
  }
  close();
  return status;
}

}  // namespace host
