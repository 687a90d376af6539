#include "game/GameBoot.h"

#include <string>

#include "platform/display/TextField.h"
#include "platform/library/Library.h"

namespace game {

void registerClasses() {}

// Until the game's own root clip lands, the root is a small demo: an animated fish, a button that
// counts its clicks, and a text field.
rt::MovieClipPtr createRoot(rt::Stage& stage) {
  auto root = rt::Library::instance().createClip("DemoRoot");
  if (!root) return nullptr;
  stage.addChild(root);
  auto button = root->child<rt::MovieClip>("button");
  auto label = root->child<rt::TextField>("label");
  if (button) {
    button->setButtonMode(true);
    auto target = button->getChildByName("hitbox");
    rt::DisplayObject* hit = target ? target.get() : button.get();
    std::weak_ptr<rt::MovieClip> wb = button;
    std::weak_ptr<rt::TextField> wl = label;
    auto clicks = std::make_shared<int>(0);
    auto look = [wb](const char* frame) {
      return [wb, frame](rt::Event&) {
        if (auto b = wb.lock()) b->gotoAndStop(frame);
      };
    };
    hit->addEventListener(rt::EventType::MouseOver, look("over"));
    hit->addEventListener(rt::EventType::MouseOut, look("out"));
    hit->addEventListener(rt::EventType::MouseDown, look("down"));
    hit->addEventListener(rt::EventType::MouseUp, look("over"));
    hit->addEventListener(rt::EventType::Click, [wl, clicks](rt::Event&) {
      ++*clicks;
      if (auto l = wl.lock())
        l->setText("Clicked " + std::to_string(*clicks) + (*clicks == 1 ? " time" : " times"));
    });
  }
  return root;
}

}  // namespace game
