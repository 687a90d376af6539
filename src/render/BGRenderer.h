#pragma once
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "general/GameParts.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "render/BGBubble.h"
#include "render/WaterDroplet.h"
#include "facts/RunConstants.h"

namespace rt {
class Timer;
}
class SceneArt;
class WaterSurfaceSimulator;

// Draws a run's scene into three view-sized layers (background, mid, front), owns the camera,
// scrolls the scenery and answers where the water line is. It draws the game's scene art
// (SceneArt, made at boot) and from the game's random source.
class BGRenderer {
 public:
  explicit BGRenderer(GameParts& parts);
  ~BGRenderer();
  BGRenderer(const BGRenderer&) = delete;
  BGRenderer& operator=(const BGRenderer&) = delete;

  static constexpr int BUBBLECOUNT = 6;
  static constexpr int TRAILBUBBLECOUNT = 5;
  static constexpr int MAXSPLASHES = 6;
  // Spray thrown up with every splash besides its droplets, so it reads as a splash; it draws
  // from the renderer's own generator, never the game's random source.
  static constexpr int SPRAYCOUNT = 12;
  // A dive also leaves a burst of bubbles under the surface, where the camera then looks.
  static constexpr int DIVEBUBBLECOUNT = 14;
  struct DiveBubble {
    double worldX = 0, worldY = 0, vX = 0, vY = 0;
    int frame = 0;
    bool live = false;
  };

  // The same for the run's layers: what they show now, scaled, aside (a paused run keeps its look).
  void layersAhead(std::deque<std::function<void()>>& jobs);
  // In place of the layers, with the stage at the new density: those made aside where the layer
  // has not changed since, else new ones (a run that changes them draws them again in its next
  // tick); the next tick copies the whole sky.
  void takeLayersAhead(std::vector<std::shared_ptr<void>>& old);

  // Sets the renderer up for a run and returns the container of the three layers.
  std::shared_ptr<rt::DisplayObjectContainer> initBG(WaterSurfaceSimulator* waterSurfaceSim, int depth = 600,
                                                     int viewWidth = game::VIEWWIDTH,
                                                     int viewHeight = game::VIEWHEIGHT);
  void moveTo(double newXPos, double newYPos);
  void render();
  // Draws a container of world-positioned clips into the mid layer at the camera's offset.
  void renderClipToDistBitmap(const rt::DisplayObjectContainer& clip);
  double getWaterHeight(double wX) const;
  int getWaterNode(double wX) const;
  void addSplashes(double sx, double sy);
  // The drawn water line at view column x: its world height above the rest line (as a node
  // height) and its slope in units per unit. A smooth curve through the nodes, node i drawn at view
  // x waterSimXOff + (i + 1) * waterSimNodeDistance, where the lookups give node i; level beyond
  // the first and the last node.
  double drawnSurfaceHeight(double x, double* slope = nullptr) const;

  int viewWidth = game::VIEWWIDTH, viewHeight = game::VIEWHEIGHT;
  int waterDepth = 600;
  bool toxic = false;  // the toxic world: its own art and no droplets
  WaterSurfaceSimulator* waterSurface = nullptr;
  double bgYScrollFraction = 0;
  std::shared_ptr<rt::BitmapData> bgBitmap, distortedBitmap, waterFrontBitmap;
  std::shared_ptr<rt::DisplayObjectContainer> containerClip;
  std::shared_ptr<rt::DisplayObjectContainer> behindSeabedObjectsClip;
  double xPos = 0, yPos = 0;
  int waterSimNodeDistance = 0;
  double waterSimXOff = 0, bgDetailXOff = 0, bgXOff = 0;
  int currentBGDetail = 0, nextBGDetail = 1;

  std::vector<BGBubble> bubbles;
  std::vector<BGBubble> trailbubbles;
  std::vector<WaterDroplet> splashes;
  std::vector<WaterDroplet> spray;
  std::vector<DiveBubble> diveBubbles;
  // The water line of the tick, column by column: the band's first row, its shade and the edge's
  // coverage level above it (-1: none). Sized once per run.
  std::vector<int> lineRows, lineShades, lineEdges;
  uint32_t sprayState = 1;
  int doTrailBubble = 0;
  bool bloodTrail = false;
  rt::Point trailBubblePos;

  // Draws a new next detail, never the current one.
  void randomiseNextBGDetail();

  // The wave band in shades from the light art (rising or level line) to the dark art (falling),
  // blended at boot, so the shade follows the slope without seams.
  static constexpr int WAVESHADES = 8;
  // The band's top row at rising coverages, laid over the row above the band so the edge of the
  // surface is smooth between whole rows.
  static constexpr int EDGELEVELS = 5;
  struct SceneImages {
    std::shared_ptr<rt::BitmapData> sky, seaTop, waveTop, waveTopLight, seabed;
    std::array<std::shared_ptr<rt::BitmapData>, 4> details;
    std::array<std::shared_ptr<rt::BitmapData>, WAVESHADES> waveShades;
    std::array<std::shared_ptr<rt::BitmapData>, EDGELEVELS> waveEdges;
  };
 private:
  GameParts& parts_;
  SceneArt& art_;
  rt::Random& random() { return *parts_.random; }
  struct LayerAhead {
    std::shared_ptr<rt::BitmapData> made;
    uint64_t from = 0;  // the layer's version when it was scaled
  };
  std::array<LayerAhead, 3> layersMade_;

  // The steps of a tick's render, in order.
  double skyTopRow() const;  // the sky's first row shown at the view's top
  void drawDetails(const SceneImages& art);
  void drawBackgroundBubbles();
  void drawTrail();
  void drawDiveBubbles();
  void drawSeabed(const SceneImages& art);
  void scrollWater();
  void drawFront(const SceneImages& art);  // droplets, spray and the water line
  void drawSprite(const rt::BitmapData* image, double worldX, double worldY);
  void drawWaterLine(const SceneImages& art, int waveH);
  // Moves and draws a droplet of the front layer; false once it has fallen back or behind.
  void drawDroplet(WaterDroplet& d);
  // Uniform in [0, 1) from the spray's own generator.
  double sprayRandom();
  // Highest start of a droplet's top edge at world x: clear of the water line, so a splash made
  // from under the surface (a dive) still shows.
  double dropletStartLimit(double wX) const;
  // The background layer holds the sky copied from skyShown_ at row skyRow_, except where the sea's
  // top was drawn over it since (seaTopOver_, whole pixels of the layer): while the sky stays put
  // only that part is copied again.
  void drawSky(const rt::BitmapData* sky, double skyTop);
  // Notes columns x0..x1 of the sea's top drawn over the sky, seaTopH rows from world y 0.
  void markSeaTop(int x0, int x1, double seaTopH);
  const rt::BitmapData* skyShown_ = nullptr;
  int skyRow_ = 0;
  int seaTopX0_ = 0, seaTopY0_ = 0, seaTopX1_ = 0, seaTopY1_ = 0;
  void startTrailSprite(BGBubble& b);
};

// The scene's art images, drawn from the library once per game (the root clip's boot) and shared
// by the game's renderers; the game owns one.
class SceneArt {
 public:
  SceneArt();
  ~SceneArt();
  SceneArt(const SceneArt&) = delete;
  SceneArt& operator=(const SceneArt&) = delete;

  using SceneImages = BGRenderer::SceneImages;

  // Builds the art images from the library, then lets the library drop the pages that only those
  // images drew from. The toxic look's images wait for the first run that shows it (sceneImages).
  void renderPartsDown();

  // A change of the view's density: the clips whose images are made again (what has been made,
  // the skies in force only), for the library to decode ahead; false while the boot's images
  // wait for their pages (a switch then waits too).
  bool clipsForDensitySwitch(std::vector<std::string>& clips) const;
  // Work done ahead of a switch, a piece at a time between ticks (each piece run while the
  // library and the stage are at the new density for a moment); a piece may add pieces after it.
  // Adds the pieces that make every image made so far again, aside, at the stage's density.
  void imagesAhead(std::deque<std::function<void()>>& jobs);
  // Puts the images made aside in place of those in force; the old ones go into `old`, for
  // whoever lets them go (freeing tens of megabytes takes a while).
  void takeImagesAhead(std::vector<std::shared_ptr<void>>& old);

  // The art images made by renderPartsDown; null before it, or where the library lacks the clip.
  SceneImages plainImages, toxicImages;  // toxicImages: empty until sceneImages(true)
  // The images of one look, the toxic one made (its pages decoded and let go) on first need.
  const SceneImages& sceneImages(bool toxic);
  std::array<std::shared_ptr<rt::BitmapData>, 6> bubbleImages, dropletImages;
  std::vector<std::shared_ptr<rt::BitmapData>> bloodImages;  // one per frame of the clip

 private:
  bool toxicImagesMade_ = false;
  bool plainImagesWaiting_ = false;  // their pages are being decoded ahead; made at first need
  bool plainSkyLetGo_ = false, toxicSkyLetGo_ = false;  // for the other look's; drawn again on need
  // Looks, between ticks, whether the pages of the waiting images are in yet.
  std::unique_ptr<rt::Timer> waitingImagesTimer_;
  void buildPlainLookAndSprites();
  // The images of a switch of density, made aside until it is taken.
  struct ImagesAhead {
    SceneImages plain, toxic;
    std::array<std::shared_ptr<rt::BitmapData>, 6> bubbles, droplets;
    std::vector<std::shared_ptr<rt::BitmapData>> blood;
    bool made = false;
  };
  ImagesAhead ahead_;
};
