#pragma once
#include <string>

#include "buttons/SimpleButton.h"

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
std::string portalAndroidPage(const std::string& utmContent);
std::string portalIPhonePage(const std::string& utmContent);
std::string portalGamesPage();
std::string siteHome();
std::string storeListing();
std::string supportEmail();

// Open the address when there is one; a failure is ignored.
void open(const std::string& url);
// A button with nowhere to go is not shown, rather than doing nothing when pressed: each time it
// is put on the stage it shows only while address() gives an address.
void showOnlyWithAddress(rt::DisplayObject& button, std::string (*address)(const rt::DisplayObject&));
inline void openStoreListing() { open(storeListing()); }
inline void openSupportEmail() { open(supportEmail()); }

}  // namespace game::links

class MoreGamesButton : public SimpleButton {
 public:
  void init() override;
  void buttonAction() override;
};

class SiteLinkButton : public ButtonButton {
 public:
  void init() override;
  void buttonAction() override;
};

class GooglePlayLinkButton : public SimpleButton {
 public:
  void init() override;
  void buttonAction() override;
};

class IOSButton : public SimpleButton {
 public:
  void init() override;
  void buttonAction() override;
};

// The portal's clickable logo.
class PortalLogo : public rt::MovieClip {
 public:
  void constructed() override;
};

namespace game::links {
void registerClasses();
}
