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
  // The hero the scare looks for; set by the section before each walk.
  const YourPlib* hero = nullptr;

  static constexpr int SWIMSPEED = 2, FLEESPEED = 32;
  // A scared grouper turns round by mirroring its drawing about its position, which would throw
  // its body a whole length back onto the fish that scared it; it jumps ahead by that length
  // (drawn scale included) so it turns where it swam, and then darts off.
  static constexpr int SCAREJUMP = 260;
  static constexpr int SCAREREACHX = 200, SCAREREACHY = 150;
  static constexpr int SWALLOWFRAME = 4;
  static constexpr int SWALLOWDONE = 25;  // frame of the swallowing child from which it swims on

  void init() override;
  void update() override;
  // Drawn scale: 1.5 in the big-groupers world, else 1.
  static double drawnScale();
  // Scales and mirrors the clip for the grouper's state.
  void scaleClip() const;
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
  static constexpr int FLEDAHEAD = 844;  // a scared grouper this far ahead of the view is gone

  GrouperSection();
  void init(double x, double y, int depth) override;
  void update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) override;

 private:
  void meet(int i, rt::DisplayObjectContainer& container, double viewX, YourPlib& hero);
};
