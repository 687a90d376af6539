#pragma once
#include <memory>
#include <vector>

#include "platform/bitmap/Geom.h"
#include "run/GameSection.h"

struct GameParts;

// The one angler fish of a fight.
class AnglerFishSectionItem : public SectionItem {
 public:
  using SectionItem::SectionItem;

  // Ticks of patience per unit of difficulty: the angler fish hunts that long, then gives up.
  static constexpr int CHASETIMEDIFF = 200;
  static constexpr int maxVY = 9;  // while stalking; 1.5 times that while closing in

  int chaseCountDown = 0;  // above 0 while the fight lasts
  double vY = 0;           // down is positive
  double wXOff = -150;     // from the view's left edge
  int maxWXOff = 78;       // where stalking stops advancing
  double vX = 2;
  int hits = 0;
  bool goForPlib = false;  // closing in on the hero
  bool gotPlib = false;    // the hero is in its jaws
};

// A fight: an angler fish comes in from behind the view and stalks the hero from below while a
// dense mine field drifts past; each mine through it costs it one of five points of health, shown
// on a bar at the top of the screen. Beaten, it flees. If it outlasts the mines it closes in and
// bites once, then flees all the same; a hero it cannot reach outlasts its patience instead.
class AnglerFishSection : public GameSection {
 public:
  static constexpr int HEALTH = 5;
  static constexpr int HITHALFWIDTH = 48, HITHALFHEIGHT = 64;  // mine centres inside, bounds included
  static constexpr int MINECENTRE = 35;
  static constexpr int CATCHOFFSET = 128;  // level with the hero, whom the camera trails by 128
  static constexpr int CATCHHEIGHT = 32;
  static constexpr int GONEAHEAD = game::VIEWWIDTH + 165;
  static constexpr int STALKFRAME = 1, ATTACKFRAME = 2, FLEEFRAME = 3;
  static constexpr int BAROPENED = 10;  // the bar's closing frames start after this one

  // The health bar of this fight's angler fish, on top of the game screen's scene; it lasts past
  // the fight while it closes.
  std::shared_ptr<rt::MovieClip> anglerHealthBar;
  // The angler fish's mine rectangle, reused every tick.
  rt::Rect hitRect;

  int d = 0;  // the seabed's y

  explicit AnglerFishSection(RunContext& context);
  // What the kind is (SectionKind.h).
  static const SectionKind KIND;
  void init(double x, double y, int depth) override;
  void update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) override;

  AnglerFishSectionItem* angler();
  // The mine field laid with this fight; once it is over the angler fish closes in.
  std::weak_ptr<GameSection> mineField;

 private:
  void stalk(AnglerFishSectionItem& a, double viewX, YourPlib& hero);
  void attack(AnglerFishSectionItem& a, double viewX, YourPlib& hero);
  void flee(AnglerFishSectionItem& a, double viewX);
  void steer(AnglerFishSectionItem& a, double viewX, double heroY, bool closing);
  void testMines(AnglerFishSectionItem& a, GameSection& mines, GameParts& parts);
};
