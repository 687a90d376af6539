#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "hosts/common/App.h"
#include "hosts/common/DesktopHost.h"
#include "hosts/common/Letterbox.h"
#include "hosts/common/TickPacer.h"
#include "hosts/sdl/Gamepads.h"

namespace host {

// The desktop host: a resizable window (full screen with F11 or --fullscreen) showing the view at
// the density chosen at start, fitted with its shape kept and bars of the deep sea around it; a
// fixed 30 ticks a second, audio through the mixer, mouse, touch and game controllers as input,
// links opened by the system. Fetches and files are the desktop's (DesktopHost).
class SdlHost : public DesktopHost {
 public:
  explicit SdlHost(App& app);
  ~SdlHost() override;
  // Opens the window and tells the app the density it allows. Before App::start: the art is
  // loaded at that density. run() opens it when this was not called.
  bool open();
  int run();

  double nowMs() override;
  bool openLink(const std::string& url) override;
  void present(const rt::BitmapData& view) override;
  void setHandCursor(bool hand) override;
  // The game leaves (Back on the menu): the loop ends after this frame.
  void quit() override;

  // SDL key code -> the game's virtual-key code (0 when the game has no code for it).
  static uint32_t virtualKey(int32_t sdlKey);
  // Takes one SDL event as the loop does (tests feed events through it).
  void handle(const SDL_Event& ev);
  const Gamepads& gamepads() const { return pads_; }

 private:
  void openAudio();
  void setWindowIcon();
  void close();
  // Sleeps until the next tick is due (firing due timers meanwhile) or an event arrives.
  void waitForNextTick();
  // Runs the ticks due now; false when none was.
  bool runDueTicks(int* status);
  void outputSize(int* w, int* h) const;
  void applyFullscreen();
  void toggleFullscreen();
  // A new size or full screen: the view's density is chosen again for the window's pixels.
  void chooseDensityAgain();
  // Whether the view holds another picture than the one last shown (a hash of its pixels), or the
  // window may have lost it.
  bool viewChanged(const rt::BitmapData& view);
  // The picture's box in output pixels, and output pixels per window point (HiDPI).
  Letterbox windowBox(double* pixelsPerPoint) const;
  rt::Point viewPoint(int windowX, int windowY) const;

  App& app_;
  TickPacer pacer_;
  Gamepads pads_;
  bool sdlStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0, textureScale_ = -1;
  SDL_AudioDeviceID audio_ = 0;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  bool handShown_ = false;
  bool fullscreen_ = false;
  bool running_ = false;
  // The window's place to come back to from full screen.
  int windowedX_ = SDL_WINDOWPOS_CENTERED, windowedY_ = SDL_WINDOWPOS_CENTERED, windowedW_ = 1, windowedH_ = 1;
  double presentStartMs_ = 0, presentMs_ = 0;
  // What was last shown: the view's hash and the output's size it was drawn for. A window event
  // that may have lost the picture (exposed, resized, restored) clears `shown_`.
  uint64_t shownHash_ = 0;
  int shownOutW_ = 0, shownOutH_ = 0;
  bool shown_ = false;
  // --frame-stats: per frame, the game's work per tick, drawing the view, handing it to the screen.
  struct FrameStats {
    std::vector<double> tickMs, drawMs, presentMs;
    double firstFrameMs = -1;  // from the process's start to the first frame presented
    void print(int density, const std::string& renderer) const;
  } stats_;
  std::string rendererName_ = "unknown";
};

}  // namespace host
