#include "hosts/sdl/SdlHost.h"

#include <SDL.h>

#include <iostream>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/bitmap/Pixel.h"
#include "platform/services/Timer.h"

namespace host {

uint32_t SdlHost::virtualKey(int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return uint32_t(rt::keys::A + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return uint32_t(rt::keys::NUMBER_0 + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return uint32_t(rt::keys::F1 + (k - SDLK_F1));
  if (k >= SDLK_F13 && k <= SDLK_F15) return uint32_t(rt::keys::F13 + (k - SDLK_F13));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return uint32_t(rt::keys::NUMPAD_1 + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_KP_0: return rt::keys::NUMPAD_0;
    case SDLK_BACKSPACE: return rt::keys::BACKSPACE;
    case SDLK_TAB: return rt::keys::TAB;
    case SDLK_RETURN: return rt::keys::ENTER;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return rt::keys::SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return rt::keys::CONTROL;
    case SDLK_LALT: case SDLK_RALT: return rt::keys::ALTERNATE;
    case SDLK_LGUI: case SDLK_RGUI: return rt::keys::COMMAND;
    case SDLK_CAPSLOCK: return rt::keys::CAPS_LOCK;
    case SDLK_ESCAPE: return rt::keys::BACK;  // the system Back key on the desktop
    case SDLK_AC_BACK: return rt::keys::BACK;
    case SDLK_SPACE: return rt::keys::SPACE;
    case SDLK_PAGEUP: return rt::keys::PAGE_UP;
    case SDLK_PAGEDOWN: return rt::keys::PAGE_DOWN;
    case SDLK_END: return rt::keys::END;
    case SDLK_HOME: return rt::keys::HOME;
    case SDLK_LEFT: return rt::keys::LEFT;
    case SDLK_UP: return rt::keys::UP;
    case SDLK_RIGHT: return rt::keys::RIGHT;
    case SDLK_DOWN: return rt::keys::DOWN;
    case SDLK_INSERT: return rt::keys::INSERT;
    case SDLK_DELETE: return rt::keys::DELETE;
    case SDLK_KP_MULTIPLY: return rt::keys::NUMPAD_MULTIPLY;
    case SDLK_KP_PLUS: return rt::keys::NUMPAD_ADD;
    case SDLK_KP_ENTER: return rt::keys::NUMPAD_ENTER;
    case SDLK_KP_MINUS: return rt::keys::NUMPAD_SUBTRACT;
    case SDLK_KP_PERIOD: return rt::keys::NUMPAD_DECIMAL;
    case SDLK_KP_DIVIDE: return rt::keys::NUMPAD_DIVIDE;
    case SDLK_SEMICOLON: return rt::keys::SEMICOLON;
    case SDLK_EQUALS: return rt::keys::EQUAL;
    case SDLK_COMMA: return rt::keys::COMMA;
    case SDLK_MINUS: return rt::keys::MINUS;
    case SDLK_PERIOD: return rt::keys::PERIOD;
    case SDLK_SLASH: return rt::keys::SLASH;
    case SDLK_BACKQUOTE: return rt::keys::BACKQUOTE;
    case SDLK_LEFTBRACKET: return rt::keys::LEFTBRACKET;
    case SDLK_BACKSLASH: return rt::keys::BACKSLASH;
    case SDLK_RIGHTBRACKET: return rt::keys::RIGHTBRACKET;
    case SDLK_QUOTE: return rt::keys::QUOTE;
    default: return 0;
  }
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
  setWindowIcon();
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
