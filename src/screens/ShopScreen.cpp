#include "screens/ShopScreen.h"

#include "general/GameParts.h"
#include "progress/PlibShop.h"
#include "progress/PlibShopScreen.h"

void ShopScreen::constructed() {
  addFrameScript(1, [this] { PlibShopScreen::init(*parts_.shop, std::static_pointer_cast<rt::MovieClip>(shared_from_this())); });
  // The shop touches its screen only while it is up; a screen left behind is not kept alive.
  addEventListener(rt::EventType::RemovedFromStage, [this](rt::Event& e) {
    if (e.target == this && parts_.shop->shopClip.get() == this) parts_.shop->shopClip.reset();
  });
}

namespace {
void noPointer(rt::DisplayObject& o) {
  o.setMouseEnabled(false);
  if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&o)) {
    c->setMouseChildren(false);
    for (auto& ch : c->children()) noPointer(*ch);
  }
}
}  // namespace

void PassThroughOverlay::constructed() {
  addFrameScript(1, [this] { passThrough(); });
}

void PassThroughOverlay::passThrough() { noPointer(*this); }
