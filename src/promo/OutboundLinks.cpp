/*
 * Builds the game's outside addresses from the settings and wires up the buttons that open them. A
 * builder returns an empty string when a setting it needs is empty, and that one value works at
 * both ends: showOnlyWithAddress hides the button, and open returns at once. The buttons register
 * the visibility check while being set up and build the address again when pressed. Presses go out
 * through open, which emits the link event and then hands the address to the platform.
 */
#include "promo/OutboundLinks.h"

#include <cctype>
#include <cstdio>

#include "game/Controller.h"
#include "game/Outward.h"
#include "general/GameClasses.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/library/Library.h"
#include "platform/services/Links.h"
#include "platform/services/Settings.h"

namespace game::links {

namespace {

std::string setting(const char* key) { return rt::Settings::get(key); }

// A base address without its trailing slashes, so paths join with exactly one.
std::string base(const char* key) {
  std::string b = setting(key);
  while (!b.empty() && b.back() == '/') b.pop_back();
  return b;
}

std::string portalPage(const GameParts& parts, const std::string& path, const std::string& utmContent) {
  std::string b = base("portalBaseUrl");
  if (b.empty()) return {};
  // path has to start with a slash, since base has cut the trailing ones. Only utmContent is
  // encoded here; the text from getUTMURL goes in as it comes, so it must already be valid query
  // text.
  return b + path + "?utm_source=varizovizari&utm_medium=drubble&utm_content=" + urlEncode(utmContent) + "&" +
         parts.controller->getUTMURL();
}

}  // namespace

std::string urlEncode(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(char(c));
    } else {
      // Room for '%', two hex digits and the closing zero.
      char buf[4];
      // A space becomes %20, and the two UTF-8 bytes of é become %C3%A9. c must be unsigned: a
      // negative char would widen to int and print as FFFFFFC3, cut short by the buffer.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string exitPage() {
  std::string b = base("moreGamesBaseUrl");
  return b.empty() ? std::string() : b + "/a/websites/android/moregames/exit.php";
}

std::string developerPage() {
  std::string b = base("storeWebBaseUrl"), dev = setting("developerName");
  if (b.empty() || dev.empty()) return {};
  return b + "/store/apps/developer?id=" + urlEncode(dev);
}

std::string storeWebListing(const std::string& packageId) {
  std::string b = base("storeWebBaseUrl");
  if (b.empty() || packageId.empty()) return {};
  return b + "/store/apps/details?id=" + urlEncode(packageId);
}

std::string portalAndroidPage(const GameParts& parts, const std::string& utmContent) {
  return portalPage(parts, "/iphone/drubble-free-android.html", utmContent);
}

std::string portalIPhonePage(const GameParts& parts, const std::string& utmContent) {
  return portalPage(parts, "/iphone/drubble-free-iphone.html", utmContent);
}

std::string portalGamesPage(const GameParts& parts) {
  return portalPage(parts, "/action-adventure-games.html", "logo_various");
}

std::string siteHome() {
  std::string site = setting("siteUrl");
  if (site.empty()) return {};
  std::string ref = setting("siteRef");
  if (ref.empty()) return site;
  // An address that already has a query is extended with '&', so it does not get a second question
  // mark.
  return site + (site.find('?') == std::string::npos ? "?" : "&") + "ref=" + urlEncode(ref);
}

std::string storeListing() {
  std::string id = setting("appId");
  // The market scheme is handled by the store app on Android, so no base address is needed, unlike
  // storeWebListing.
  return id.empty() ? std::string() : "market://details?id=" + urlEncode(id);
}

std::string supportEmail() {
  std::string to = setting("supportEmail");
  // An address with characters that could add headers or recipients is not used.
  if (to.empty() || to.find_first_of("?&\r\n,;<> ") != std::string::npos) return {};
  return "mailto:" + to + "?subject=Drubble";
}

void open(GameParts& parts, const std::string& url) {
  if (url.empty()) return;
  // Emitted before the platform is asked, so the event goes out even when the address then fails
  // to open.
  parts.outward->emit("link", url);
  rt::Links::open(url);
}

void showOnlyWithAddress(rt::DisplayObject& button, std::function<std::string(const rt::DisplayObject&)> address) {
  auto* b = &button;
  // b is a raw pointer because the listener sits in the button's own list; a shared pointer there
  // would keep the button alive through itself. address is copied in, so whatever it refers to
  // must outlive the button.
  b->addEventListener(rt::EventType::AddedToStage, [b, address](rt::Event&) { b->setVisible(!address(*b).empty()); });
  // A button already on the stage has had its AddedToStage event, so it is checked at once.
  if (b->stage()) b->setVisible(!address(*b).empty());
}

}  // namespace game::links

namespace {

// Read each time an address is built, so utm_content names the clip the button sits in at that
// moment; it is empty without a parent.
std::string parentName(const rt::DisplayObject& b) { return b.parent() ? b.parent()->name() : std::string(); }

std::string developerPageOf(const rt::DisplayObject&) { return game::links::developerPage(); }
std::string siteHomeOf(const rt::DisplayObject&) { return game::links::siteHome(); }

}  // namespace

void MoreGamesButton::init() {
  SimpleButton::init();
  game::links::showOnlyWithAddress(*this, developerPageOf);
}
void SiteLinkButton::init() {
  ButtonButton::init();
  game::links::showOnlyWithAddress(*this, siteHomeOf);
}
void GooglePlayLinkButton::init() {
  SimpleButton::init();
  // p refers to the GameParts itself, so the lambda needs no pointer to the button, which it is
  // given as an argument.
  game::links::showOnlyWithAddress(
      *this, [&p = parts_](const rt::DisplayObject& b) { return game::links::portalAndroidPage(p, parentName(b)); });
}
void IOSButton::init() {
  SimpleButton::init();
  game::links::showOnlyWithAddress(
      *this, [&p = parts_](const rt::DisplayObject& b) { return game::links::portalIPhonePage(p, parentName(b)); });
}

void MoreGamesButton::buttonAction() { game::links::open(parts_, game::links::developerPage()); }
void SiteLinkButton::buttonAction() { game::links::open(parts_, game::links::siteHome()); }
void GooglePlayLinkButton::buttonAction() {
  game::links::open(parts_, game::links::portalAndroidPage(parts_, parentName(*this)));
}
void IOSButton::buttonAction() { game::links::open(parts_, game::links::portalIPhonePage(parts_, parentName(*this))); }

void PortalLogo::constructed() {
  // As a plain MovieClip, the logo has no buttonAction to override, so it turns on button mode and
  // listens for the click itself.
  setButtonMode(true);
  addEventListener(rt::EventType::Click,
                   [&p = parts_](rt::Event&) { game::links::open(p, game::links::portalGamesPage(p)); });
  game::links::showOnlyWithAddress(*this,
                                   [&p = parts_](const rt::DisplayObject&) { return game::links::portalGamesPage(p); });
}

namespace game::links {

void registerClasses(GameParts& parts) {
  game::registerClass<MoreGamesButton>("MoreGamesButton", parts);
  game::registerClass<SiteLinkButton>("SiteLinkButton", parts);
  game::registerClass<GooglePlayLinkButton>("GooglePlayLinkButton", parts);
  game::registerClass<IOSButton>("IOSButton", parts);
  game::registerClass<PortalLogo>("PortalLogo", parts);
}

}  // namespace game::links
