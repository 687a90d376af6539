#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt {

class Analytics;
class DisplayObject;
class MovieClip;
class Stage;
class Timer;
struct WebRequestQueue;

// What the objects of one game share: the clips that tick, the objects that hear EnterFrame, the
// frame scripts held, the stage, the class links of the art, the clock and its timers, the web
// requests on their way, the links opened, the analytics client and the save folder. Two games in
// one process live in two worlds and never see each other's.
//
// Each display object and local store belongs to the world in force when it was made, for life,
// and each timer to the one it was last started in (a timer of static storage is made before any
// game). The one who drives a game (a host's App, a test) enters the game's world for the span of
// each call into it (World::Enter); a stage enters its own world for its tick and its input, and
// a timeline for the children it makes. Where none is entered the process's own world is in
// force: a process of one game and the runtime's own tests need not name one. What is made in a
// world holds it, so a world lasts as long as anything made in it, whatever order the owners let
// go in.
class World : public std::enable_shared_from_this<World> {
  struct Key {};

 public:
  static std::shared_ptr<World> make() { return std::make_shared<World>(Key{}); }
  explicit World(Key) {}
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world entered last and not yet left, else the process's own.
  static World& current();
  // The world in force where none is entered (the process's own).
  static World& process();

  // Puts a world in force until destroyed; the one before comes back then. Scopes nest.
  class Enter {
   public:
    explicit Enter(World& w);
    ~Enter();
    Enter(const Enter&) = delete;
    Enter& operator=(const Enter&) = delete;

   private:
    std::shared_ptr<World> world_;
    World* previous_;
  };

  // The tick's steps for this world's clips: advance, construct, EnterFrame (unless
  // !enterFrame), frame scripts. Entered for the span.
  void runTickSteps(bool enterFrame);
  // The stage made last in this world and still alive, or null.
  Stage* stage() const { return stage_; }

  // The art's class links: a clip of `className` made in this world is made by the factory (it
  // may capture the game's parts). Linking a name again replaces the factory.
  using Factory = std::function<std::shared_ptr<MovieClip>()>;
  void linkClass(const std::string& className, Factory f);
  template <class T>
  void linkClass(const std::string& className) {
    linkClass(className, [] { return std::make_shared<T>(); });
  }
  // Null when the name is not linked here.
  const Factory* classFactory(const std::string& className) const;
  void unlinkClasses();

  // This world's clock, in milliseconds (rt::Clock reads the current world's).
  double clockMs() const { return clockMs_; }
  void setClockMs(double ms) { clockMs_ = ms; }
  // Fires this world's due timers (see Timer::fireDue). Entered for the span.
  void fireDueTimers();
  size_t pendingTimers() const { return timers_.size(); }
  // Runs the callbacks of this world's finished web requests (see WebRequest::deliverCompleted).
  // Entered for the span.
  void deliverWebRequests();

 private:
  friend class DisplayObject;
  friend class MovieClip;
  friend class Stage;
  friend class Timer;
  friend class Clock;
  friend class WebRequest;
  friend class Links;
  friend class Analytics;
  friend class LocalStore;

  // Clips in creation order; slots of those gone are nulled, squeezed out when no step walks them.
  std::vector<MovieClip*> clips_;
  int clipWalkers_ = 0;
  int scriptsHeld_ = 0;  // MovieClip::ScriptHold and prepareEveryFrame: frame scripts wait
  std::function<void(const std::string&, bool)> soundHandler_;
  // Objects with an EnterFrame listener, in the order they got their first one.
  std::vector<DisplayObject*> enterFrame_;
  bool enterFrameRunning_ = false;
  Stage* stage_ = nullptr;
  std::unordered_map<std::string, Factory> classes_;

  double clockMs_ = 0;
  std::vector<Timer*> timers_;  // running, in no order: fireDue picks by (due, seq)
  uint64_t nextTimerSeq_ = 1;
  Timer* firing_ = nullptr;  // the timer whose handler runs; cleared if it is destroyed meanwhile

  // Shared with the transfers on their way, which may answer after the world is gone.
  std::shared_ptr<WebRequestQueue> requests_;
  WebRequestQueue& requests();

  std::function<bool(const std::string&)> linkOpener_;
  std::vector<std::string> linksOpened_;
  std::shared_ptr<Analytics> analytics_;  // made when first asked for

  std::string storeDir_;
  std::string savingOff_;
};

}  // namespace rt
