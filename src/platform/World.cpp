#include "platform/World.h"

// The steps that walk a world's lists are defined beside the lists' users (MovieClip.cpp,
// Timer.cpp, WebRequest.cpp), which include this file and not the other way round.

namespace rt {

namespace {

// The world entered last. The one way a call reaches its game's world without every object of
// the runtime taking one more argument; each Enter puts back what it found.
World* entered = nullptr;

}  // namespace

World& World::process() {
  // Objects held by statics that die after this one still hold the world itself.
  static const std::shared_ptr<World> w = make();
  return *w;
}

World& World::current() { return entered ? *entered : process(); }

World::Enter::Enter(World& w) : world_(w.shared_from_this()), previous_(entered) { entered = &w; }

World::Enter::~Enter() { entered = previous_; }

void World::linkClass(const std::string& className, Factory f) { classes_[className] = std::move(f); }

const World::Factory* World::classFactory(const std::string& className) const {
  auto it = classes_.find(className);
  return it != classes_.end() && it->second ? &it->second : nullptr;
}

void World::unlinkClasses() { classes_.clear(); }

}  // namespace rt
