#pragma once
#include <memory>
#include <string>

#include "general/GameParts.h"
#include "platform/library/Library.h"

namespace game {

// Links the art's class name to the code class T, made with the game's parts.
template <class T>
void registerClass(const std::string& className, GameParts& parts) {
  rt::Library::registerClass(className, [&parts] { return std::make_shared<T>(parts); });
}

}  // namespace game
