// The art contract: every clip, frame, label and child the game's code relies on, checked against
// the compiled library of this build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ArtNeeds.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "support/TestArt.h"

namespace {

// Fixture for the contract tests. The art is loaded once for the whole suite, and each test builds
// fresh clips by name, moves them to a frame or label and looks up children by path. Most checks
// are EXPECTs, so one run reports as many gaps in the art as it can; ASSERT stands mainly where
// later lines would read through a null.
class ArtContract : public ::testing::Test {
 protected:
  // Runs once before the first test. A failed load is kept in the statics rather than asserted
  // here, so that SetUp can fail each test with the reason before its body starts.
  static void SetUpTestSuite() {
    std::string why;
    loaded_ = testart::useBuiltArt(&why);
    error_ = why;
  }
  void SetUp() override { ASSERT_TRUE(loaded_) << error_; }

  // A missing clip is recorded as a failure but the null still goes back to the caller. Tests that
  // go on to read several things from the definition therefore assert on it first, or skip to the
  // next name.
  const rt::ClipDef* def(const std::string& name) {
    const rt::ClipDef* d = rt::Library::instance().clip(name);
    EXPECT_NE(d, nullptr) << "no clip " << name;
    return d;
  }
  // A plain instance of the clip (no code classes are linked here), stopped.
  rt::MovieClipPtr make(const std::string& name) {
    auto c = rt::Library::instance().createClip(name);
    EXPECT_TRUE(c) << "cannot create " << name;
    // Stopping it keeps the clip on one frame, so that what a test finds depends only on its own
    // gotoAndStop calls.
    if (c) c->stop();
    return c;
  }
  // The object at a path of instance names below `from`.
  static rt::DisplayObjectPtr find(const rt::DisplayObjectPtr& from, const std::string& path) {
    // The cast gives null for a null `from` as well as for an object that holds no children, so a
    // missing parent ends as a failed expectation in the caller and not as a crash.
    auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(from);
    return c ? c->descendant(path) : nullptr;
  }
  // Null means either that nothing stands at the path or that what stands there is no MovieClip;
  // the two cases are not told apart.
  static rt::MovieClipPtr clipAt(const rt::DisplayObjectPtr& from, const std::string& path) {
    return std::dynamic_pointer_cast<rt::MovieClip>(find(from, path));
  }
  // Looks only at the frame `from` is on now, so move it first. `where` serves the failure message
  // alone. Each missing path is reported, not just the first.
  void expectChildren(const rt::DisplayObjectPtr& from, const std::string& where, std::vector<std::string> paths) {
    for (auto& p : paths) EXPECT_TRUE(find(from, p)) << where << ": no " << p;
  }
  // Fails in the same way for a missing object and for one of another type, since both casts end
  // in null.
  void expectText(const rt::DisplayObjectPtr& from, const std::string& where, const std::string& path) {
    EXPECT_TRUE(std::dynamic_pointer_cast<rt::TextField>(find(from, path))) << where << ": " << path << " is no text field";
  }
  static bool loaded_;
  static std::string error_;
};
bool ArtContract::loaded_ = false;
std::string ArtContract::error_;

// What the game checks at start is what this build's art holds (the cases it refuses are in the
// damaged-art table).
TEST_F(ArtContract, TheBuiltArtMeetsWhatTheGameChecksAtStart) {
  std::string why;
  EXPECT_TRUE(rt::Library::instance().meets(game::artNeeds(), &why)) << why;
}

TEST_F(ArtContract, TheRootHasItsScreensAndFurniture) {
  const rt::ClipDef* d = def("Root");
  ASSERT_TRUE(d);
  // Above 1, not above 0: a screen label standing on the first frame fails too.
  for (const char* label : {"menu", "theGame", "complete", "shop", "missions"}) EXPECT_GT(d->frameOfLabel(label), 1) << label;
  auto root = make("Root");
  ASSERT_TRUE(root);
  for (const char* label : {"menu", "theGame", "complete", "shop", "missions"}) {
    // Children are looked up on the current frame, so the root has to be moved to each screen
    // before the check. The three shared children must be there on all five.
    root->gotoAndStop(label);
    root->stop();
    expectChildren(root, label, {"transition", "missionPop", "particles"});
  }
  // The loop left the root on "missions", so it goes back to each screen for the children that
  // screen alone must have.
  root->gotoAndStop("menu");
  expectChildren(root, "menu", {"soundButton/onOffDisplay", "musicButton/onOffDisplay", "missionsBut",
                                "missionCountBadge/missionsButton"});
  root->gotoAndStop("theGame");
  expectChildren(root, "theGame", {"gameContainer", "inGamePanel/panelContent", "controlType", "pauseButton",
                                   "helpButton", "switchControlsButton"});
  expectText(root, "theGame", "coinsDisplay");
  expectText(root, "theGame", "distanceDisplay");
  // The lookup works on the "theGame" frame set above. At least two frames are needed, one for
  // each control method.
  auto indicator = clipAt(root, "controlType");
  ASSERT_TRUE(indicator);
  EXPECT_GE(indicator->totalFrames(), 2);
  root->gotoAndStop("complete");
  expectChildren(root, "complete", {"ratingPop", "gameEndScreen"});
}

TEST_F(ArtContract, ButtonClassesAndTheirLooks) {
  struct Button {
    const char* clip;
    const char* className;
    std::vector<const char*> labels;
  };
  // The two families differ in the name of their resting look: "out" for the simple ones, "up" for
  // the others. The code switches looks by label, so the art must use the right name.
  const std::vector<const char*> simple = {"out", "over", "down"}, button = {"up", "over", "down"};
  // Clip name and class name are listed apart because they can differ: GenericBackButton is tied
  // to the class GenericButton.
  for (const Button& b : std::vector<Button>{{"PlayButton", "PlayButton", simple},
                                             {"PauseButton", "PauseButton", simple},
                                             {"HelpButtonInGame", "HelpButtonInGame", simple},
                                             {"ClosePanelButton", "ClosePanelButton", simple},
                                             {"MenuButtonInGame", "MenuButtonInGame", simple},
                                             {"MenuButton", "MenuButton", simple},
                                             {"ToShopButton", "ToShopButton", simple},
                                             {"SoundButton", "SoundButton", simple},
                                             {"MusicButton", "MusicButton", simple},
                                             {"MoreGamesButton", "MoreGamesButton", simple},
                                             {"SwitchControlsButton", "SwitchControlsButton", button},
                                             {"SiteLinkButton", "SiteLinkButton", button},
                                             {"GenericBackButton", "GenericButton", button}}) {
    const rt::ClipDef* d = def(b.clip);
    // def() has already recorded the failure; going on lets the other buttons in the table still
    // be checked.
    if (!d) continue;
    EXPECT_EQ(d->className, b.className) << b.clip;
    // Frame 1 is allowed here, unlike for the screens, so a resting look may stand on the first
    // frame.
    for (const char* l : b.labels) EXPECT_GT(d->frameOfLabel(l), 0) << b.clip << " has no " << l;
    auto c = make(b.clip);
    EXPECT_TRUE(find(c, "hitbox")) << b.clip;
  }
  EXPECT_TRUE(find(make("ToShopButton"), "cashDisp"));
}

TEST_F(ArtContract, TransitionAndPanel) {
  const rt::ClipDef* t = def("Transitioner");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->className, "Transitioner");
  EXPECT_GE(t->totalFrames(), 17);
  const rt::ClipDef* p = def("GamePanel");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->className, "GamePanel");
  EXPECT_GT(p->frameOfLabel("open"), 1);
  // With "open" on frame 2 or later, this puts "close" on frame 3 at the earliest, so the frames
  // of opening come before those of closing.
  EXPECT_GT(p->frameOfLabel("close"), p->frameOfLabel("open"));
  EXPECT_GE(p->totalFrames(), 19);
  auto panel = make("GamePanel");
  // The panel is not moved first, so its content must be there on the frame a new panel starts on.
  auto content = clipAt(panel, "panelContent");
  ASSERT_TRUE(content);
  for (const char* page : {"paused", "help", "missions"}) EXPECT_GT(content->definition()->frameOfLabel(page), 1) << page;
  content->gotoAndStop("paused");
  expectChildren(content, "paused", {"missionsBut"});
  content->gotoAndStop("missions");
  // Only the first and last of the 49 entries are looked up here; the missions screen is checked
  // entry by entry in the Screens test.
  expectChildren(content, "missions", {"back", "_1/missionDisplay", "_49/missionDisplay"});
}

TEST_F(ArtContract, PopUpsAndSounds) {
  auto pop = make("MissionPop");
  auto message = clipAt(pop, "message");
  ASSERT_TRUE(message);
  EXPECT_GE(message->totalFrames(), 50);  // frame k + 1 shows mission k
  const rt::ClipDef* rating = def("RatingPop");
  ASSERT_TRUE(rating);
  EXPECT_GE(rating->totalFrames(), 3);
  auto r = make("RatingPop");
  // The pages hold different buttons, so the same instance is moved to page 2 and then page 3,
  // with a lookup on each.
  r->gotoAndStop(2);
  expectChildren(r, "rating page 2", {"closerate", "rate14", "rate5"});
  r->gotoAndStop(3);
  expectChildren(r, "rating page 3", {"emailrate", "closerate"});
  auto sounds = make("SoundsClip");
  expectChildren(sounds, "SoundsClip", {"splash", "chomp", "coin", "bomb", "slamshut", "mission", "spend"});
  const rt::ClipDef* music = def("MusicClip");
  ASSERT_TRUE(music);
  EXPECT_GT(music->frameOfLabel("tune1"), 1);
  const rt::ClipDef* particles = def("ParticleArt");
  ASSERT_TRUE(particles);
  EXPECT_GE(particles->totalFrames(), 28);
}

TEST_F(ArtContract, Screens) {
  auto end = make("gameEndScreen");
  expectChildren(end, "gameEndScreen", {"missionsButton/missionsBut", "lastMission", "_1", "_2", "playAgain",
                                        "toShopButton/cashDisp"});
  expectText(end, "gameEndScreen", "distance/distance");
  expectText(end, "gameEndScreen", "distance/coins");
  expectText(end, "gameEndScreen", "missionsButton/missions");
  auto last = clipAt(end, "lastMission");
  ASSERT_TRUE(last);
  // The same count as the mission pop-up's message: with 49 missions and frame k + 1 for mission
  // k, the last one needs frame 50.
  EXPECT_GE(last->totalFrames(), 50);
  auto shop = make("shopscreencontainer");
  // The slots are named "_1" to "_20". Each needs its icon, the three containers for its states,
  // and a price that is a real text field, as the game writes text there.
  for (int i = 1; i <= 20; ++i) {
    std::string n = "_";
    n += std::to_string(i);
    expectChildren(shop, "shop", {n + "/icon", n + "/priceContainer", n + "/ownedContainer", n + "/equippedContainer"});
    expectText(shop, "shop", n + "/priceContainer/price");
  }
  auto icon = clipAt(shop, "_1/icon");
  ASSERT_TRUE(icon);
  // As many frames as there are slots, asked of the first slot's icon only.
  EXPECT_GE(icon->totalFrames(), 20);
  expectChildren(shop, "shop", {"cashContainer", "popup", "back"});
  expectText(shop, "shop", "cashContainer/coins");
  auto popup = clipAt(shop, "popup");
  ASSERT_TRUE(popup);
  EXPECT_GE(popup->totalFrames(), 20);
  auto missions = make("missionsScreenHolder");
  expectText(missions, "missions", "missionCount");
  // All 49 entries are checked, and each must be a text field: finding some other object under the
  // name is not enough.
  for (int i = 1; i <= 49; ++i) expectText(missions, "missions", std::string("_").append(std::to_string(i)).append("/missionDisplay"));
  expectChildren(missions, "missions", {"back"});
  EXPECT_TRUE(def("houseAdHolder"));
  EXPECT_TRUE(def("PassThroughOverlay"));
}

TEST_F(ArtContract, TheHeroSkins) {
  // Skins are the clips "plib1" to "plib6". A missing one is skipped after def() has recorded it,
  // while a missing addons or grease clip ends the test.
  for (int s = 1; s <= 6; ++s) {
    std::string name = "plib" + std::to_string(s);
    const rt::ClipDef* d = def(name);
    if (!d) continue;
    EXPECT_GE(d->totalFrames(), 3) << name;
    auto fish = make(name);
    for (int f = 1; f <= 3; ++f) {
      fish->gotoAndStop(f);
      // Looked up again after each frame change, because all three frames of the fish must hold an
      // addons clip, not just the first.
      auto addons = clipAt(fish, "addons");
      ASSERT_TRUE(addons) << name << " frame " << f;
      EXPECT_GE(addons->totalFrames(), 6);
      // The grease is required on the third frame of the addons, so the addons clip moves there
      // before the lookup.
      addons->gotoAndStop(3);
      auto grease = clipAt(addons, "grease");
      ASSERT_TRUE(grease) << name;
      EXPECT_GE(grease->totalFrames(), 2);
    }
  }
}

TEST_F(ArtContract, TheSections) {
  auto coin = make("Coin");
  ASSERT_TRUE(coin);
  // An upper limit, unlike most frame counts here: a longer coin animation fails.
  EXPECT_LE(coin->totalFrames(), 31);
  // Measured in the coin's own coordinates, so the art's offset from its origin counts. Bounds
  // starting at 2 with a width of 36 give a centre of 2 + 18 = 20; anything from 18 to 22 passes
  // on either axis.
  rt::Rect b = coin->getBounds(coin.get());
  EXPECT_NEAR(b.x + b.width / 2, 20, 2);
  EXPECT_NEAR(b.y + b.height / 2, 20, 2);
  EXPECT_GE(def("CoinSparkle")->totalFrames(), 10);
  auto mine = make("aMine");
  auto body = find(mine, "mine");
  ASSERT_TRUE(body);
  // The body's place inside the clip is compared without slack, so moving it in the art by even
  // one unit fails.
  EXPECT_DOUBLE_EQ(body->x(), 35);
  EXPECT_DOUBLE_EQ(body->y(), 35);
  auto tenties = make("TentiesClip");
  EXPECT_EQ(tenties->totalFrames(), 3);
  // Each look needs a hitshape of its own; one on the first frame alone would leave the other two
  // without.
  for (int f = 1; f <= 3; ++f) {
    tenties->gotoAndStop(f);
    EXPECT_TRUE(find(tenties, "hitshape")) << "anemone look " << f;
  }
  EXPECT_GE(def("StarPlib")->totalFrames(), 2);
  auto grouper = make("Grouper");
  EXPECT_GE(grouper->totalFrames(), 4);
  // The inner clip is looked up on the fourth frame, and its own frames are counted apart from
  // those of the outer clip.
  grouper->gotoAndStop(4);
  auto gulp = clipAt(grouper, "grouper");
  ASSERT_TRUE(gulp);
  EXPECT_GE(gulp->totalFrames(), 25);
  auto oyster = make("OysterClip");
  auto shell = clipAt(oyster, "oyster");
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->totalFrames(), 8);
  EXPECT_TRUE(find(shell, "pearl"));
  auto angler = make("AnglerFishClip");
  EXPECT_GE(angler->totalFrames(), 3);
  EXPECT_TRUE(find(angler, "hitshape"));
  // The hitshape was found on the starting frame; the attack animation is asked for on frame 2
  // only, hence the move between the two lookups.
  angler->gotoAndStop(2);
  EXPECT_TRUE(find(angler, "attackAnim"));
  auto health = make("AnglerFishHealth");
  EXPECT_EQ(health->totalFrames(), 19);
  auto bar = clipAt(health, "healthBar");
  ASSERT_TRUE(bar);
  EXPECT_GE(bar->totalFrames(), 6);
}

TEST_F(ArtContract, SceneArtAndItsToxicTwins) {
  for (const char* name : {"SkySeaBGAll", "SeaTop", "SeaWaveTop", "SeaWaveTopLight", "SeaDetailBG", "SeaBed"}) {
    // A twin is found by adding "_toxic" to the plain name. Both must have equal frame counts,
    // since the loop below steps them together.
    auto plain = make(name), toxic = make(std::string(name) + "_toxic");
    ASSERT_TRUE(plain && toxic) << name;
    EXPECT_EQ(plain->totalFrames(), toxic->totalFrames()) << name;
    for (int f = 1; f <= plain->totalFrames(); ++f) {
      plain->gotoAndStop(f);
      toxic->gotoAndStop(f);
      // Sizes are cut to whole units before comparing: 620.2 and 620.9 agree, while 619.9 and
      // 620.1 do not.
      EXPECT_EQ(int(plain->width()), int(toxic->width())) << name << " frame " << f;
      EXPECT_EQ(int(plain->height()), int(toxic->height())) << name << " frame " << f;
    }
  }
  auto sky = make("SkySeaBGAll");
  EXPECT_GE(sky->width(), 620);
  EXPECT_GE(sky->height(), 1522);
  EXPECT_GE(make("SeaBed")->width(), 620);
  EXPECT_EQ(def("SeaDetailBG")->totalFrames(), 4);
  EXPECT_EQ(def("SmallBubbles")->totalFrames(), 6);
  EXPECT_EQ(def("WaterDroplets")->totalFrames(), 6);
  EXPECT_GE(def("BloodParticles")->totalFrames(), 6);
}

// The help page tells the player where the switch button is; the words follow the button.
TEST_F(ArtContract, HelpNamesTheCornerWhereTheSwitchButtonStands) {
  auto root = make("Root");
  ASSERT_TRUE(root);
  root->gotoAndStop("theGame");
  auto button = find(root, "switchControlsButton");
  ASSERT_TRUE(button);
  // The corner comes from the button's position in the art, split at y 205 and x 310. A button at
  // (580, 20) gives "top right", so the help must say "at the top right". Moving the button into
  // another corner means changing the words as well.
  std::string corner = button->y() < 205 ? "top" : "bottom";
  corner += button->x() < 310 ? " left" : " right";
  const std::string words = "at the " + corner;
  auto panel = make("GamePanel");
  ASSERT_TRUE(panel);
  auto content = clipAt(panel, "panelContent");
  ASSERT_TRUE(content);
  content->gotoAndStop("help");
  int mentions = 0;
  // Only direct children of the page are searched; a text inside a nested clip would not be
  // counted.
  for (const auto& child : content->children()) {
    auto text = std::dynamic_pointer_cast<rt::TextField>(child);
    if (!text || text->text().find("Switch between") == std::string::npos) continue;
    ++mentions;
    EXPECT_NE(text->text().find(words), std::string::npos) << text->text() << " (the button is " << corner << ")";
  }
  // Without this the test would pass when no text matched, as the check in the loop would never
  // run. A second such text fails as well.
  EXPECT_EQ(mentions, 1);
}

// A button's icon and its label stand apart, and both inside the button.
TEST_F(ArtContract, ButtonIconsStandClearOfTheirLabels) {
  int checked = 0;
  for (const char* name : {"PlayButton", "GenericMissionsButton", "GenericBackButton", "GenericPlayAgainButton",
                           "GenericLoveItButton", "GenericEmailButton", "GenericBuyButton", "MoreGamesButton",
                           "SiteLinkButton", "MenuButton", "MenuButtonInGame", "ResumeButton", "GotItButton",
                           "ToShopButton"}) {
    SCOPED_TRACE(name);
    auto b = make(name);
    if (!b) continue;
    // The button's bounds, the icon's bounds and the label's position are all in the button's own
    // coordinates, so they can be compared directly.
    const rt::Rect whole = b->getBounds(b.get());
    rt::Rect icon;
    bool haveIcon = false;
    std::shared_ptr<rt::TextField> label;
    for (const auto& child : b->children()) {
      // The icon is known by its drawing's id: rfind with position 0 tests for the prefix. Other
      // shapes, such as the button's plate, are passed over.
      if (auto s = std::dynamic_pointer_cast<rt::Shape>(child);
          s && s->drawing() && s->drawing()->id.rfind("ui.svg#icon-", 0) == 0) {
        icon = s->getBounds(b.get());
        haveIcon = true;
      }
      if (auto t = std::dynamic_pointer_cast<rt::TextField>(child)) label = t;  // the top one, the face
    }
    ASSERT_TRUE(haveIcon && label);
    // The sum below assumes centred text and would give wrong edges for any other alignment.
    ASSERT_EQ(label->format().align, rt::TextAlign::Center);
    // Finds where the words start, not the box, which may be much wider. A box from 40 with width
    // 100 and text 60 wide gives 40 + (100 - 60) / 2 = 60, so the words run from 60 to 120 and the
    // icon must end by 54.
    const double textLeft = label->x() + label->boxX() + (label->boxWidth() - label->textWidth()) / 2;
    const double textRight = textLeft + label->textWidth();
    // Ink bounds carry a margin of about a unit on each side.
    EXPECT_GE(textLeft - icon.right(), 6) << "icon right " << icon.right() << ", text from " << textLeft;
    EXPECT_GE(icon.left(), whole.left() + 6);
    EXPECT_LE(textRight, whole.right() - 6);
    ++checked;
  }
  // One for each name in the list. A clip that could not be made is skipped above and shows up
  // here too.
  EXPECT_EQ(checked, 14);
}

}  // namespace
