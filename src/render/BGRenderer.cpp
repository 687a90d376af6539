#include "render/BGRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "platform/services/Timer.h"
#include "waterEffect/WaterSurfaceSimulator.h"

namespace {

constexpr int STRIPWIDTH = 8;

// Sends the clip to `frame`, measures it and draws it untransformed into a new image of its size;
// a detail is drawn one image-height lower, since its art stands on the origin.
std::shared_ptr<rt::BitmapData> drawFrame(rt::MovieClip& clip, int frame, bool transparent, bool shiftByHeight) {
  clip.gotoAndStop(frame);
  const int w = int(clip.width()), h = int(clip.height());
  auto image = std::make_shared<rt::BitmapData>(w, h, transparent, transparent ? 0x00000000u : 0xFFFFFFFFu,
                                                rt::Stage::density());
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

// The wave band's shades, light (0) to dark (last), STRIPWIDTH wide and as tall as the dark art:
// the premultiplied pixels of the two images mixed.
void buildWaveShades(BGRenderer::SceneImages& set) {
  const rt::BitmapData* dark = set.waveTop.get();
  const rt::BitmapData* light = set.waveTopLight.get();
  for (int k = 0; k < BGRenderer::WAVESHADES; ++k) {
    set.waveShades[size_t(k)] = nullptr;
    if (!dark || !light || dark->density() != light->density()) continue;
    const int d = dark->density();
    auto shade = std::make_shared<rt::BitmapData>(STRIPWIDTH, dark->height(), true, 0x00000000u, d);
    const int pw = std::min({shade->pixelWidth(), dark->pixelWidth(), light->pixelWidth()});
    const int ph = std::min({shade->pixelHeight(), dark->pixelHeight(), light->pixelHeight()});
    const uint32_t t = uint32_t(k * 256 / (BGRenderer::WAVESHADES - 1));  // 0..256, dark's share
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x) {
        const uint32_t a = light->rawPixel(x, y), b = dark->rawPixel(x, y);
        uint32_t out = 0;
        for (int c = 0; c < 32; c += 8) {
          const uint32_t ca = (a >> c) & 0xFF, cb = (b >> c) & 0xFF;
          out |= ((ca * (256 - t) + cb * t) >> 8) << c;
        }
        shade->pixels()[size_t(y) * size_t(shade->pixelWidth()) + size_t(x)] = out;
      }
    set.waveShades[size_t(k)] = shade;
  }
  // The edge: the middle shade's top row at coverages 1/5 .. 5/5.
  const rt::BitmapData* mid = set.waveShades[BGRenderer::WAVESHADES / 2].get();
  for (int k = 0; k < BGRenderer::EDGELEVELS; ++k) {
    set.waveEdges[size_t(k)] = nullptr;
    // A wave drawn to no pixels (a zero scale in the art) has no top row to take.
    if (!mid || mid->pixelWidth() <= 0 || mid->pixelHeight() <= 0) continue;
    const int d = mid->density();
    auto edge = std::make_shared<rt::BitmapData>(STRIPWIDTH, 1, true, 0x00000000u, d);
    const uint32_t cover = uint32_t((k + 1) * 256 / BGRenderer::EDGELEVELS);
    for (int y = 0; y < edge->pixelHeight(); ++y)
      for (int x = 0; x < edge->pixelWidth(); ++x) {
        const uint32_t p = mid->rawPixel(std::min(x, mid->pixelWidth() - 1), 0);
        uint32_t out = 0;
        for (int c = 0; c < 32; c += 8) out |= ((((p >> c) & 0xFF) * cover) >> 8) << c;
        edge->pixels()[size_t(y) * size_t(edge->pixelWidth()) + size_t(x)] = out;
      }
    set.waveEdges[size_t(k)] = edge;
  }
}

// All but the sky, which buildLook draws first.
void buildSceneImages(BGRenderer::SceneImages& set, const std::string& suffix) {
  set.seaTop = drawClip("SeaTop" + suffix, false);
  set.waveTop = drawClip("SeaWaveTop" + suffix, true);
  set.waveTopLight = drawClip("SeaWaveTopLight" + suffix, true);
  buildWaveShades(set);
  drawFrames("SeaDetailBG" + suffix, set.details, true);
  set.seabed = drawClip("SeaBed" + suffix, true);
}

int widthOf(const std::shared_ptr<rt::BitmapData>& b) { return b ? b->width() : 0; }
int heightOf(const std::shared_ptr<rt::BitmapData>& b) { return b ? b->height() : 0; }

// Copies a rectangle of src (clipped by the runtime to both bitmaps) to (dx, dy) of dst.
void copy(rt::BitmapData& dst, const rt::BitmapData* src, double sx, double sy, double sw, double sh, double dx,
          double dy, bool blend) {
  if (!src) return;
  dst.copyPixels(*src, rt::Rect{sx, sy, sw, sh}, rt::Point{dx, dy}, blend);
}

}  // namespace

namespace {

const char* const SCENECLIPS[] = {"SkySeaBGAll", "SeaTop", "SeaWaveTop", "SeaWaveTopLight", "SeaDetailBG", "SeaBed"};

// One look's images. The sky is drawn first from its page alone (the largest, 16 MB at 2x, and
// shared with nothing else), which is let go before the other pages are decoded side by side.
void buildLook(BGRenderer::SceneImages& set, const std::string& suffix, std::vector<std::string> alsoWanted) {
  rt::Library& library = rt::Library::instance();
  const std::string skyClip = std::string(SCENECLIPS[0]) + suffix;
  for (const char* name : SCENECLIPS)
    if (name != SCENECLIPS[0]) alsoWanted.push_back(name + suffix);
  const auto skyPages = library.pagesFor({skyClip});
  const auto otherPages = library.pagesFor(alsoWanted);
  library.decodePagesFor({skyClip});
  set.sky = drawClip(skyClip, false);
  for (const auto& page : skyPages)
    if (page->drawnOnce() && std::find(otherPages.begin(), otherPages.end(), page) == otherPages.end()) page->release();
  library.decodePagesFor(alsoWanted);
  buildSceneImages(set, suffix);
}

// A look's sky drawn again after it was let go for the other look's, its page let go again.
void redrawSky(BGRenderer::SceneImages& set, const std::string& suffix) {
  rt::Library& library = rt::Library::instance();
  const std::string skyClip = std::string(SCENECLIPS[0]) + suffix;
  library.decodePagesFor({skyClip});
  set.sky = drawClip(skyClip, false);
  library.releaseDrawnOncePages();
}

}  // namespace

namespace {

const std::vector<std::string> SPRITECLIPS = {"SmallBubbles", "WaterDroplets", "BloodParticles"};

// The clips of the images boot makes: the plain look and the sprites.
std::vector<std::string> bootClips() {
  std::vector<std::string> clips = SPRITECLIPS;
  for (const char* name : SCENECLIPS) clips.push_back(name);
  return clips;
}

}  // namespace

BGRenderer::BGRenderer(GameParts& parts) : parts_(parts), art_(*parts.sceneArt) {}

BGRenderer::~BGRenderer() = default;

SceneArt::SceneArt() {
  waitingImagesTimer_ = std::make_unique<rt::Timer>(50, [this] {
    if (!plainImagesWaiting_) return;
    const rt::Library& library = rt::Library::instance();
    const bool ready = library.decodesAhead() ? library.pagesFor(bootClips()).empty() : !library.pagesToCome();
    if (ready) sceneImages(false);
    else waitingImagesTimer_->start();
  });
}

SceneArt::~SceneArt() = default;

void SceneArt::buildPlainLookAndSprites() {
  rt::Library& library = rt::Library::instance();
  buildLook(plainImages, "", SPRITECLIPS);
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

void SceneArt::renderPartsDown() {
  rt::Library& library = rt::Library::instance();
  // Only the plain look at boot: the toxic one's sky page alone is as big as the view's layers.
  toxicImages = {};
  toxicImagesMade_ = false;
  plainImagesWaiting_ = false;
  plainSkyLetGo_ = toxicSkyLetGo_ = false;
  if (library.decodesAhead() || library.pagesToCome()) {
    // A window's first frame does not wait for them: the library's workers decode their pages
    // next (or a browser page fetches them), and the images are made between ticks once those
    // are in (or by the first run, should it come sooner), so the pages go again before the
    // workers have decoded the rest.
    plainImages = {};
    bubbleImages = {};
    dropletImages = {};
    bloodImages.clear();
    plainImagesWaiting_ = true;
    if (library.decodesAhead()) library.decodeInBackgroundFor(bootClips(), false, true);
    waitingImagesTimer_->start();
    return;
  }
  buildPlainLookAndSprites();
}

// Only the look in force keeps its sky: at 2x one sky is as big as the view's three layers, and
// the two with a sky's page being decoded would pass the memory a phone's browser gives a page.
// The other look's sky is let go first and drawn again when a run of that look starts.
const BGRenderer::SceneImages& SceneArt::sceneImages(bool toxic) {
  if (plainImagesWaiting_) {
    plainImagesWaiting_ = false;
    buildPlainLookAndSprites();
  }
  SceneImages& wanted = toxic ? toxicImages : plainImages;
  SceneImages& other = toxic ? plainImages : toxicImages;
  bool& wantedSkyLetGo = toxic ? toxicSkyLetGo_ : plainSkyLetGo_;
  bool& otherSkyLetGo = toxic ? plainSkyLetGo_ : toxicSkyLetGo_;
  const bool makeLook = toxic && !toxicImagesMade_;
  if (!makeLook && !wantedSkyLetGo) return wanted;
  if (other.sky) {
    other.sky = nullptr;
    otherSkyLetGo = true;
  }
  if (makeLook) {
    toxicImagesMade_ = true;
    buildLook(toxicImages, "_toxic", {});
    rt::Library::instance().releaseDrawnOncePages();
  } else {
    wantedSkyLetGo = false;
    redrawSky(wanted, toxic ? "_toxic" : "");
  }
  return wanted;
}

bool SceneArt::clipsForDensitySwitch(std::vector<std::string>& clips) const {
  clips.clear();
  if (plainImagesWaiting_) return false;
  if (!plainImages.seaTop) return true;  // nothing made yet
  clips = SPRITECLIPS;
  for (const char* name : SCENECLIPS)
    if (name != SCENECLIPS[0] || !plainSkyLetGo_) clips.push_back(name);
  if (toxicImagesMade_)
    for (const char* name : SCENECLIPS)
      if (name != SCENECLIPS[0] || !toxicSkyLetGo_) clips.push_back(std::string(name) + "_toxic");
  return true;
}

namespace {

// An image as drawFrame makes it, drawn a band at a time (the sky at 3x is a large picture).
constexpr double BAND = 100;

void drawInBands(const std::string& name, std::shared_ptr<rt::BitmapData>& out, bool transparent,
                 std::deque<std::function<void()>>& jobs) {
  jobs.push_back([name, &out, transparent, &jobs] {
    auto clip = rt::Library::instance().createClip(name);
    out = nullptr;
    if (!clip) return;
    clip->gotoAndStop(1);
    const int w = int(clip->width()), h = int(clip->height());
    out = std::make_shared<rt::BitmapData>(w, h, transparent, transparent ? 0x00000000u : 0xFFFFFFFFu,
                                           rt::Stage::density());
    for (double y = 0; y < h; y += BAND)
      jobs.push_front([clip, &out, y, w] {
        const rt::Rect band{0, y, double(w), BAND};
        out->draw(*clip, rt::Matrix{}, rt::ColorTransform{}, true, &band);
      });
  });
}

void lookAhead(BGRenderer::SceneImages& set, const std::string& suffix, bool skyLetGo,
               std::deque<std::function<void()>>& jobs) {
  if (skyLetGo) set.sky = nullptr;
  else drawInBands(std::string(SCENECLIPS[0]) + suffix, set.sky, false, jobs);
  jobs.push_back([&set, suffix] { set.seaTop = drawClip("SeaTop" + suffix, false); });
  jobs.push_back([&set, suffix] {
    set.waveTop = drawClip("SeaWaveTop" + suffix, true);
    set.waveTopLight = drawClip("SeaWaveTopLight" + suffix, true);
    buildWaveShades(set);
  });
  for (size_t i = 0; i < set.details.size(); ++i)
    jobs.push_back([&set, suffix, i] {
      if (auto clip = rt::Library::instance().createClip("SeaDetailBG" + suffix))
        set.details[i] = drawFrame(*clip, int(i) + 1, true, true);
    });
  jobs.push_back([&set, suffix] { set.seabed = drawClip("SeaBed" + suffix, true); });
}

}  // namespace

void SceneArt::imagesAhead(std::deque<std::function<void()>>& jobs) {
  ahead_ = {};
  if (plainImagesWaiting_ || !plainImages.seaTop) return;
  ahead_.made = true;
  lookAhead(ahead_.plain, "", plainSkyLetGo_, jobs);
  if (toxicImagesMade_) lookAhead(ahead_.toxic, "_toxic", toxicSkyLetGo_, jobs);
  jobs.push_back([this] {
    drawFrames("SmallBubbles", ahead_.bubbles, false);
    drawFrames("WaterDroplets", ahead_.droplets, false);
  });
  ahead_.blood.assign(bloodImages.size(), nullptr);
  for (size_t f = 0; f < bloodImages.size(); ++f)
    jobs.push_back([this, f] {
      if (auto blood = rt::Library::instance().createClip("BloodParticles"))
        ahead_.blood[f] = drawFrame(*blood, int(f) + 1, true, false);
    });
}

void SceneArt::takeImagesAhead(std::vector<std::shared_ptr<void>>& old) {
  if (!ahead_.made) return;
  std::swap(plainImages, ahead_.plain);
  if (toxicImagesMade_) std::swap(toxicImages, ahead_.toxic);
  std::swap(bubbleImages, ahead_.bubbles);
  std::swap(dropletImages, ahead_.droplets);
  std::swap(bloodImages, ahead_.blood);
  old.push_back(std::make_shared<ImagesAhead>(std::move(ahead_)));
  ahead_ = {};
}

void BGRenderer::layersAhead(std::deque<std::function<void()>>& jobs) {
  layersMade_ = {};
  if (!containerClip || !bgBitmap) return;
  const std::shared_ptr<rt::BitmapData> layers[] = {bgBitmap, distortedBitmap, waterFrontBitmap};
  // In bands, as the sky: scaled with filtering, a whole layer at 3x is a good part of a frame.
  for (size_t i = 0; i < 3; ++i) {
    jobs.push_back([this, layer = layers[i], i] {
      layersMade_[i].made = std::make_shared<rt::BitmapData>(layer->width(), layer->height(), i > 0,
                                                            i ? 0x00000000u : 0xFFFFFFFFu, rt::Stage::density());
      layersMade_[i].from = layer->version();
    });
    for (double y = 0; y < layers[i]->height(); y += BAND)
      jobs.push_back([this, layer = layers[i], i, y] {
        // Changed since the first band: the taking clears it anyway.
        if (!layersMade_[i].made || layersMade_[i].from != layer->version()) return;
        const rt::Rect band{0, y, double(layer->width()), BAND};
        layersMade_[i].made->draw(*layer, rt::Matrix{}, rt::ColorTransform{}, true, &band);
      });
  }
}

void BGRenderer::takeLayersAhead(std::vector<std::shared_ptr<void>>& old) {
  if (!containerClip || !bgBitmap || bgBitmap->density() == rt::Stage::density()) return;
  rt::BitmapData* layers[] = {bgBitmap.get(), distortedBitmap.get(), waterFrontBitmap.get()};
  for (size_t i = 0; i < 3; ++i) {
    rt::BitmapData& layer = *layers[i];
    const bool transparent = i > 0;
    const uint32_t fill = transparent ? 0x00000000u : 0xFFFFFFFFu;
    // In place: the run's container shows these very bitmaps.
    std::shared_ptr<rt::BitmapData> made = std::move(layersMade_[i].made);
    if (!made) made = std::make_shared<rt::BitmapData>(layer.width(), layer.height(), transparent, fill, rt::Stage::density());
    else if (layersMade_[i].from != layer.version()) made->fillRect(made->rect(), fill);
    std::swap(layer, *made);
    old.push_back(made);
  }
  layersMade_ = {};
  skyShown_ = nullptr;
  seaTopX0_ = seaTopY0_ = seaTopX1_ = seaTopY1_ = 0;
}

std::shared_ptr<rt::DisplayObjectContainer> BGRenderer::initBG(WaterSurfaceSimulator* waterSurfaceSim, int depth,
                                                               int viewWidth_, int viewHeight_) {
  viewWidth = viewWidth_;
  viewHeight = viewHeight_;
  waterSurface = waterSurfaceSim;
  waterDepth = depth;
  bgYScrollFraction = (1600.0 - viewHeight) / depth;

  art_.sceneImages(toxic);  // made here, out of the run's ticks
  skyShown_ = nullptr;  // the next render copies the whole sky
  seaTopX0_ = seaTopY0_ = seaTopX1_ = seaTopY1_ = 0;
  // A later run keeps the layers and containers of the one before when the view has the same size
  // and density, cleared as new ones would be. The layers and the art images are at the view's
  // density, so copies between them stay 1:1.
  const int density = rt::Stage::density();
  if (containerClip && bgBitmap->width() == viewWidth && bgBitmap->height() == viewHeight &&
      bgBitmap->density() == density) {
    bgBitmap->fillRect(bgBitmap->rect(), 0xFFFFFFFFu);
    distortedBitmap->fillRect(distortedBitmap->rect(), 0x00000000u);
    waterFrontBitmap->fillRect(waterFrontBitmap->rect(), 0x00000000u);
    behindSeabedObjectsClip->dropChildrenQuietly();
  } else {
    bgBitmap = std::make_shared<rt::BitmapData>(viewWidth, viewHeight, false, 0xFFFFFFFFu, density);
    distortedBitmap = std::make_shared<rt::BitmapData>(viewWidth, viewHeight, true, 0x00000000u, density);
    waterFrontBitmap = std::make_shared<rt::BitmapData>(viewWidth, viewHeight, true, 0x00000000u, density);
    containerClip = std::make_shared<rt::DisplayObjectContainer>();
    containerClip->addChild(std::make_shared<rt::Bitmap>(bgBitmap));
    containerClip->addChild(std::make_shared<rt::Bitmap>(distortedBitmap));
    containerClip->addChild(std::make_shared<rt::Bitmap>(waterFrontBitmap));
    behindSeabedObjectsClip = std::make_shared<rt::DisplayObjectContainer>();
  }

  // The run starts with the view's bottom on the sea floor.
  xPos = 0;
  yPos = waterDepth - viewHeight;

  waterSimNodeDistance = viewWidth / (int(waterSurface->nodes.size()) - 5);
  waterSimXOff = 0;
  bgDetailXOff = 0;
  bgXOff = 0;

  currentBGDetail = random().intRange(0, 3);
  randomiseNextBGDetail();

  bubbles.assign(BUBBLECOUNT, BGBubble{});
  for (BGBubble& b : bubbles) b.init(random(), 0, viewWidth, waterDepth, true);
  // Room for the most there will ever be, so a tick never grows a list.
  trailbubbles.clear();
  trailbubbles.reserve(TRAILBUBBLECOUNT);
  splashes.clear();
  splashes.reserve(MAXSPLASHES);
  spray.assign(SPRAYCOUNT, WaterDroplet{});
  diveBubbles.assign(DIVEBUBBLECOUNT, DiveBubble{});
  lineRows.assign(size_t(viewWidth), 0);
  lineShades.assign(size_t(viewWidth), 0);
  lineEdges.assign(size_t(viewWidth), -1);
  sprayState = 0x2545F491u;
  doTrailBubble = 0;
  bloodTrail = false;
  trailBubblePos = {};

  render();
  return containerClip;
}

void BGRenderer::randomiseNextBGDetail() {
  do {
    nextBGDetail = random().intRange(0, 3);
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
  b.init(random(), int(xPos), int(xPos + viewWidth), waterDepth, false);
  doTrailBubble = random().intRange(2, 4);
  b.worldX = trailBubblePos.x + random().intRange(-10, 9);
  b.worldY = trailBubblePos.y + random().intRange(-10, 9);
  // A new trail sprite first drifts to the right, away from the fish's tail.
  b.vX = std::fabs(b.vX);
}

void BGRenderer::render() {
  // Sizes always come from the plain art; the toxic twins match them.
  const SceneImages& art = toxic ? art_.toxicImages : art_.plainImages;
  // The mid layer starts empty each tick; the background keeps what did not move.
  distortedBitmap->fillRect(distortedBitmap->rect(), 0x00000000u);
  drawSky(art.sky.get(), skyTopRow());
  drawDetails(art);
  drawBackgroundBubbles();
  drawTrail();
  drawDiveBubbles();
  if (behindSeabedObjectsClip->numChildren() > 0) renderClipToDistBitmap(*behindSeabedObjectsClip);
  drawSeabed(art);
  scrollWater();
  // The front layer only while the water line can be in view.
  if (yPos < waterSurface->highestNodeHeight + 100) drawFront(art);
}

double BGRenderer::skyTopRow() const {
  // One to one above the water, slower through the deep.
  return yPos < 0 ? viewHeight + yPos : viewHeight + yPos * bgYScrollFraction;
}

void BGRenderer::drawDetails(const SceneImages& art) {
  // A third of the camera's speed, bottoms 20 above the floor.
  const SceneImages& plain = art_.plainImages;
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

void BGRenderer::drawBackgroundBubbles() {
  // Reborn on the floor inside the view, anywhere deep right of it.
  for (BGBubble& b : bubbles) {
    if (!b.update(xPos)) b.init(random(), int(xPos), int(xPos + viewWidth), waterDepth, false);
    drawSprite(art_.bubbleImages[size_t(b.frame)].get(), b.worldX, b.worldY);
  }
}

void BGRenderer::drawTrail() {
  // Every birth and restart sets the countdown, so at most one a tick.
  if (doTrailBubble <= 0 && int(trailbubbles.size()) < TRAILBUBBLECOUNT) {
    trailbubbles.emplace_back();
    startTrailSprite(trailbubbles.back());
  }
  for (BGBubble& t : trailbubbles) {
    if (!t.update(xPos) && doTrailBubble <= 0) startTrailSprite(t);
    const rt::BitmapData* image = nullptr;
    if (t.blood) {
      if (t.frame >= 0 && size_t(t.frame) < art_.bloodImages.size()) image = art_.bloodImages[size_t(t.frame)].get();
    } else {
      image = art_.bubbleImages[size_t(t.frame)].get();
    }
    drawSprite(image, t.worldX, t.worldY);
  }
}

void BGRenderer::drawDiveBubbles() {
  // The burst of a dive rises, slowing, and is gone at the surface.
  for (DiveBubble& b : diveBubbles) {
    if (!b.live) continue;
    b.worldX += b.vX;
    b.worldY += b.vY;
    b.vX *= 0.9;
    b.vY = std::min(b.vY * 0.92, -0.8);
    if (b.worldY <= getWaterHeight(b.worldX) + 45) {
      b.live = false;
      continue;
    }
    drawSprite(art_.bubbleImages[size_t(b.frame)].get(), b.worldX, b.worldY);
  }
}

void BGRenderer::drawSeabed(const SceneImages& art) {
  // Tiled to the right; it wraps only once the offset is strictly past its width.
  const int w = widthOf(art_.plainImages.seabed), h = heightOf(art_.plainImages.seabed);
  if (std::fabs(bgXOff) > w) bgXOff += w;
  if (yPos < waterDepth - viewHeight - h) return;
  const double destY = waterDepth - h - yPos;
  const double a = std::fabs(bgXOff);
  copy(*distortedBitmap, art.seabed.get(), a, 0, w - a, h, 0, destY, true);
  const double destX = w - a;
  if (destX < viewWidth) copy(*distortedBitmap, art.seabed.get(), 0, 0, viewWidth - destX, h, destX, destY, true);
}

void BGRenderer::scrollWater() {
  // Nodes that left the view on the left come back on the right, calmed.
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
}

void BGRenderer::drawFront(const SceneImages& art) {
  waterFrontBitmap->fillRect(waterFrontBitmap->rect(), 0x00000000u);
  for (WaterDroplet& d : splashes) drawDroplet(d);
  for (WaterDroplet& d : spray) drawDroplet(d);
  drawWaterLine(art, heightOf(art_.plainImages.waveTop));
}

namespace {

// The drawn water line at view column x over n nodes d apart, the first at xOff + d (see
// drawnSurfaceHeight); one function for the renderer's lookups and its column loop.
inline double surfaceAt(const WaterNode* nodes, int n, double d, double xOff, double x, double& slope) {
  slope = 0;
  if (n == 0 || d <= 0) return 0;
  const double u = (x - xOff) / d - 1;  // in node indices
  if (u <= 0) return nodes[0].height;
  if (u >= n - 1) return nodes[n - 1].height;
  const int i = int(u);
  const double t = u - i;
  auto h = [&](int k) { return nodes[k].height; };
  // Catmull-Rom: through every node, with the slope at a node set by its two neighbours; level
  // at the two end nodes, where the line runs on level.
  auto tangent = [&](int k) { return k <= 0 || k >= n - 1 ? 0.0 : (h(k + 1) - h(k - 1)) / 2; };
  const double p1 = h(i), p2 = h(i + 1);
  const double m1 = tangent(i), m2 = tangent(i + 1);
  const double t2 = t * t, t3 = t2 * t;
  slope = ((6 * t2 - 6 * t) * p1 + (3 * t2 - 4 * t + 1) * m1 + (-6 * t2 + 6 * t) * p2 + (3 * t2 - 2 * t) * m2) / d;
  return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 + (t3 - t2) * m2;
}

}  // namespace

double BGRenderer::drawnSurfaceHeight(double x, double* slope) const {
  const std::vector<WaterNode>& nodes = waterSurface->nodes;
  double s = 0;
  const double h = surfaceAt(nodes.data(), int(nodes.size()), waterSimNodeDistance, waterSimXOff, x, s);
  if (slope) *slope = s;
  return h;
}

void BGRenderer::drawWaterLine(const SceneImages& art, int waveH) {
  // One column per unit, so the surface has no steps.
  const int w = int(lineRows.size());
  // Locals, so the stores below cannot be taken to change them.
  const WaterNode* nodes = waterSurface->nodes.data();
  const int n = int(waterSurface->nodes.size());
  const double d = waterSimNodeDistance, xOff = waterSimXOff, top = yPos;
  int* rows = lineRows.data();
  int* edges = lineEdges.data();
  int* shades = lineShades.data();
  for (int x = 0; x < w; ++x) {
    double slope = 0;
    const double lineY = game::WATERLINE + surfaceAt(nodes, n, d, xOff, x, slope) - top;
    // The band starts on the first whole row under the line; the row above takes the share of
    // the edge that reaches into it.
    const int up = int(lineY);
    const double row = up < lineY ? up + 1 : up;  // ceil, without a call into libm
    rows[x] = int(row);
    edges[x] = int((row - lineY) * EDGELEVELS + 0.5) - 1;
    // Light where the line rises or lies level, darker the steeper it falls to the right.
    shades[x] = std::clamp(int(slope / 0.25 * (WAVESHADES - 1) + 0.5), 0, WAVESHADES - 1);
  }
  // Neighbouring columns alike are copied together. The band's pattern moves with the water:
  // view column x shows pattern column (x - pattern) mod 8, so a copy stops where it wraps.
  const int pattern = int(std::floor(waterSimXOff));
  auto patternColumn = [&](int x) { return ((x - pattern) % STRIPWIDTH + STRIPWIDTH) % STRIPWIDTH; };
  const int seaTopW = std::max(1, widthOf(art.seaTop));
  for (int x = 0; x < w;) {
    // The background, painted from world y 0 down to 2 rows into the band.
    int end = x + 1;
    while (end < w && end - x < seaTopW && lineRows[size_t(end)] == lineRows[size_t(x)]) ++end;
    const double seaTopH = lineRows[size_t(x)] + yPos + 2;
    if (seaTopH > 0) {
      copy(*bgBitmap, art.seaTop.get(), 0, 0, end - x, seaTopH, x, -yPos, false);
      markSeaTop(x, end, seaTopH);
    }
    x = end;
  }
  for (int x = 0; x < w;) {
    const int c = patternColumn(x);
    int end = x + 1;
    while (end < w && c + (end - x) < STRIPWIDTH && lineRows[size_t(end)] == lineRows[size_t(x)] &&
           lineShades[size_t(end)] == lineShades[size_t(x)] && lineEdges[size_t(end)] == lineEdges[size_t(x)])
      ++end;
    const double row = lineRows[size_t(x)];
    // A replacing copy, so the band also wipes whatever droplets lay under it.
    copy(*waterFrontBitmap, art.waveShades[size_t(lineShades[size_t(x)])].get(), c, 0, end - x, waveH, x, row, false);
    if (const int level = lineEdges[size_t(x)]; level >= 0)
      copy(*waterFrontBitmap, art.waveEdges[size_t(level)].get(), c, 0, end - x, 1, x, row - 1, true);
    x = end;
  }
}

void BGRenderer::drawDroplet(WaterDroplet& d) {
  if (!d.live || !d.update(xPos)) return;
  const rt::BitmapData* image = art_.dropletImages[size_t(d.frame)].get();
  if (d.worldY < getWaterHeight(d.worldX) + 45) {
    if (image) copy(*waterFrontBitmap, image, 0, 0, image->width(), image->height(), d.worldX - xPos, d.worldY - yPos, true);
  } else {
    d.live = false;  // fell back into the water
  }
}

double BGRenderer::sprayRandom() {
  // xorshift32: cheap, and the same spray for the same run.
  sprayState ^= sprayState << 13;
  sprayState ^= sprayState >> 17;
  sprayState ^= sprayState << 5;
  return (sprayState >> 8) * (1.0 / 16777216.0);
}

double BGRenderer::dropletStartLimit(double wX) const {
  // The largest droplet's height above the line: its top clears the level where droplets die
  // (45 + node height) with room to be seen rising.
  int tallest = 0;
  for (const auto& img : art_.dropletImages) tallest = std::max(tallest, heightOf(img));
  return getWaterHeight(wX) + 45 - std::max(tallest, 6);
}

void BGRenderer::markSeaTop(int x0, int x1, double seaTopH) {
  // Rows the copy may have covered, a pixel wider each way than the rounding can reach.
  const int top = int(std::floor(-yPos)) - 1, bottom = int(std::ceil(-yPos + seaTopH)) + 2;
  if (seaTopX1_ <= seaTopX0_) {
    seaTopX0_ = x0 - 1;
    seaTopY0_ = top;
    seaTopX1_ = x1 + 1;
    seaTopY1_ = bottom;
  } else {
    seaTopX0_ = std::min(seaTopX0_, x0 - 1);
    seaTopY0_ = std::min(seaTopY0_, top);
    seaTopX1_ = std::max(seaTopX1_, x1 + 1);
    seaTopY1_ = std::max(seaTopY1_, bottom);
  }
}

void BGRenderer::drawSky(const rt::BitmapData* sky, double skyTop) {
  // The copy's first source row, by the rounding rule; the layer's rows follow it one to one.
  const int row = int(std::floor(skyTop + 0.5));
  if (sky != skyShown_ || row != skyRow_) {
    copy(*bgBitmap, sky, 0, skyTop, viewWidth, viewHeight, 0, 0, false);
    skyShown_ = sky;
    skyRow_ = row;
  } else if (seaTopX1_ > seaTopX0_) {
    const int x0 = std::max(seaTopX0_, 0), y0 = std::max(seaTopY0_, 0);
    const int x1 = std::min(seaTopX1_, viewWidth), y1 = std::min(seaTopY1_, viewHeight);
    if (x1 > x0 && y1 > y0) copy(*bgBitmap, sky, x0, row + y0, x1 - x0, y1 - y0, x0, y0, false);
  }
  seaTopX0_ = seaTopY0_ = seaTopX1_ = seaTopY1_ = 0;
}

void BGRenderer::renderClipToDistBitmap(const rt::DisplayObjectContainer& clip) {
  distortedBitmap->draw(clip, rt::Matrix::translation(-xPos, -yPos));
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
    const double x = sx + random().intRange(-8, 7);
    const double y = sy - random().intRange(0, 7);
    if (i < int(splashes.size())) {
      // One still in flight is dropped for a new one.
      if (splashes[size_t(i)].live) splashes[size_t(i)] = WaterDroplet{};
      splashes[size_t(i)].init(random(), x, y);
    } else {
      splashes.emplace_back();
      splashes.back().init(random(), x, y);
    }
    // A dive is noticed under the surface: the droplets leave from the line, not from the fish.
    WaterDroplet& d = splashes[size_t(i)];
    d.worldY = std::min(d.worldY, dropletStartLimit(d.worldX));
  }
  // The spray: a crown thrown both ways, higher and wider than the droplets.
  for (WaterDroplet& d : spray) {
    d = WaterDroplet{};
    d.worldX = sx + (sprayRandom() - 0.5) * 28;
    d.vX = (sprayRandom() - 0.5) * 9;
    d.vY = -(3 + sprayRandom() * 6);
    d.frame = int(sprayRandom() * 6) % 6;
    d.worldY = std::min(sy - sprayRandom() * 8, dropletStartLimit(d.worldX));
    d.live = true;
  }
  // Made from under the surface: a dive. Bubbles burst from the fish's path down from the line.
  const double line = game::WATERLINE + getWaterHeight(sx);
  if (sy + 20 > line) {
    for (DiveBubble& b : diveBubbles) {
      b.worldX = sx + (sprayRandom() - 0.6) * 40;
      b.worldY = line + 4 + sprayRandom() * std::max(24.0, sy + 20 - line + 10);
      b.vX = (sprayRandom() - 0.5) * 6;
      b.vY = -(1.5 + sprayRandom() * 4);
      // The larger bubble looks, so the burst reads at a glance.
      static constexpr int looks[] = {2, 3, 5};
      b.frame = looks[int(sprayRandom() * 3) % 3];
      b.live = true;
    }
  }
}
