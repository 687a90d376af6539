#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "render/BGBubble.h"
#include "render/WaterDroplet.h"
#include "run/RunConstants.h"

class WaterSurfaceSimulator;

// Draws a run's scene into three view-sized layers (background, mid, front), owns the camera,
// scrolls the scenery and answers where the water line is.
class BGRenderer {
 public:
  static constexpr int BUBBLECOUNT = 6;
  static constexpr int TRAILBUBBLECOUNT = 5;
  static constexpr int MAXSPLASHES = 6;

  // Builds the art images from the library once per process (the root clip's boot), then lets the
  // library drop the pages that only those images drew from.
  static void renderPartsDown();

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
  int doTrailBubble = 0;
  bool bloodTrail = false;
  rt::Point trailBubblePos;

  // Back to the process-start state (drops the art images).
  static void reset();

  // Draws a new next detail, never the current one.
  void randomiseNextBGDetail();

  // The art images made by renderPartsDown; null before it, or where the library lacks the clip.
  struct SceneImages {
    std::shared_ptr<rt::BitmapData> sky, seaTop, waveTop, waveTopLight, seabed;
    std::array<std::shared_ptr<rt::BitmapData>, 4> details;
  };
  static SceneImages plainImages, toxicImages;
  static std::array<std::shared_ptr<rt::BitmapData>, 6> bubbleImages, dropletImages;
  static std::vector<std::shared_ptr<rt::BitmapData>> bloodImages;  // one per frame of the clip

 private:
  void drawSprite(const rt::BitmapData* image, double worldX, double worldY);
  void startTrailSprite(BGBubble& b);
};
