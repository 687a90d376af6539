#pragma once
#include <SDL.h>

#include <cstdint>

#include "hosts/common/App.h"
#include "hosts/common/DesktopHost.h"
#include "hosts/common/TickPacer.h"

namespace host {

// The desktop host: a resizable window with the 620 x 410 view stretched over all of it, a fixed
// 30 ticks a second, audio through the mixer, mouse and touch as the pointer, links opened by the
// system. Fetches and files are the desktop's (DesktopHost).
class SdlHost : public DesktopHost {
 public:
  explicit SdlHost(App& app);
  ~SdlHost() override;
  int run();

  double nowMs() override;
  bool openLink(const std::string& url) override;
  void present(const rt::BitmapData& view) override;
  void setHandCursor(bool hand) override;

  // SDL key code -> the game's virtual-key code (0 when the game has no code for it).
  static uint32_t virtualKey(int32_t sdlKey);

 private:
  bool open();
  void openAudio();
  void setWindowIcon();
  void close();
  void handle(const SDL_Event& ev);
  // Runs the ticks due now; false when none was.
  bool runDueTicks(int* status);
  double viewX(int windowX) const;
  double viewY(int windowY) const;

  App& app_;
  TickPacer pacer_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  bool handShown_ = false;
  bool fullscreen_ = false;
  bool running_ = false;
  int windowW_ = 1, windowH_ = 1;
};

}  // namespace host
