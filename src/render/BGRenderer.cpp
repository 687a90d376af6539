#include "render/BGRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "waterEffect/WaterSurfaceSimulator.h"

BGRenderer::SceneImages BGRenderer::plainImages, BGRenderer::toxicImages;
std::array<std::shared_ptr<rt::BitmapData>, 6> BGRenderer::bubbleImages, BGRenderer::dropletImages;
std::vector<std::shared_ptr<rt::BitmapData>> BGRenderer::bloodImages;

namespace {

// The few rectangles, points and the translation every copy of a tick goes through.
rt::Rect scratchRect;
rt::Point scratchPoint;
rt::Matrix scratchMatrix;

constexpr int STRIPWIDTH = 8;

// Sends the clip to `frame`, measures it and draws it untransformed into a new image of its size;
// a detail is drawn one image-height lower, since its art stands on the origin.
std::shared_ptr<rt::BitmapData> drawFrame(rt::MovieClip& clip, int frame, bool transparent, bool shiftByHeight) {
  clip.gotoAndStop(frame);
  const int w = int(clip.width()), h = int(clip.height());
  auto image = std::make_shared<rt::BitmapData>(w, h, transparent, transparent ? 0x00000000u : 0xFFFFFFFFu);
  const rt::Matrix m = rt::Matrix::translation(0, shiftByHeight ? h : 0);
  image->draw(clip, m, rt::ColorTransform{}, true);
  return image;
}

std::shared_ptr<rt::BitmapData> drawClip(const std::string& name, bool transparent) {
  auto clip = rt::Library::instance().createClip(name);
  if (!clip) return nullptr;
  return drawFrame(*clip, 1, transparent, false);
}

template <size_t N>
void drawFrames(const std::string& name, std::array<std::shared_ptr<rt::BitmapData>, N>& out, bool shiftByHeight) {
  auto clip = rt::Library::instance().createClip(name);
  for (size_t i = 0; i < N; ++i) out[i] = clip ? drawFrame(*clip, int(i) + 1, true, shiftByHeight) : nullptr;
}

void buildSceneImages(BGRenderer::SceneImages& set, const std::string& suffix) {
  set.sky = drawClip("SkySeaBGAll" + suffix, false);
  set.seaTop = drawClip("SeaTop" + suffix, false);
  set.waveTop = drawClip("SeaWaveTop" + suffix, true);
  set.waveTopLight = drawClip("SeaWaveTopLight" + suffix, true);
  drawFrames("SeaDetailBG" + suffix, set.details, true);
  set.seabed = drawClip("SeaBed" + suffix, true);
}

int widthOf(const std::shared_ptr<rt::BitmapData>& b) { return b ? b->width() : 0; }
int heightOf(const std::shared_ptr<rt::BitmapData>& b) { return b ? b->height() : 0; }

// Copies a rectangle of src (clipped by the runtime to both bitmaps) to (dx, dy) of dst.
void copy(rt::BitmapData& dst, const rt::BitmapData* src, double sx, double sy, double sw, double sh, double dx,
          double dy, bool blend) {
  if (!src) return;
  scratchRect.x = sx;
  scratchRect.y = sy;
  scratchRect.width = sw;
  scratchRect.height = sh;
  scratchPoint.x = dx;
  scratchPoint.y = dy;
  dst.copyPixels(*src, scratchRect, scratchPoint, blend);
}

}  // namespace

void BGRenderer::renderPartsDown() {
  rt::Library& library = rt::Library::instance();
  // Every page these images come from is wanted at once: decoded side by side first.
  std::vector<std::string> clips = {"SmallBubbles", "WaterDroplets", "BloodParticles"};
  for (const char* suffix : {"", "_toxic"})
    for (const char* name : {"SkySeaBGAll", "SeaTop", "SeaWaveTop", "SeaWaveTopLight", "SeaDetailBG", "SeaBed"})
      clips.push_back(std::string(name) + suffix);
  library.decodePagesFor(clips);

  buildSceneImages(plainImages, "");
  buildSceneImages(toxicImages, "_toxic");
  drawFrames("SmallBubbles", bubbleImages, false);
  drawFrames("WaterDroplets", dropletImages, false);
  bloodImages.clear();
  if (auto blood = library.createClip("BloodParticles")) {
    const int frames = blood->totalFrames();
    for (int f = 1; f <= frames; ++f) bloodImages.push_back(drawFrame(*blood, f, true, false));
  }
  // The images are made and kept: the pages that held only their drawings can go.
  library.releaseDrawnOncePages();
}

void BGRenderer::reset() {
  plainImages = {};
  toxicImages = {};
  bubbleImages = {};
  dropletImages = {};
  bloodImages.clear();
}

std::shared_ptr<rt::DisplayObjectContainer> BGRenderer::initBG(WaterSurfaceSimulator* waterSurfaceSim, int depth,
                                                               int viewWidth_, int viewHeight_) {
  viewWidth = viewWidth_;
  viewHeight = viewHeight_;
  waterSurface = waterSurfaceSim;
  waterDepth = depth;
  bgYScrollFraction = (1600.0 - viewHeight) / depth;

  bgBitmap = std::make_shared<rt::BitmapData>(viewWidth, viewHeight, false);
  distortedBitmap = std::make_shared<rt::BitmapData>(viewWidth, viewHeight, true, 0x00000000u);
  waterFrontBitmap = std::make_shared<rt::BitmapData>(viewWidth, viewHeight, true, 0x00000000u);
  containerClip = std::make_shared<rt::DisplayObjectContainer>();
  containerClip->addChild(std::make_shared<rt::Bitmap>(bgBitmap));
  containerClip->addChild(std::make_shared<rt::Bitmap>(distortedBitmap));
  containerClip->addChild(std::make_shared<rt::Bitmap>(waterFrontBitmap));
  behindSeabedObjectsClip = std::make_shared<rt::DisplayObjectContainer>();

  // The run starts with the view's bottom on the sea floor.
  xPos = 0;
  yPos = waterDepth - viewHeight;

  waterSimNodeDistance = viewWidth / (int(waterSurface->nodes.size()) - 5);
  waterSimXOff = 0;
  bgDetailXOff = 0;
  bgXOff = 0;

  currentBGDetail = rt::Random::intRange(0, 3);
  randomiseNextBGDetail();

  bubbles.assign(BUBBLECOUNT, BGBubble{});
  for (BGBubble& b : bubbles) b.init(0, viewWidth, waterDepth, true);
  // Room for the most there will ever be, so a tick never grows a list.
  trailbubbles.clear();
  trailbubbles.reserve(TRAILBUBBLECOUNT);
  splashes.clear();
  splashes.reserve(MAXSPLASHES);
  doTrailBubble = 0;
  bloodTrail = false;
  trailBubblePos = {};

  render();
  return containerClip;
}

void BGRenderer::randomiseNextBGDetail() {
  do {
    nextBGDetail = rt::Random::intRange(0, 3);
  } while (nextBGDetail == currentBGDetail);
}

void BGRenderer::moveTo(double newXPos, double newYPos) {
  if (newYPos < -viewHeight) newYPos = -viewHeight;
  if (newYPos > waterDepth - viewHeight) newYPos = waterDepth - viewHeight;
  if (newXPos < 0) newXPos = 0;
  const double dx = newXPos - xPos;
  // The water and the seabed move with the camera, the details at a third of its speed.
  waterSimXOff -= dx;
  bgDetailXOff -= dx / 3;
  bgXOff -= dx;
  xPos = newXPos;
  yPos = newYPos;
}

void BGRenderer::drawSprite(const rt::BitmapData* image, double worldX, double worldY) {
  if (!image) return;
  const double w = image->width(), h = image->height();
  // Only under the surface, and only where it overlaps the view.
  if (!(worldY > getWaterHeight(worldX) + 45)) return;
  if (worldX + w > xPos && worldX < xPos + viewWidth && worldY + h > yPos && worldY < yPos + viewHeight)
    copy(*distortedBitmap, image, 0, 0, w, h, worldX - xPos, worldY - yPos, true);
}

void BGRenderer::startTrailSprite(BGBubble& b) {
  b.blood = bloodTrail;
  b.init(int(xPos), int(xPos + viewWidth), waterDepth, false);
  doTrailBubble = rt::Random::intRange(2, 4);
  b.worldX = trailBubblePos.x + rt::Random::intRange(-10, 9);
  b.worldY = trailBubblePos.y + rt::Random::intRange(-10, 9);
  // A new trail sprite first drifts to the right, away from the fish's tail.
  b.vX = std::fabs(b.vX);
}

void BGRenderer::render() {
  // Sizes always come from the plain art; the toxic twins match them.
  const SceneImages& plain = plainImages;
  const SceneImages& art = toxic ? toxicImages : plainImages;

  // 1. Mid layer starts empty.
  distortedBitmap->fillRect(distortedBitmap->rect(), 0x00000000u);

  // 2. Sky: one to one above the water, slower through the deep.
  const double skyTop = yPos < 0 ? viewHeight + yPos : viewHeight + yPos * bgYScrollFraction;
  copy(*bgBitmap, art.sky.get(), 0, skyTop, viewWidth, viewHeight, 0, 0, false);

  // 3. Backdrop details, a third of the camera's speed, bottoms 20 above the floor.
  {
    const int curW = widthOf(plain.details[size_t(currentBGDetail)]);
    if (std::fabs(bgDetailXOff) >= curW) {
      bgDetailXOff += curW;
      currentBGDetail = nextBGDetail;
      randomiseNextBGDetail();
    }
    int off = int(std::floor(bgDetailXOff));
    const int w = widthOf(plain.details[size_t(currentBGDetail)]);
    const int h = heightOf(plain.details[size_t(currentBGDetail)]);
    if (yPos > waterDepth - 20 - h - viewHeight) {
      const double destY = waterDepth - 20 - h - yPos;
      const int a = std::abs(off);
      copy(*distortedBitmap, art.details[size_t(currentBGDetail)].get(), a, 0, std::min(w - a, viewWidth),
           std::min(viewHeight - destY, double(h)), 0, destY, true);
    }
    off += w;
    const int nh = heightOf(plain.details[size_t(nextBGDetail)]);
    if (off >= 0 && off < viewWidth && yPos > waterDepth - 20 - nh - viewHeight) {
      const double destY = waterDepth - 20 - nh - yPos;
      copy(*distortedBitmap, art.details[size_t(nextBGDetail)].get(), 0, 0, viewWidth - off,
           std::min(viewHeight - destY, double(nh)), off, destY, true);
    }
  }

  // 4. Background bubbles: reborn on the floor inside the view, anywhere deep right of it.
  for (BGBubble& b : bubbles) {
    if (!b.update(xPos)) b.init(int(xPos), int(xPos + viewWidth), waterDepth, false);
    drawSprite(bubbleImages[size_t(b.frame)].get(), b.worldX, b.worldY);
  }

  // 5. The trail behind the fish. Every birth and restart sets the countdown, so at most one a tick.
  if (doTrailBubble <= 0 && int(trailbubbles.size()) < TRAILBUBBLECOUNT) {
    trailbubbles.emplace_back();
    startTrailSprite(trailbubbles.back());
  }
  for (BGBubble& t : trailbubbles) {
    if (!t.update(xPos) && doTrailBubble <= 0) startTrailSprite(t);
    const rt::BitmapData* image = nullptr;
    if (t.blood) {
      if (t.frame >= 0 && size_t(t.frame) < bloodImages.size()) image = bloodImages[size_t(t.frame)].get();
    } else {
      image = bubbleImages[size_t(t.frame)].get();
    }
    drawSprite(image, t.worldX, t.worldY);
  }

  // 6. Clips that stand behind the seabed.
  if (behindSeabedObjectsClip->numChildren() > 0) renderClipToDistBitmap(*behindSeabedObjectsClip);

  // 7. Seabed, tiled to the right; it wraps only once the offset is strictly past its width.
  {
    const int w = widthOf(plain.seabed), h = heightOf(plain.seabed);
    if (std::fabs(bgXOff) > w) bgXOff += w;
    if (yPos >= waterDepth - viewHeight - h) {
      const double destY = waterDepth - h - yPos;
      const double a = std::fabs(bgXOff);
      copy(*distortedBitmap, art.seabed.get(), a, 0, w - a, h, 0, destY, true);
      const double destX = w - a;
      if (destX < viewWidth) copy(*distortedBitmap, art.seabed.get(), 0, 0, viewWidth - destX, h, destX, destY, true);
    }
  }

  // 8. Scroll the water: nodes that left the view on the left come back on the right, calmed.
  std::vector<WaterNode>& nodes = waterSurface->nodes;
  const int n = int(nodes.size());
  while (waterSimXOff < -waterSimNodeDistance) {
    waterSimXOff += waterSimNodeDistance;
    std::rotate(nodes.begin(), nodes.begin() + 1, nodes.end());
    const WaterNode& last = nodes[size_t(n - 2)];
    WaterNode& moved = nodes[size_t(n - 1)];
    moved.height = last.height / 3;
    moved.velocity = last.velocity / 3;
  }

  // 9. Front layer, only while the water line can be in view.
  if (!(yPos < waterSurface->highestNodeHeight + 100)) return;
  waterFrontBitmap->fillRect(waterFrontBitmap->rect(), 0x00000000u);

  for (WaterDroplet& d : splashes) {
    if (!d.live || !d.update(xPos)) continue;
    if (d.worldY < getWaterHeight(d.worldX) + 45)
      copy(*waterFrontBitmap, dropletImages[size_t(d.frame)].get(), 0, 0, widthOf(dropletImages[size_t(d.frame)]),
           heightOf(dropletImages[size_t(d.frame)]), d.worldX - xPos, d.worldY - yPos, true);
    else
      d.live = false;  // fell back into the water
  }

  // The water line: 8-wide strips, each node interval as many whole strips as reach the spacing.
  const int waveH = heightOf(plain.waveTop);
  int stripX = int(std::floor(waterSimXOff)) - 1;
  double lineY = game::WATERLINE + std::floor(nodes[0].height) - yPos;
  int k = 0, c = 0;
  double s = 2 * (nodes[1].height - nodes[0].height) / waterSimNodeDistance;
  while (stripX < viewWidth) {
    if (stripX >= -7) {
      const double seaTopH = lineY + yPos + 2;
      if (seaTopH > 0) copy(*bgBitmap, art.seaTop.get(), 0, 0, STRIPWIDTH, seaTopH, stripX, -yPos, false);
      copy(*waterFrontBitmap, (s > 0 ? art.waveTop : art.waveTopLight).get(), 0, 0, STRIPWIDTH, waveH, stripX, lineY,
           false);
    }
    stripX += STRIPWIDTH;
    lineY += s;
    c += STRIPWIDTH;
    if (c >= waterSimNodeDistance) {
      c = 0;
      ++k;
      if (k >= n - 1) break;
      s = 2 * (nodes[size_t(k + 1)].height - nodes[size_t(k)].height) / waterSimNodeDistance;
    }
  }
}

void BGRenderer::renderClipToDistBitmap(const rt::DisplayObjectContainer& clip) {
  scratchMatrix = rt::Matrix::translation(-xPos, -yPos);
  distortedBitmap->draw(clip, scratchMatrix);
}

double BGRenderer::getWaterHeight(double wX) const {
  const std::vector<WaterNode>& nodes = waterSurface->nodes;
  int i = int((wX - xPos) / waterSimNodeDistance);
  i = std::clamp(i, 0, int(nodes.size()) - 1);
  return nodes[size_t(i)].height;
}

int BGRenderer::getWaterNode(double wX) const { return int((wX - xPos) / waterSimNodeDistance); }

void BGRenderer::addSplashes(double sx, double sy) {
  // The toxic sea throws up no droplets.
  if (toxic) return;
  for (int i = 0; i < MAXSPLASHES; ++i) {
    const double x = sx + rt::Random::intRange(-8, 7);
    const double y = sy - rt::Random::intRange(0, 7);
    if (i < int(splashes.size())) {
      // One still in flight is dropped for a new one.
      if (splashes[size_t(i)].live) splashes[size_t(i)] = WaterDroplet{};
      splashes[size_t(i)].init(x, y);
    } else {
      splashes.emplace_back();
      splashes.back().init(x, y);
    }
  }
}
