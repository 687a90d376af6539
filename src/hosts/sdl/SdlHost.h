#pragma once
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hosts/common/App.h"
#include "hosts/common/DesktopHost.h"
#include "hosts/common/Letterbox.h"
#include "platform/Player.h"
#include "hosts/sdl/Gamepads.h"
#include "hosts/sdl/ViewScaler.h"
#include "platform/display/Stage.h"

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
  // What an event says of the player's hands: keys (a game key, the mouse), a pad (a button or
  // stick), a finger (a touch, which SDL also sends as the mouse); nothing for other events.
  static std::optional<rt::Stage::Hands> handsOf(const SDL_Event& ev);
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
  // Starts decoding the pages of a screen's first picture once a transition heads for it (or it
  // shows without one), each screen once.
  void decodeAheadOfScreen();
  void outputSize(int* w, int* h) const;
  void applyFullscreen();
  void toggleFullscreen();
  // Makes what the picture is shown through: the window's own surface where GL would be drawn in
  // software (scaling there costs far less than through a software GPU), else a renderer.
  bool openPresenter();
  // Whether the renderer SDL made draws in software (its own, or GL on Mesa's rasterisers).
  bool rendererIsSoftware() const;
  // Which boxes of the view differ from the picture last shown (all of it, `*whole`, when the
  // window may have lost it or a size changed); false when nothing does. Keeps the view as shown.
  bool viewChanges(const rt::BitmapData& view, std::vector<PixelBox>* boxes, bool* whole);
  void presentThroughRenderer(const rt::BitmapData& view, const std::vector<PixelBox>& boxes, bool whole);
  void presentThroughSurface(const rt::BitmapData& view, const std::vector<PixelBox>& boxes, bool whole);
  // A new size or full screen: the view's density is chosen again for the window's pixels.
  void chooseDensityAgain();
  // The picture's box in output pixels, and output pixels per window point (HiDPI).
  Letterbox windowBox(double* pixelsPerPoint) const;
  rt::Point viewPoint(int windowX, int windowY) const;

  App& app_;
  // The screens whose pages were queued for decoding, at this density.
  std::set<std::string> aheadQueued_;
  int aheadDensity_ = 0;
  rt::Player player_;  // the frame: pacing, ticks, the picture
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
  // Presenting through the window's surface instead of a renderer.
  bool surface_ = false;
  SDL_Surface* shownSurface_ = nullptr;
  ViewScaler scaler_;
  std::vector<uint32_t> frame_;  // the scaled picture, for a surface of another pixel format
  // What was last shown: the view's tiles, which bitmap and version they came from, and the
  // output's size they were drawn for. A window event that may have lost the picture (exposed,
  // resized, restored) clears `shown_`.
  TileMemory shownTiles_;
  const rt::BitmapData* shownBitmap_ = nullptr;
  uint64_t shownVersion_ = 0;
  int shownOutW_ = 0, shownOutH_ = 0;
  bool shown_ = false;
  // --frame-stats: per frame, the game's work per tick, drawing the view, handing it to the screen,
  // the whole frame (its ticks, drawing and presenting) and the time from the frame before.
  struct FrameStats {
    std::vector<double> tickMs, drawMs, presentMs, frameMs, gapMs;
    double lastShownMs = -1, worstFrameMs = -1;
    long long worstFrameTick = 0;
    double firstFrameMs = -1;  // from the process's start to the first frame presented
    void print(int density, const std::string& renderer) const;
  } stats_;
  std::string rendererName_ = "unknown";
};

}  // namespace host
