#pragma once
#include <SDL.h>

namespace host {

// Whether something manages the window's placement: true on every system but an X server with no
// window manager running (a bare X server, a kiosk), where nobody answers a request for full screen.
bool hasWindowManager(SDL_Window* window);
// Whether GL in this window could be drawn by a GPU: false on an X server that offers no direct
// rendering (Xvfb, a remote display), where Mesa rasterises in software; true elsewhere.
bool mayDrawOnGpu(SDL_Window* window);

}  // namespace host
