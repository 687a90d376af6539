// The screen classes on small hand-made clips, for what the game's own art cannot show: there
// the art already keeps the pointer off these objects, so only a clip that does not can tell
// whether the code does.
#include <gtest/gtest.h>

#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "screens/GameEndScreen.h"
#include "screens/ShopScreen.h"
#include "support/FreshGame.h"
#include "support/TestGame.h"

namespace {

rt::InstanceDef instance(int id, rt::InstanceKind kind, std::string name, std::string symbol = {}) {
  rt::InstanceDef d;
  d.id = id;
  d.kind = kind;
  d.name = std::move(name);
  d.symbol = std::move(symbol);
  return d;
}

rt::Placement at(int instance, double x = 0, double y = 0) {
  rt::Placement p;
  p.instance = instance;
  p.x = x;
  p.y = y;
  return p;
}

rt::ClipDef oneFrame(std::string name, std::string className, std::vector<rt::InstanceDef> inst) {
  rt::ClipDef def;
  def.name = std::move(name);
  def.className = std::move(className);
  def.frames.resize(1);
  for (int i = 0; i < int(inst.size()); ++i) def.frames[0].placements.push_back(at(i));
  def.instances = std::move(inst);
  return def;
}

struct HandMade : testgame::FreshGame {
  rt::Stage stage;
  void SetUp() override {
    FreshGame::SetUp();
    game::screens::registerClasses(parts());
  }
  void TearDown() override {
    stage.removeChildren();
    FreshGame::TearDown();
  }
};

// A results layout whose count text lies right over its button and takes the pointer itself.
TEST_F(HandMade, ResultsCountTextLeavesPressesToTheButtonUnderIt) {
  auto& lib = rt::Library::instance();
  auto text = instance(2, rt::InstanceKind::Text, "missions");
  text.box = {0, 0, 100, 20};
  text.mouseEnabled = true;
  auto button = instance(1, rt::InstanceKind::Rect, "missionsBut");
  button.box = {0, 0, 100, 40};
  lib.addClip(oneFrame("handResultsMissions", "", {button, text}));
  lib.addClip(oneFrame("handResults", "GameEndScreen",
                       {instance(1, rt::InstanceKind::Clip, "missionsButton", "handResultsMissions")}));
  stats().awardMission(PlibStats::TRAVEL5K);

  auto screen = lib.createClip("handResults");
  ASSERT_TRUE(std::dynamic_pointer_cast<GameEndScreen>(screen));
  stage.addChild(screen);
  auto holder = screen->child<rt::MovieClip>("missionsButton");
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->child<rt::TextField>("missions")->text(), "1/49 Complete");
  EXPECT_EQ(stage.hitTarget(50, 10), holder->getChildByName("missionsBut").get());
}

// An overlay whose own pieces would take the pointer, over a button-sized rectangle.
TEST_F(HandMade, PassThroughOverlayTakesNoPointerAtAnyDepth) {
  auto& lib = rt::Library::instance();
  auto shine = instance(1, rt::InstanceKind::Rect, "shine");
  shine.box = {0, 0, 200, 200};
  lib.addClip(oneFrame("handShineGroup", "", {shine}));
  auto ray = instance(2, rt::InstanceKind::Rect, "ray");
  ray.box = {0, 0, 200, 200};
  lib.addClip(oneFrame("handOverlay", "PassThroughOverlay",
                       {instance(1, rt::InstanceKind::Clip, "group", "handShineGroup"), ray}));
  auto below = instance(1, rt::InstanceKind::Rect, "tile");
  below.box = {0, 0, 200, 200};
  lib.addClip(oneFrame("handScreen", "", {below, instance(2, rt::InstanceKind::Clip, "overlay", "handOverlay")}));

  auto screen = lib.createClip("handScreen");
  stage.addChild(screen);
  auto overlay = screen->child<PassThroughOverlay>("overlay");
  ASSERT_TRUE(overlay);
  for (double p : {5.0, 100.0, 195.0}) EXPECT_EQ(stage.hitTarget(p, p), screen->getChildByName("tile").get()) << p;
}

}  // namespace
