#include <gtest/gtest.h>

#include <memory>

#include "platform/display/DisplayObjectContainer.h"
#include "render/scene/RealScene.h"
#include "support/CountingAllocator.h"

namespace {

using scenetest::RealScene;

// The scene's part of a run's tick: the water, the trail, splashes and the layers drawn.
TEST_F(RealScene, TicksAllocateNothing) {
  Scene scene(tg.parts(), 1000);
  auto rock = rt::Library::instance().createClip("SeaBed");  // any clip stands in for a section's
  rock->setX(900);
  rock->setY(950);
  scene.r.behindSeabedObjectsClip->addChild(rock);
  auto world = std::make_shared<rt::DisplayObjectContainer>();
  for (int i = 0; i < 30; ++i) scene.tick(100);  // lists reach their full size
  testalloc::allocations = 0;
  testalloc::armed = true;
  for (int i = 0; i < 300; ++i) {
    // Down to the floor and back, leaping out twice.
    const int phase = i % 150;
    scene.tick(phase < 40 ? -20 : phase < 90 ? 980 : 60);
    scene.r.renderClipToDistBitmap(*world);
    if (scene.r.trailbubbles.size() == 5u) scene.r.bloodTrail = i > 200;
  }
  testalloc::armed = false;
  EXPECT_EQ(testalloc::allocations.load(), 0);
  EXPECT_EQ(scene.r.trailbubbles.size(), 5u);
  EXPECT_EQ(scene.r.splashes.size(), 6u);
}

}  // namespace
