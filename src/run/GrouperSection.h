#pragma once
#include "run/GameSection.h"

// A grouper swimming left towards the hero, drifting up and down. With a working shark fin the
// hero scares it from behind: it turns and darts off to the right.
class GrouperSectionItem : public SectionItem {
 public:
  using SectionItem::SectionItem;

  double vY = 0, maxVY = 0;  // down is positive
  int vYChangeDir = 1;
  double vYChangeSpeed = 0;
  bool scared = false;
  // Ticks of the turn done since the scare; at TURNTICKS it faces right and darts.
  int turnTick = 0;
  // The hero the scare looks for; set by the section before each walk.
  const YourPlib* hero = nullptr;

  static constexpr int SWIMSPEED = 2, FLEESPEED = 32;
  // Drawn length of a grouper at scale 1. A scared grouper turns round by mirroring its drawing
  // about its position, which would throw its body a whole length back onto the fish that scared
  // it; it jumps ahead by that length (drawn scale included), so its body stays where it swam.
  static constexpr int SCAREJUMP = 260;
  // The turn takes this many ticks, spinning about the body's middle, before it darts off.
  static constexpr int TURNTICKS = 5;
  static constexpr int SCAREREACHX = 200, SCAREREACHY = 150;
  static constexpr int SWALLOWFRAME = 4;
  static constexpr int SWALLOWDONE = 25;  // frame of the swallowing child from which it swims on

  void init(rt::Random& random) override;
  void update() override;
  // Drawn scale: 1.5 in the big-groupers world (the hero's game's shop), else 1.
  double drawnScale() const;
  // Scales and mirrors the clip for the grouper's state, turning it through the scare.
  void scaleClip() const;
  // Its drawn length now (the jump ahead on a scare).
  double bodyLength() const { return SCAREJUMP * drawnScale(); }
  // How far it faces left: 1 swimming, down through 0 while turning, -1 fled.
  double facing() const;
  // Where its clip stands: its position, moved back while it turns so the body spins in place.
  double clipX() const;
  // Busy swallowing: its swallowing animation has not reached SWALLOWDONE yet.
  bool swallowing() const;
};

// Three to five groupers. The one whose mouth reaches the hero swallows it: the fish is held
// hidden in it for 30 ticks and takes a hit. The section lasts until every grouper has gone.
class GrouperSection : public GameSection {
 public:
  static constexpr ScanWindow WINDOW{224, 0, 80, 80, 224};
  // The mouth, from the grouper's position, bounds included; the drawn scale leaves it alone.
  static constexpr int MOUTHLEFT = 8, MOUTHRIGHT = 76, MOUTHTOP = 0, MOUTHBOTTOM = 60;
  // Where a swallowed fish sits.
  static constexpr int HELDX = 16, HELDY = 8;
  static constexpr int NEAR = 360, VERYNEAR = 100;  // frames 2 and 3 from the view's left edge
  // A scared grouper keeps its clip until its whole body has left the view's right edge, and
  // retires then.
  static bool fledOutOfView(const GrouperSectionItem& g, double viewX);

  explicit GrouperSection(RunContext& context);
  // What the kind is (SectionKind.h).
  static const SectionKind KIND;
  void init(double x, double y, int depth) override;
  void update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) override;

 private:
  void meet(int i, rt::DisplayObjectContainer& container, double viewX, YourPlib& hero);
};
