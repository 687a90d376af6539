/*
 * Plays the shop screen through the whole game on the headless host, clicking tiles and pop-up
 * buttons by display path and then comparing the shop's rules, the drawn badges and fades, and the
 * saved record. InShop prepares balance and ownership first and only then walks through the
 * results screen into the shop, because tiles take their look from that state when the screen is
 * built. Clicks take effect at once, so many checks follow without a tick; ticks are run where a
 * per-frame update or a late reaction matters. Items are numbered from 1 across four rows of five,
 * while the shop keeps a separate zero-based ownership array for each row.
 */
#include <functional>
#include <set>

#include "progress/PlibShop.h"
#include "progress/PlibShopScreen.h"
#include "progress/PlibStats.h"
#include "progress/ShopItemButton.h"
#include "screens/ShopScreen.h"
#include "ScreensFixture.h"

namespace {

using screenstest::Game;
using screenstest::fadedArtFullTexts;

// Ends in a slash so that child names can be appended directly; the container itself is looked up
// without it.
const std::string SHOP = "shopscreencontainer/";

// Item 12 gives "shopscreencontainer/_12". The last part is the clip's name, the form from which
// ShopItemButton::itemNumber reads the number.
std::string tile(int item) { return SHOP + "_" + std::to_string(item); }

// The shop as a player reaches it: a results screen, then its shop button.
struct InShop : Game {
  // `setUp` makes the shop's state after the launch has loaded the (fresh) record.
  explicit InShop(int balance, const std::function<void(testgame::GameHarness&)>& setUp = {}) {
    // Runs before the balance is assigned, so coins set inside `setUp` are overwritten by the
    // `balance` argument.
    if (setUp) setUp(*this);
    shop().totalCoins = balance;
    // Passing the results screen also saves the record, so the store already holds the starting
    // balance when the shop opens. The assertions inside goTo and press leave only those helpers:
    // after a failed transition the test body still runs.
    goTo("complete");
    press("gameEndScreen/toShopButton", "shop");
  }
  std::shared_ptr<ShopItemButton> button(int item) const { return get<ShopItemButton>(tile(item)); }
  std::shared_ptr<rt::MovieClip> popup() const { return get(SHOP + "popup"); }
  // Needs both visibility and the shown position. A false result therefore does not tell which one
  // is missing, and tests that care check visible() or y() as well.
  bool popupShown() const {
    auto p = popup();
    return p && p->visible() && p->y() == PlibShopScreen::POPUP_SHOWN_Y;
  }
  // Which badge the tile shows: "price", "owned" or "equipped" (or "?" when not exactly one).
  std::string badge(int item) const {
    // A missing tile, or a clip that is not a ShopItemButton, reads as "?" and so fails any
    // comparison with a badge name.
    auto b = button(item);
    if (!b) return "?";
    const char* names[] = {"priceContainer", "ownedContainer", "equippedContainer"};
    const char* shown = nullptr;
    int count = 0;
    for (const char* n : names) {
      auto c = b->getChildByName(n);
      if (c && c->visible()) {
        shown = n;
        ++count;
      }
    }
    // Because two visible badges also give "?", a test that expects "owned" proves at the same
    // time that the price and equipped badges are hidden.
    if (count != 1) return "?";
    std::string s = shown;
    // Cuts the suffix off: "priceContainer" has "Container" at index 5, which leaves "price".
    return s.substr(0, s.find("Container"));
  }
  // Not the opposite of reacting(): a missing tile or one in a mixed state makes both false, so
  // tests should expect the wanted state to be true rather than the other to be false.
  bool faded(int item) const {
    auto b = button(item);
    // fadedArtFullTexts returns an empty string when everything matches, so empty() means the art
    // is faded and the texts are fully opaque.
    return b && !b->unlocked && fadedArtFullTexts(*b, ShopItemButton::DISABLED_ALPHA).empty() && !b->buttonMode() &&
           !b->useHandCursor();
  }
  bool reacting(int item) const {
    auto b = button(item);
    return b && b->unlocked && fadedArtFullTexts(*b, 1.0).empty() && b->buttonMode() && b->useHandCursor();
  }
};

TEST(ShopScreen, EveryTileShowsItsIconAndPriceOnAFreshSave) {
  InShop g(0);
  EXPECT_EQ(g.text(SHOP + "cashContainer/coins"), "0");
  for (int item = 1; item <= PlibShop::ITEMCOUNT; ++item) {
    SCOPED_TRACE(item);
    auto b = g.button(item);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->itemID, item);
    EXPECT_EQ(b->child<rt::MovieClip>("icon")->currentFrame(), item);
    // Prices are stored from index 0, so item 1 is compared with shopPrices[0].
    EXPECT_EQ(g.text(tile(item) + "/priceContainer/price"), std::to_string(PlibShop::shopPrices[size_t(item - 1)]));
    EXPECT_EQ(g.badge(item), "price");
    EXPECT_TRUE(g.faded(item));
  }
  EXPECT_FALSE(g.popupShown());
  EXPECT_FALSE(g.popup()->visible());
  EXPECT_EQ(g.popup()->y(), PlibShopScreen::POPUP_HIDDEN_Y);
}

TEST(ShopScreen, WithExactly3000OnlyTheAffordableItemsReact) {
  InShop g(3000);
  const std::set<int> affordable = {6, 7, 8, 9, 10, 16};  // the boosts (220 to 3000) and 2200
  for (int item = 1; item <= PlibShop::ITEMCOUNT; ++item) {
    SCOPED_TRACE(item);
    // Item 10 costs exactly 3000 and is in the set: a price equal to the balance counts as
    // affordable.
    if (affordable.count(item)) EXPECT_TRUE(g.reacting(item));
    else EXPECT_TRUE(g.faded(item));
  }
  // A faded tile takes no press: no look change, no pop-up, nothing selected.
  auto helmet = g.button(5);
  // A true result only says that the tile was found and clicked, not that it reacted, which is why
  // the state is checked afterwards.
  ASSERT_TRUE(g.click(tile(5)));
  g.ticks(1);
  EXPECT_EQ(helmet->currentFrameLabel(), "out");
  EXPECT_FALSE(g.popupShown());
  // Zero stands for no selection, as item numbers start at 1.
  EXPECT_EQ(g.shop().lastItemSelected, 0);
  // The dearest affordable one offers itself for sale.
  ASSERT_TRUE(g.click(tile(10)));
  g.ticks(1);
  EXPECT_TRUE(g.popupShown());
  EXPECT_EQ(g.popup()->currentFrame(), 10);
  EXPECT_EQ(g.text(SHOP + "popup/price"), "3000");
  EXPECT_EQ(g.shop().lastItemSelected, 10);
}

TEST(ShopScreen, BuyingItem10WithExactly3000FadesEveryOtherUnownedItemAtOnce) {
  InShop g(3000);
  ASSERT_TRUE(g.click(tile(10)));
  ASSERT_TRUE(g.click(SHOP + "popup/buyitem"));
  // No tick in between: the purchase refreshes the screen itself.
  EXPECT_EQ(g.shop().totalCoins, 0);
  // Items 6 to 10 are entries 0 to 4 of the boost arrays, so item 10 is the last one.
  EXPECT_TRUE(g.shop().ownedBlastUpgrades[PlibShop::POISON - 1]);
  EXPECT_FALSE(g.popupShown());
  EXPECT_EQ(g.popup()->y(), PlibShopScreen::POPUP_HIDDEN_Y);
  EXPECT_EQ(g.text(SHOP + "cashContainer/coins"), "0");
  EXPECT_EQ(g.badge(10), "equipped");
  // With no coins left the tile still reacts, since owning an item unlocks it whatever the
  // balance.
  EXPECT_TRUE(g.reacting(10));
  for (int item = 1; item <= PlibShop::ITEMCOUNT; ++item) {
    if (item == 10) continue;
    SCOPED_TRACE(item);
    EXPECT_TRUE(g.faded(item));
    EXPECT_EQ(g.badge(item), "price");
  }
}

TEST(ShopScreen, AnItemPricedAtTheBalanceCanBeBoughtAndOneAboveItCannot) {
  const int price = PlibShop::getPrice(16);
  // Precondition for the next step: item 9 must cost less than item 16, so that one coin short of
  // item 16 still pays for item 9. With item 16 at 2200 the balance starts at 2199.
  ASSERT_LT(PlibShop::getPrice(9), price);
  InShop g(price - 1);
  EXPECT_TRUE(g.faded(16));
  EXPECT_TRUE(g.reacting(9));
  // Coming back with one coin more: the shop rebuilds its tiles on every visit.
  g.shop().totalCoins = price;
  g.press(SHOP + "back", "complete");
  g.press("gameEndScreen/toShopButton", "shop");
  EXPECT_TRUE(g.reacting(16));
  ASSERT_TRUE(g.click(tile(16)));
  ASSERT_TRUE(g.click(SHOP + "popup/buyitem"));
  EXPECT_EQ(g.shop().totalCoins, 0);
  EXPECT_EQ(g.shop().equippedAwesome, PlibShop::BIGGROUPERS);
  EXPECT_EQ(g.badge(16), "equipped");
}

TEST(ShopScreen, ClosingThePopUpBuysNothing) {
  InShop g(5000);
  ASSERT_TRUE(g.click(tile(2)));
  ASSERT_TRUE(g.popupShown());
  EXPECT_EQ(g.popup()->currentFrame(), 2);
  EXPECT_EQ(g.text(SHOP + "popup/price"), "4200");
  ASSERT_TRUE(g.click(SHOP + "popup/closepop"));
  EXPECT_FALSE(g.popupShown());
  EXPECT_FALSE(g.popup()->visible());
  EXPECT_EQ(g.shop().totalCoins, 5000);
  // Ownership is checked apart from the balance, so an item handed over without payment would fail
  // too.
  EXPECT_FALSE(g.shop().ownedAddOns[PlibShop::GREASE - 1]);
  EXPECT_EQ(g.badge(2), "price");
  EXPECT_TRUE(g.reacting(2));
}

TEST(ShopScreen, ThePopUpOffersEachItemOnItsOwnFrameWithItsPrice) {
  // Enough for the dearest item, and since nothing is bought the balance covers each offer in
  // turn.
  InShop g(30000);
  for (int item = 1; item <= PlibShop::ITEMCOUNT; ++item) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(g.click(tile(item)));
    ASSERT_TRUE(g.popupShown());
    EXPECT_EQ(g.popup()->currentFrame(), item);
    EXPECT_EQ(g.text(SHOP + "popup/price"), std::to_string(PlibShop::shopPrices[size_t(item - 1)]));
    // The offer has to be closed before the next round, because tiles ignore presses while one is
    // open.
    ASSERT_TRUE(g.click(SHOP + "popup/closepop"));
    EXPECT_FALSE(g.popupShown());
  }
  EXPECT_EQ(g.shop().totalCoins, 30000);
}

// While an offer is open the tiles take no press, so "Buy!" always buys the item it shows (a
// press on another tile would otherwise change what it buys).
TEST(ShopScreen, AnOpenOfferKeepsTheTilesFromBeingPressed) {
  // The lambda works on its own parameter, not on the outer `g`, whose constructor is still
  // running at this point.
  InShop g(20000, [](testgame::GameHarness& g) {
    g.shop().ownedAddOns = {false, false, false, false, true};
    g.shop().ownedBlastUpgrades = {false, false, false, false, true};
    g.shop().boughtBlastUpgrades = {false, false, false, false, true};
  });
  ASSERT_TRUE(g.click(tile(6)));
  ASSERT_TRUE(g.popupShown());
  // Mixes owned and unowned items: a press that got through on item 5 would equip that add-on, and
  // one on an unowned, affordable item such as 20 would change the selection.
  for (int item : {5, 10, 15, 20, 1}) ASSERT_TRUE(g.click(tile(item)));
  // buyItem() buys whatever lastItemSelected holds, so this value must survive the presses for the
  // purchase below to be item 6.
  EXPECT_EQ(g.shop().lastItemSelected, 6);
  EXPECT_EQ(g.shop().equippedAddOn, PlibShop::NOTHING);
  EXPECT_EQ(g.popup()->currentFrame(), 6);
  ASSERT_TRUE(g.click(SHOP + "popup/buyitem"));
  EXPECT_EQ(g.shop().totalCoins, 20000 - 220);
  EXPECT_TRUE(g.shop().ownedBlastUpgrades[PlibShop::HEADSTART750 - 1]);
}

TEST(ShopScreen, ABoostBoughtWaitsForOneRunAndIsThenForSaleAgain) {
  InShop g(500);
  ASSERT_TRUE(g.click(tile(6)));  // head start 75 m, 220
  ASSERT_TRUE(g.click(SHOP + "popup/buyitem"));
  EXPECT_EQ(g.badge(6), "equipped");
  g.press(SHOP + "back", "complete");
  g.press("gameEndScreen/playAgain", "theGame");
  // Starting the run uses the boost up: its owned flag is already cleared once the game screen is
  // up.
  EXPECT_FALSE(g.shop().ownedBlastUpgrades[PlibShop::HEADSTART750 - 1]);
  // The game screen is already showing, so finishRun ends this run instead of starting another. It
  // banks no coins, which leaves 500 - 220 = 280, still enough for a second purchase at 220.
  g.finishRun(10, 0);
  g.press("gameEndScreen/toShopButton", "shop");
  EXPECT_EQ(g.badge(6), "price");
  EXPECT_TRUE(g.reacting(6));  // 280 left
  ASSERT_TRUE(g.click(tile(6)));
  EXPECT_TRUE(g.popupShown());
}

TEST(ShopScreen, PressingAnOwnedAddOnMovesTheWornBadgeToIt) {
  InShop g(0, [](testgame::GameHarness& g) {
    // Entries 0 and 2 are items 1 and 3. The equipped value counts from 1 instead, so JAW is entry
    // 0 and FIN entry 2.
    g.shop().ownedAddOns = {true, false, true, false, false};
    g.shop().equippedAddOn = PlibShop::JAW;
  });
  EXPECT_EQ(g.badge(1), "equipped");
  EXPECT_EQ(g.badge(3), "owned");
  EXPECT_TRUE(g.reacting(1));
  EXPECT_TRUE(g.reacting(3));  // owned things stay pressable with no coins at all
  ASSERT_TRUE(g.click(tile(3)));
  EXPECT_EQ(g.shop().equippedAddOn, PlibShop::FIN);
  EXPECT_EQ(g.badge(3), "equipped");
  EXPECT_EQ(g.badge(1), "owned");
  EXPECT_FALSE(g.popupShown());
  // Pressing the worn one takes it off: no add-on worn.
  ASSERT_TRUE(g.click(tile(3)));
  EXPECT_EQ(g.shop().equippedAddOn, PlibShop::NOTHING);
  EXPECT_EQ(g.badge(3), "owned");
  EXPECT_EQ(g.badge(1), "owned");
}

TEST(ShopScreen, SkinsAndUpgradesMoveTheirBadgesWithinTheirOwnRow) {
  InShop g(0, [](testgame::GameHarness& g) {
    // This array has six entries for five tiles, because the standard fish comes first. Item n is
    // therefore at index n - 10, and item 13 is at index 3.
    g.shop().ownedPlib = {true, true, false, true, false, false};  // skins 2 and 4: items 11 and 13
    g.shop().equippedPlib = PlibShop::RAMBOPLIB;
    // No extra entry in this row: item 16 is at index 0, which puts items 18 and 19 at 2 and 3.
    g.shop().ownedAwesomeUpgrades = {false, false, true, true, false};  // items 18 and 19
    g.shop().equippedAwesome = PlibShop::SHALLOW;
    g.shop().ownedAddOns = {true, false, false, false, false};
    g.shop().equippedAddOn = PlibShop::JAW;
  });
  ASSERT_TRUE(g.click(tile(13)));
  ASSERT_TRUE(g.click(tile(19)));
  EXPECT_EQ(g.badge(13), "equipped");
  EXPECT_EQ(g.badge(11), "owned");
  EXPECT_EQ(g.badge(19), "equipped");
  EXPECT_EQ(g.badge(18), "owned");
  EXPECT_EQ(g.badge(1), "equipped");  // another row is left alone
  // The worn skin pressed again puts the standard fish back, which has no tile.
  ASSERT_TRUE(g.click(tile(13)));
  EXPECT_EQ(g.shop().equippedPlib, PlibShop::STANDARDPLIB);
  for (int item = 11; item <= 15; ++item) EXPECT_NE(g.badge(item), "equipped") << item;
}

TEST(ShopScreen, PressingAWaitingBoostChangesNothing) {
  InShop g(100, [](testgame::GameHarness& g) {
    g.shop().ownedBlastUpgrades = {false, false, true, false, false};  // item 8 waits for the next run
    // Owned means waiting for the next run, while bought is a separate record that counts towards
    // the buy-everything mission.
    g.shop().boughtBlastUpgrades = {false, false, true, false, false};
  });
  EXPECT_EQ(g.badge(8), "equipped");
  EXPECT_TRUE(g.reacting(8));
  // Comparing the whole save object catches a change in any saved field, not just in the boost
  // that was pressed.
  const auto before = g.shop().getShopSaveObject();
  std::vector<std::string> badges;
  for (int item = 1; item <= PlibShop::ITEMCOUNT; ++item) badges.push_back(g.badge(item));
  ASSERT_TRUE(g.click(tile(8)));
  // Gives a delayed reaction time to show before the state is compared.
  g.ticks(2);
  EXPECT_EQ(g.shop().getShopSaveObject(), before);
  EXPECT_FALSE(g.popupShown());
  for (int item = 1; item <= PlibShop::ITEMCOUNT; ++item) EXPECT_EQ(g.badge(item), badges[size_t(item - 1)]) << item;
  EXPECT_EQ(g.text(SHOP + "cashContainer/coins"), "100");
}

TEST(ShopScreen, ComingBackFromTheShopSavesThePurchases) {
  InShop g(1000);
  ASSERT_TRUE(g.click(tile(8)));  // wings, 390
  ASSERT_TRUE(g.click(SHOP + "popup/buyitem"));
  ASSERT_EQ(g.shop().totalCoins, 610);
  // Not in the store yet: a purchase is saved by the results screen.
  EXPECT_EQ(g.storeFile()["gameData"]["savedStats"][1]["coinsToSpend"], 1000);
  g.press(SHOP + "back", "complete");
  // The file is read afresh, since the save happens on the way into the results screen.
  auto shopRecord = g.storeFile()["gameData"]["savedStats"][1];
  EXPECT_EQ(shopRecord, g.shop().getShopSaveObject());
  EXPECT_EQ(shopRecord["coinsToSpend"], 610);
  EXPECT_EQ(shopRecord["ownedBlastUpgrades"][PlibShop::WINGS - 1], true);
  EXPECT_EQ(shopRecord["boughtBlastUpgrades"][PlibShop::WINGS - 1], true);
}

TEST(ShopScreen, TheBackKeySavesAsWell) {
  InShop g(700);
  ASSERT_TRUE(g.click(tile(7)));  // head start 150 m, 600
  ASSERT_TRUE(g.click(SHOP + "popup/buyitem"));
  g.back();
  ASSERT_TRUE(g.tickUntilScreen("complete"));
  // 700 - 600 leaves 100. No settling is needed first: the record is expected in the store as soon
  // as the results screen is up.
  EXPECT_EQ(g.storeFile()["gameData"]["savedStats"][1]["coinsToSpend"], 100);
}

TEST(ShopScreen, ThePurchaseThatCompletesTheSetShowsAsTheLatestMission) {
  InShop g(15000, [](testgame::GameHarness& g) {
    g.shop().ownedAddOns.fill(true);
    // Only the bought flags are filled for the boosts, not the owned ones: a boost already used up
    // still counts towards the set. Item 20 is then the single thing missing.
    g.shop().boughtBlastUpgrades.fill(true);
    g.shop().ownedPlib.fill(true);
    g.shop().ownedAwesomeUpgrades = {true, true, true, true, false};
  });
  ASSERT_TRUE(g.click(tile(20)));
  ASSERT_TRUE(g.click(SHOP + "popup/buyitem"));
  // Awarded by the purchase itself, before the shop is left.
  EXPECT_TRUE(g.stats().missionsAccomplished[PlibStats::BUYEVERYTHING - 1]);
  g.press(SHOP + "back", "complete");
  // Frame 1 means no mission yet, so mission n is shown on frame n + 1.
  EXPECT_EQ(g.get("gameEndScreen/lastMission")->currentFrame(), PlibStats::BUYEVERYTHING + 1);
  EXPECT_EQ(g.text("gameEndScreen/missionsButton/missions"), "1/49 Complete");
}

TEST(ShopScreen, BalanceDisplayFollowsTheBalanceEveryTick) {
  InShop g(1234);
  EXPECT_EQ(g.text(SHOP + "cashContainer/coins"), "1234");
  // Written straight into the shop's state, with no purchase to refresh the screen, so only the
  // per-tick update can bring the new figure up.
  g.shop().totalCoins = 99;
  g.ticks(1);
  EXPECT_EQ(g.text(SHOP + "cashContainer/coins"), "99");
}

TEST(ShopScreen, TheSunlightOverTheTilesTakesNoPress) {
  InShop g(0);
  auto overlay = g.get(SHOP + "lightOverlay");
  ASSERT_TRUE(overlay);
  // Wherever the pointer is, it never lands on the overlay or anything in it.
  for (int y = 0; y < 410; y += 5)
    for (int x = 0; x < 620; x += 5) {
      // May be null where nothing takes the pointer, which also satisfies the check.
      rt::DisplayObject* t = g.stage().hitTarget(x, y);
      ASSERT_FALSE(t && overlay->contains(t)) << x << "," << y;
    }
  // And a press on a tile beneath it still reaches the tile.
  g.shop().ownedAddOns[0] = true;
  // Ownership was set directly, so the tile must be rebuilt by a new visit before it reacts with a
  // balance of zero.
  g.press(SHOP + "back", "complete");
  g.press("gameEndScreen/toShopButton", "shop");
  ASSERT_TRUE(g.click(tile(1)));
  EXPECT_EQ(g.shop().equippedAddOn, PlibShop::JAW);
}

// With nothing affordable every tile is faded, yet each stands on an opaque backing, so the shop
// reads as locked rather than see-through.
TEST(ShopScreen, FadedTilesStandOnAnOpaqueBacking) {
  InShop g(0);
  auto shop = g.get("shopscreencontainer");
  ASSERT_TRUE(shop);
  // Starts fully transparent and receives only the shop clip, so a gap or a see-through backing
  // keeps an alpha below 0xFF instead of being hidden by whatever lies behind the shop.
  rt::BitmapData drawn(620, 410, true, 0x00000000u);
  drawn.draw(*shop);
  for (int item = 1; item <= PlibShop::ITEMCOUNT; ++item) {
    SCOPED_TRACE(item);
    // Without this an unlocked, fully opaque tile would pass the alpha check and prove nothing
    // about faded ones.
    ASSERT_TRUE(g.faded(item));
    auto b = g.button(item);
    for (double dx : {-38.0, 0.0, 38.0})
      for (double dy : {-26.0, 0.0, 26.0})
        EXPECT_EQ(drawn.getPixel32(int(b->x() + dx), int(b->y() + dy)) >> 24, 0xFFu) << dx << "," << dy;
  }
}

// Each tile names its item, and its name, picture and badge stand apart inside the tile.
TEST(ShopScreen, EachTileNamesItsItemAndKeepsNameIconAndBadgeApart) {
  InShop g(0);
  std::set<std::string> names;
  for (int item = 1; item <= PlibShop::ITEMCOUNT; ++item) {
    SCOPED_TRACE(item);
    auto b = g.button(item);
    ASSERT_TRUE(b);
    auto label = b->child<rt::MovieClip>("itemName");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->currentFrame(), item);
    std::shared_ptr<rt::TextField> text;
    // The text field is found by type, not by name; should a frame hold several, the last one is
    // used.
    for (const auto& c : label->children())
      if (auto t = std::dynamic_pointer_cast<rt::TextField>(c)) text = t;
    ASSERT_TRUE(text);
    names.insert(text->text());
    // All boxes are measured in the tile's own coordinates, so they can be compared directly.
    const rt::Rect tileBox = b->getBounds(b.get());
    // Half of the unused box width is added because the text is taken as centred: a 50 wide text
    // in an 80 wide box starts 15 in from the box's left edge.
    const double nameLeft = label->x() + text->x() + text->boxX() + (text->boxWidth() - text->textWidth()) / 2;
    const double nameBottom = label->y() + text->y() + text->boxY() + text->textHeight();
    EXPECT_GE(nameLeft, tileBox.left() + 3);
    EXPECT_LE(nameLeft + text->textWidth(), tileBox.right() - 3);
    const rt::Rect icon = b->getChildByName("icon")->getBounds(b.get());
    // On a fresh save the price badge is the one showing, so it stands for the badge area.
    const rt::Rect badge = b->getChildByName("priceContainer")->getBounds(b.get());
    EXPECT_GE(icon.top(), nameBottom) << "the picture runs into the name";
    EXPECT_GE(icon.top(), tileBox.top() + 8) << "the picture touches the tile's top";
    EXPECT_LE(icon.bottom(), badge.top() + 1) << "the picture runs into the price";
    EXPECT_GE(icon.left(), tileBox.left() + 3);
    EXPECT_LE(icon.right(), tileBox.right() - 3);
  }
  // The set drops duplicates, so reaching the full count means that no two tiles share a name.
  EXPECT_EQ(names.size(), size_t(PlibShop::ITEMCOUNT));
}

// The offer covers the tiles: the one pressed does not stay lit under it.
TEST(ShopScreen, TheTilePressedForAnOfferDoesNotStayLit) {
  InShop g(5000);
  // One item each from the boosts, the add-ons and the last row, all within the balance so that
  // each opens an offer.
  for (int item : {8, 1, 16}) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(g.click(tile(item)));
    ASSERT_TRUE(g.popupShown());
    // Checks the whole shop, so a neighbour lit by the pointer would be noticed as well as the
    // pressed tile.
    for (int other = 1; other <= PlibShop::ITEMCOUNT; ++other)
      if (auto b = g.button(other)) {
        EXPECT_EQ(b->currentFrameLabel(), "out") << other;
      }
    ASSERT_TRUE(g.click(SHOP + "popup/closepop"));
  }
}

TEST(ShopScreen, LeavingTheShopLetsGoOfItsScreen) {
  InShop g(0);
  // A weak pointer watches the clip without keeping it alive; a shared pointer held here would
  // make the expiry check below fail.
  std::weak_ptr<rt::MovieClip> screen = g.shop().shopClip;
  ASSERT_FALSE(screen.expired());
  g.press(SHOP + "back", "complete");
  EXPECT_FALSE(g.shop().shopClip);
  // Goes further than the line above: the shop dropping its pointer is not enough, nothing else
  // may still own the clip.
  EXPECT_TRUE(screen.expired());
  // The rules still run without a screen.
  g.shop().totalCoins = 500;
  g.shop().lastItemSelected = 6;
  // Called directly in place of the "Buy!" button; it works from lastItemSelected and the balance,
  // here item 6 at 220 out of 500.
  g.shop().buyItem();
  EXPECT_TRUE(g.shop().ownedBlastUpgrades[0]);
}

TEST(ShopItemButton, TakesItsItemNumberFromItsName) {
  // The first character is skipped whatever it is, as "x7" shows. The rest must be digits
  // throughout and give 1 to 20; otherwise the result is 0, which is no item.
  const std::pair<const char*, int> cases[] = {
      {"_1", 1}, {"_12", 12}, {"_20", 20}, {"_0", 0}, {"_21", 0}, {"_", 0}, {"", 0}, {"_3x", 0}, {"_-4", 0}, {"x7", 7},
  };
  for (auto [name, n] : cases) EXPECT_EQ(ShopItemButton::itemNumber(name), n) << name;
}

}  // namespace
