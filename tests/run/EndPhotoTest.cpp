#include <algorithm>
#include <functional>
#include <memory>

#include "RunLoopFixture.h"
#include "run/AnglerFishSection.h"
#include "run/GrouperSection.h"
#include "run/MineSection.h"
#include "run/OysterSection.h"
#include "run/StarPlibSection.h"
#include "run/TentieSection.h"

namespace {

// A hazard of one kind, alone in the run's list, whose single item can be put so that its hit
// lands on a world point.
struct Hazard {
  const char* name;
  int kind;
  std::function<std::shared_ptr<GameSection>()> make;
  // Moves the item so that a hero at (x, y) is within its reach.
  std::function<void(SectionItem&, double x, double y)> aim;
  // The item's own clip is in the picture of the hit (not only its blast).
  bool shown = false;
};

template <class S, class Item>
std::shared_ptr<GameSection> alone(RunContext& ctx, int depth) {
  auto s = std::make_shared<S>(ctx);
  s->init(0, 0, depth);
  s->sectionItems.clear();
  s->sectionItems.push_back(std::make_unique<Item>(0, 0));
  s->sectionEnd = 1000000;
  return s;
}

// The anemone's hit rectangle's centre, relative to its origin, for its first look.
rt::Point tentieHitCentre() {
  auto clip = rt::Library::instance().createClip("TentiesClip");
  clip->gotoAndStop(1);
  auto shape = clip->getChildByName("hitshape");
  return shape ? rt::Point{shape->x(), shape->y()} : rt::Point{0, 0};
}

class EndPhotoTest : public RunLoopTest {
 protected:
  // The part of the view the photo frames around the hero, as drawn now.
  static constexpr int PHOTOW = 192, PHOTOH = 145;
  // The photo's top-left in the view.
  rt::Point frameAroundHero() {
    return {double(std::clamp(int(hero().wx - bg().xPos - 96), 0, 620 - PHOTOW)),
            double(std::clamp(int(hero().wy - bg().yPos - 72), 0, 410 - PHOTOH))};
  }
  std::vector<uint32_t> viewAroundHero() {
    rt::BitmapData view(620, 410, false, 0xFF000000, rt::Stage::density());
    view.draw(*bg().containerClip, {}, {}, true);
    const int cx = int(frameAroundHero().x), cy = int(frameAroundHero().y);
    std::vector<uint32_t> px;
    for (int y = 0; y < 145; ++y)
      for (int x = 0; x < 192; ++x) px.push_back(view.getPixel32(x + cx, y + cy));
    return px;
  }
  std::vector<uint32_t> photoPixels() const {
    std::vector<uint32_t> px;
    for (int y = 0; y < 145; ++y)
      for (int x = 0; x < 192; ++x) px.push_back(run->photoForPaper->getPixel32(x, y));
    return px;
  }
};

TEST_F(EndPhotoTest, TheLastHitIsPhotographedOnceAsDrawnInItsTick) {
  const rt::Point tentie = tentieHitCentre();
  const Hazard hazards[] = {
      {"mine", GameSection::MINES, [this] { return alone<MineSection, MineSectionItem>(run->context, 800); },
       [](SectionItem& it, double x, double y) {
         it.setWorldX(x - MineSection::CENTRE);
         it.setWorldY(y - MineSection::HITCENTREY);
       }},
      {"grouper", GameSection::GROUPER, [this] { return alone<GrouperSection, GrouperSectionItem>(run->context, 800); },
       [](SectionItem& it, double x, double y) {
         auto& g = static_cast<GrouperSectionItem&>(it);
         g.vY = g.vYChangeSpeed = 0;
         it.setWorldX(x - (GrouperSection::MOUTHLEFT + GrouperSection::MOUTHRIGHT) / 2);
         it.setWorldY(y - (GrouperSection::MOUTHTOP + GrouperSection::MOUTHBOTTOM) / 2);
       }},
      {"anemone", GameSection::TENTIES, [this] { return alone<TentieSection, TentieSectionItem>(run->context, 800); },
       [tentie](SectionItem& it, double x, double y) {
         it.setWorldX(x - tentie.x);
         it.setWorldY(y - tentie.y);
       }},
      {"starfish", GameSection::STARFISH, [this] { return alone<StarPlibSection, StarPlibSectionItem>(run->context, 800); },
       [](SectionItem& it, double x, double y) {
         it.setWorldX(x);
         it.setWorldY(y);
       }},
      {"oyster", GameSection::OYSTER, [this] { return alone<OysterSection, OysterSectionItem>(run->context, 800); },
       [](SectionItem& it, double x, double y) {
         it.setWorldX(x);
         it.setWorldY(y);
       }},
      // The angler fish with the hero in its jaws: its bite takes the last life.
      {"angler", GameSection::ANGLER,
       [this] {
         auto s = std::make_shared<AnglerFishSection>(run->context);
         s->init(0, 0, 800);
         return std::shared_ptr<GameSection>(s);
       },
       [](SectionItem& it, double x, double y) {
         auto& a = static_cast<AnglerFishSectionItem&>(it);
         a.chaseCountDown = 1000;
         a.goForPlib = a.gotPlib = true;
         a.wXOff = AnglerFishSection::CATCHOFFSET;
         it.setWorldX(x);
         it.setWorldY(y);
       },
       true},
  };
  for (const Hazard& h : hazards) {
    SCOPED_TRACE(h.name);
    if (&h != hazards) {
      TearDown();
      SetUp();
    }
    start();
    for (int t = 0; t < 20; ++t) run->update();
    auto section = h.make();
    run->gameSections = {section};
    SectionItem& item = *section->sectionItems[0];
    hero().lives = 1;
    // Until the hit comes the item waits where the hero will be after its next move.
    int photoIn = 0;
    for (int t = 0; t < 40 && !hero().killed; ++t) {
      hero().hitCountDown = 0;
      h.aim(item, hero().wx + hero().vx, hero().wy + hero().vy);
      photoIn = run->takePhotoIn;
      ASSERT_GT(photoIn, 1) << "no scheduled photo comes in these ticks";
      rt::Stage::runTickSteps(false);  // the clips' own tick: a shell closes by its timeline
      run->update();
    }
    ASSERT_TRUE(hero().killed);
    EXPECT_EQ(run->lastRunEndedBy, h.kind);
    EXPECT_TRUE(run->photoTaken);
    EXPECT_EQ(run->takePhotoIn, photoIn) << "the schedule is not touched";
    const std::vector<uint32_t> photo = photoPixels();
    EXPECT_EQ(photo, viewAroundHero()) << "the photo is the view as that tick drew it";
    EXPECT_GT(std::count_if(photo.begin(), photo.end(), [](uint32_t p) { return p != 0xFF000000u; }), 1000);
    if (h.shown) {
      // The hazard alone, drawn where the photo frames it: much of it is in the picture, as it is.
      rt::BitmapData alone(PHOTOW, PHOTOH, true, 0x00000000, rt::Stage::density());
      auto& main = *run->mainContentClip;
      std::vector<bool> was;
      for (int i = 0; i < main.numChildren(); ++i) {
        auto c = main.getChildAt(i);
        was.push_back(c->visible());
        c->setVisible(c == item.clip);
      }
      const rt::Point at = frameAroundHero();
      alone.draw(main, rt::Matrix::translation(-bg().xPos - at.x, -bg().yPos - at.y), {}, true);
      for (int i = 0; i < main.numChildren(); ++i) main.getChildAt(i)->setVisible(was[size_t(i)]);
      int solid = 0, kept = 0;
      for (int y = 0; y < PHOTOH; ++y)
        for (int x = 0; x < PHOTOW; ++x) {
          const uint32_t p = alone.getPixel32(x, y);
          if (p >> 24 != 255) continue;
          ++solid;
          if (photo[size_t(y * PHOTOW + x)] == p) ++kept;
        }
      EXPECT_GT(solid, PHOTOW * PHOTOH / 10) << "the " << h.name << " is framed";
      EXPECT_GT(kept, solid / 2) << "the " << h.name << " shows in the photo";
    }

    // Once: the scene drifts on while the hero is dead, the photo stays.
    for (int t = 0; t < 5; ++t) run->update();
    EXPECT_NE(photoPixels(), viewAroundHero());
    EXPECT_EQ(photoPixels(), photo);
    run->gameSections.clear();
  }
}

// Only the hit that ends the run is photographed: one that leaves a life does not snap.
TEST_F(EndPhotoTest, AHitThatLeavesALifeTakesNoPhoto) {
  start();
  for (int t = 0; t < 20; ++t) run->update();
  auto section = alone<MineSection, MineSectionItem>(run->context, 800);
  run->gameSections = {section};
  hero().lives = 3;
  hero().hitCountDown = 0;
  SectionItem& mine = *section->sectionItems[0];
  mine.setWorldX(hero().wx + hero().vx - MineSection::CENTRE);
  mine.setWorldY(hero().wy + hero().vy - MineSection::HITCENTREY);
  run->update();
  ASSERT_EQ(hero().lives, 2);
  EXPECT_FALSE(hero().killed);
  EXPECT_FALSE(run->photoTaken);
  EXPECT_EQ(run->photoForPaper->getPixel32(96, 72), 0xFF000000u);
}

}  // namespace
