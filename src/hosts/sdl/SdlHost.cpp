#include "hosts/sdl/SdlHost.h"

#include <SDL.h>

#include <iostream>

#include "platform/audio/Mixer.h"
#include "platform/services/Links.h"
#include "platform/services/Timer.h"

namespace host {

uint32_t SdlHost::virtualKey(int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return uint32_t(65 + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return uint32_t(48 + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return uint32_t(112 + (k - SDLK_F1));
  if (k >= SDLK_F13 && k <= SDLK_F15) return uint32_t(124 + (k - SDLK_F13));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return uint32_t(97 + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_KP_0: return 96;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: return 13;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_LGUI: case SDLK_RGUI: return 15;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return rt::keys::BACK;  // the system Back key on the desktop
    case SDLK_AC_BACK: return rt::keys::BACK;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_ENTER: return 108;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
  }
}

namespace {

void audioCallback(void*, Uint8* stream, int len) {
  rt::Mixer::instance().mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

struct ViewMapping {
  int w = 1, h = 1;
  double x(int wx) const { return double(wx) * rt::Stage::WIDTH / w; }
  double y(int wy) const { return double(wy) * rt::Stage::HEIGHT / h; }
};

}  // namespace

int SdlHost::run() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::cerr << "drubble: cannot start SDL: " << SDL_GetError() << "\n";
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Drubble", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        rt::Stage::WIDTH * 2, rt::Stage::HEIGHT * 2,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::cerr << "drubble: cannot open a window: " << SDL_GetError() << "\n";
    SDL_Quit();
    return 1;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::cerr << "drubble: cannot draw into the window: " << SDL_GetError() << "\n";
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           rt::Stage::WIDTH, rt::Stage::HEIGHT);

  // Sound is welcome but not required: the game runs silent without an audio device.
  SDL_AudioDeviceID audio = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = audioCallback;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio) SDL_PauseAudioDevice(audio, 0);
    else std::cerr << "drubble: no audio device: " << SDL_GetError() << "\n";
  }

  rt::Links::setOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
  SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  SDL_Cursor* hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  bool handShown = false;

  ViewMapping map;
  SDL_GetWindowSize(window, &map.w, &map.h);
  rt::Stage& stage = app_.stage();
  const long long limit = app_.options().ticks;
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 t0 = SDL_GetPerformanceCounter();
  auto nowMs = [&] { return double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(freq); };
  double nextTick = 0;
  int status = 0;
  bool running = true;
  bool fullscreen = false;

  // Input arrives between ticks and belongs to the next one.
  auto input = [&](host::InputEvent::Kind k) { return host::InputEvent{app_.tickNumber() + 1, k, 0, 0, 0}; };
  auto key = [&](host::InputEvent::Kind k, uint32_t code) { return host::InputEvent{app_.tickNumber() + 1, k, code, 0, 0}; };
  auto pointer = [&](host::InputEvent::Kind k, double x, double y) {
    return host::InputEvent{app_.tickNumber() + 1, k, 0, x, y};
  };

  while (running) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT:
          switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: SDL_GetWindowSize(window, &map.w, &map.h); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: app_.deliverInput(input(host::InputEvent::Kind::Deactivate)); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED: app_.deliverInput(input(host::InputEvent::Kind::Activate)); break;
            default: break;
          }
          break;
        case SDL_KEYDOWN:
          if (ev.key.keysym.sym == SDLK_F11) {
            if (!ev.key.repeat) {
              fullscreen = !fullscreen;
              SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            }
          } else if (!ev.key.repeat) {
            if (uint32_t k = virtualKey(ev.key.keysym.sym)) app_.deliverInput(key(host::InputEvent::Kind::KeyDown, k));
          }
          break;
        case SDL_KEYUP:
          if (uint32_t k = virtualKey(ev.key.keysym.sym); k && ev.key.keysym.sym != SDLK_F11)
            app_.deliverInput(key(host::InputEvent::Kind::KeyUp, k));
          break;
        // Touches arrive as mouse events too (SDL synthesises them), so one pointer serves both.
        case SDL_MOUSEMOTION:
          app_.deliverInput(pointer(host::InputEvent::Kind::PointerMove, map.x(ev.motion.x), map.y(ev.motion.y)));
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.button == SDL_BUTTON_LEFT)
            app_.deliverInput(pointer(host::InputEvent::Kind::PointerDown, map.x(ev.button.x), map.y(ev.button.y)));
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.button == SDL_BUTTON_LEFT)
            app_.deliverInput(pointer(host::InputEvent::Kind::PointerUp, map.x(ev.button.x), map.y(ev.button.y)));
          break;
        default: break;
      }
    }
    if (!running) break;

    // Fixed 30 ticks a second; after a stall, catch up a few ticks at most rather than racing.
    double now = nowMs();
    int ran = 0;
    while (now >= nextTick && ran < 3) {
      rt::Clock::set(now);
      rt::Mixer::instance().clearLog();  // only tests read it
      app_.deliverScriptedInput();  // the autopilot's, with --bot
      app_.betweenTicks();
      app_.tick();
      std::string err;
      if (!app_.saveDueScreenshots(&err)) {
        std::cerr << "drubble: " << err << "\n";
        status = 1;
        running = false;
        break;
      }
      nextTick += App::TICK_MS;
      ++ran;
      if (limit >= 0 && app_.tickNumber() >= limit) {
        running = false;
        break;
      }
    }
    if (now >= nextTick) nextTick = now + App::TICK_MS;

    if (ran > 0) {
      app_.renderView();
      const rt::BitmapData& v = app_.view();
      SDL_UpdateTexture(texture, nullptr, v.pixels(), v.pixelWidth() * 4);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
      bool wantHand = stage.wantsHandCursor();
      if (wantHand != handShown) {
        SDL_SetCursor(wantHand ? hand : arrow);
        handShown = wantHand;
      }
    } else {
      // Idle time between ticks is also between ticks for timers: short timers (the particle
      // pre-render's) then fire at their own pace rather than once a tick.
      rt::Clock::set(nowMs());
      rt::Timer::fireDue();
      double wait = nextTick - nowMs();
      if (wait > 1) SDL_Delay(Uint32(wait > 5 ? 5 : wait));
    }
  }

  rt::Links::setOpener(nullptr);
  if (audio) SDL_CloseAudioDevice(audio);
  SDL_FreeCursor(arrow);
  SDL_FreeCursor(hand);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
}

}  // namespace host
