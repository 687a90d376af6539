#pragma once
#include <memory>
#include <vector>

struct GameParts;

class GameSection;
class SectionItem;
struct RunContext;

// What one kind of section is, in one place: the factory makes and pools it from this, the bot
// steers by it, the results screen writes its headline from it and the run puts it on its layer.
// Each kind defines its own as `KIND` in its file; SectionKinds.cpp lists them by number.
struct SectionKind {
  int type;          // the kind's fixed number (GameSection::COINS ...), its index in the list
  const char* name;  // for messages and tests

  // How it is made: a new section of the kind for the run, not yet set up.
  std::shared_ptr<GameSection> (*make)(RunContext& context);
  // Set-up before each layout, told whether the section is a companion (a forced second
  // section of a batch); null: none.
  void (*beforeLayout)(GameSection& section, bool companion);
  // Its pool's needs: sections of the kind out at once (in one batch), the most items all of them
  // hold together, and a way to make that many items for the item pool ahead of any run.
  int sectionsAtOnce;
  int (*itemsAtOnce)();
  void (*makeItems)(int count, std::vector<std::unique_ptr<SectionItem>>& out);

  // The section a batch adds after this one; companionType < 0: none. It is laid at the view's
  // corner, or with its top companionAboveSeabed above the sea floor when that is not 0.
  int companionType;
  int companionAboveSeabed;
  // Hands the companion to the section it came with; null: nothing to hand.
  void (*takeCompanion)(GameSection& section, const std::shared_ptr<GameSection>& companion);
  // A batch ends with this kind and its companion: the mayhem upgrade's mine field is not added.
  bool endsBatch;
  // Drawn again while this holds (the hero's add-on or boosts keep it out); null: never.
  bool (*excluded)(const RunContext& context);

  // What the bot steers by: an item's body from its position and the berth it needs; coins are
  // taken, the rest avoided; a kind on the seabed keeps the bot higher while it is out.
  struct Steer {
    double dx, dy, radius;
    bool take;
    bool onSeabed;
  } steer;

  // The results screen's headline for a run its hazard ended: a short run, a long one. Null for
  // a kind that ends no run.
  const char* headline;
  const char* longRunHeadline;
  // The mission for losing the last life to it; 0: none.
  int killedByMission;

  // Where the run draws it: in the main content, or behind the seabed's objects.
  enum class Layer { Main, BehindSeabed } layer;
};

// Helpers for the descriptors' function members.
template <class Section>
std::shared_ptr<GameSection> makeSection(RunContext& context) {
  return std::make_shared<Section>(context);
}
template <class Item>
void makeSectionItems(int count, std::vector<std::unique_ptr<SectionItem>>& out) {
  for (int i = 0; i < count; ++i) out.push_back(std::make_unique<Item>(0, 0));
}
