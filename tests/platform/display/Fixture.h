#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClipBuilder.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "support/TestArt.h"

namespace rt::test {

// A clean library and stage per test; every clip a test made must be gone when it ends.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testart::clearLibrary();
    MovieClip::setSoundHandler(nullptr);
    clipsAtStart_ = MovieClip::liveClipCount();
    stage = std::make_shared<Stage>();
  }
  void TearDown() override {
    stage.reset();
    EXPECT_EQ(MovieClip::liveClipCount(), clipsAtStart_) << "clips outlived the test";
    testart::clearLibrary();
  }
  std::shared_ptr<MovieClip> make(const std::string& name) {
    auto c = Library::instance().createClip(name);
    EXPECT_TRUE(c) << name;
    return c;
  }

  std::shared_ptr<Stage> stage;
  std::vector<std::string> log;

 private:
  size_t clipsAtStart_ = 0;
};

}  // namespace rt::test
