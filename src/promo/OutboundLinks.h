#pragma once
#include <functional>
#include <string>

#include "buttons/SimpleButton.h"
#include "general/GameParts.h"

// Every address the game opens outside itself, built from the settings. An empty setting gives an
// empty address, and an empty address is never opened.
namespace game::links {

std::string urlEncode(const std::string& s);
// The publisher's more-games page shown when the player leaves from the menu.
std::string exitPage();
// The publisher's developer page on the store's web site.
std::string developerPage();
// A promoted app's listing on the store's web site.
std::string storeWebListing(const std::string& packageId);
// The portal's pages of the game; utmContent names the button's parent clip (or "logo_various").
// They name where the game's own content came from (the game's controller knows).
std::string portalAndroidPage(const GameParts& parts, const std::string& utmContent);
std::string portalIPhonePage(const GameParts& parts, const std::string& utmContent);
std::string portalGamesPage(const GameParts& parts);
std::string siteHome();
std::string storeListing();
std::string supportEmail();

// Open the address when there is one (told to the game's outward events); a failure is ignored.
void open(GameParts& parts, const std::string& url);
// A button with nowhere to go is not shown, rather than doing nothing when pressed: each time it
// is put on the stage it shows only while address() gives an address.
void showOnlyWithAddress(rt::DisplayObject& button, std::function<std::string(const rt::DisplayObject&)> address);
inline void openStoreListing(GameParts& parts) { open(parts, storeListing()); }
inline void openSupportEmail(GameParts& parts) { open(parts, supportEmail()); }

}  // namespace game::links

class MoreGamesButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void init() override;
  void buttonAction() override;
};

class SiteLinkButton : public ButtonButton {
 public:
  using ButtonButton::ButtonButton;
  void init() override;
  void buttonAction() override;
};

class GooglePlayLinkButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void init() override;
  void buttonAction() override;
};

class IOSButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void init() override;
  void buttonAction() override;
};

// The portal's clickable logo.
class PortalLogo : public rt::MovieClip {
 public:
  explicit PortalLogo(GameParts& parts) : parts_(parts) {}
  void constructed() override;

 private:
  GameParts& parts_;
};

namespace game::links {
void registerClasses(GameParts& parts);
}
