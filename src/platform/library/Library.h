#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/library/ClipDef.h"

namespace rt {

class MovieClip;
class DisplayObject;

// Limits of what load() takes: a library beyond them is a damaged one.
constexpr size_t kMaxLibraryBytes = size_t(16) << 20;  // library.json
constexpr uint64_t kMaxPageBytes = uint64_t(64) << 20;  // a page's decoded pixels
constexpr double kMaxArtUnits = 1e5;       // positions, offsets, ink, boxes and advances, in units
constexpr double kMinArtScale = 1e-3, kMaxArtScale = 1e3;  // a placement's scale, or 0
constexpr double kMaxArtRotation = 1e5;    // degrees
constexpr double kMaxFontSize = 1e3;
constexpr int kMaxClipNesting = 32;        // clips inside clips
constexpr double kMaxClipObjects = 250000;  // objects one clip's timeline makes, every frame counted

// What a program needs of the art it is given: a clip, its class, frames, labels and named
// children. The program hands its list to Library::meets; the library knows no program.
struct ArtNeed {
  std::string clip;
  std::string className;  // empty: any
  int frames = 1;         // at least
  std::vector<std::string> labels;
  // A path of instance names ("a/b"): the first placed on the clip's frame with label `on`
  // (empty: on any frame), each further one on any frame of the clip before it. `text`: the last
  // is a text field.
  struct Child {
    std::string path;
    std::string on;
    bool text = false;
  };
  std::vector<Child> children;
};

// The pages and places of one density, read beside the library in force (Library::readDensity)
// and put in its place between ticks (Library::switchDensity).
struct DensityPages {
  int density = 1;
  std::string dir;
  std::vector<std::shared_ptr<AtlasPage>> pages;
  std::deque<DrawingDef> drawings;  // in the library's order; only the places are taken
  std::deque<FontFaceDef> fonts;
};

// The compiled art library: drawings, clips and fonts, loaded once from artc's output, plus the
// class linkage that makes a clip created by name an object of a code class.
class Library {
 public:
  using Factory = std::function<std::shared_ptr<MovieClip>()>;

  static Library& instance();
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library();

  // Loads <dir>/library.json with the pages of one density: 1 for a view of one device pixel a
  // unit, 2 for one twice as sharp. Every page's header is checked here; its pixels are decoded
  // when first drawn (or earlier: decodeInBackground, decodePagesFor). False, with a reason, when
  // anything is missing or malformed, or while objects made from the library live (a load
  // replaces the definitions they point into); the library is then as it was.
  bool load(const std::string& dir, int density = 1, std::string* error = nullptr);
  bool load(const std::string& dir, std::string* error) { return load(dir, 1, error); }
  bool loaded() const { return loaded_; }
  // Whether the loaded art has everything listed. False with one line naming library.json and
  // the first thing missing.
  bool meets(const std::vector<ArtNeed>& needs, std::string* error = nullptr) const;
  // Device pixels per unit of the loaded pages.
  int density() const { return density_; }
  // Forgets every definition. Refused, with a reason, while objects made from them live: they
  // point into the definitions.
  bool clear(std::string* error = nullptr);
  // What a switch to another density decodes before it is made: the drawings and faces (by
  // index) whose pages are decoded now, and those the named clips draw from, drawn-once ones too.
  struct DensityWants {
    std::vector<int> drawings, fonts;
  };
  DensityWants wantsForSwitch(const std::vector<std::string>& clips) const;
  // Reads the pages and places of `density` from <dir>/library.json and decodes the pages of the
  // wanted drawings and faces. Touches nothing of any library, so it may run on any thread. Null,
  // with a reason, when the file is missing or malformed or has no pages at that density.
  static std::unique_ptr<DensityPages> readDensity(const std::string& dir, int density, const DensityWants& wants,
                                                   std::string* error = nullptr);
  // Puts the pages and places read by readDensity in place of those in force, while objects made
  // from the library live: they point into definitions that stay where they are, and draw from
  // the new pages from then on. Refused, with a reason, when `next` is not this art (another
  // directory, other drawings or faces); the library is then as it was. Workers decoding ahead
  // start again on the new pages.
  bool switchDensity(DensityPages&& next, std::string* error = nullptr);
  // For a moment between ticks: the places of `other` (checked as switchDensity checks them) and
  // those in force trade places, so images can be made at the other density while the game still
  // draws at this one; a second exchange puts everything back. False, with a reason, changing
  // nothing, when `other` is not this art.
  bool exchangePlaces(DensityPages& other, std::string* error = nullptr);

  // Display objects made from the library (by it or its timelines) that are still alive.
  long liveObjects() const { return made_.use_count() - 1; }

  // Starts worker threads that decode every page not decoded yet, so that what is drawn later
  // does not wait for it. Drawn-once pages are left to those who draw them. Workers already at
  // it carry on.
  void decodeInBackground();
  // Adds the pages the named clips draw from (drawn-once ones too) to the workers' queue, after
  // those already in it (first: before them), starting workers if none run. Nothing where the
  // build has no threads. firstFrameOnly: only what their first frames show (the first picture of
  // a screen).
  void decodeInBackgroundFor(const std::vector<std::string>& clips, bool firstFrameOnly = false, bool first = false);
  // Whether workers decode this load's pages ahead of use (decodeInBackground was asked for).
  bool decodesAhead() const { return decodesAhead_; }
  // Whether some pages' files are still on their way (a browser page fetches the pages its first
  // screens do not draw after its first frame): the images made once from the art wait for them.
  // Kept across loads; the host clears it when the files are in.
  void setPagesToCome(bool toCome) { pagesToCome_ = toCome; }
  bool pagesToCome() const { return pagesToCome_; }
  // The not yet decoded pages the named clips draw from, their nested clips and text faces too
  // (firstFrameOnly: what their first frames place, and their nested clips' first frames). A name
  // that is no clip's may be a drawing's id: its page.
  std::vector<std::shared_ptr<AtlasPage>> pagesFor(const std::vector<std::string>& clips,
                                                   bool firstFrameOnly = false) const;
  // Decodes the pages that the named clips draw from (their nested clips and text faces too),
  // spread over threads, and returns when all are in.
  void decodePagesFor(const std::vector<std::string>& clips);
  // Decodes every page, spread over threads.
  void decodeAll();
  // Lets go the pixels of the pages that hold only drawings of drawn-once clips, once the game has
  // made its images of them. Anything that draws from them later has them decoded again.
  void releaseDrawnOncePages();
  // Lets go the pixels of the pages that could not be decoded (they read as clear), so that each
  // is decoded anew from its file when next drawn: for files that have been made whole since.
  void forgetFailedPages();
  const std::vector<std::shared_ptr<AtlasPage>>& pages() const { return pages_; }

  // Links a class name used by the art to a factory, in the current world (World::linkClass): the
  // library is the process's, the links are each game's. Lasts until resetClasses or the world's end.
  static void registerClass(const std::string& className, Factory f);
  // Forgets every linkage of the current world (a game's start links its classes again).
  static void resetClasses();
  // Links a class name to the code class T (a MovieClip made with make_shared).
  template <class T>
  static void registerClass(const std::string& className) {
    registerClass(className, [] { return std::make_shared<T>(); });
  }

  // Creates the library clip `name` (its class, as the current world links it, if it has one),
  // frame 1 built and its frame-1 actions run. Null when there is no such clip.
  std::shared_ptr<MovieClip> createClip(const std::string& name) const;
  // Same, for a code class: the clip must be linked to T (or a base of it).
  template <class T>
  std::shared_ptr<T> create(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(createClip(name));
  }
  // Creates any timeline instance of a clip (drawing, clip, text field or rectangle).
  std::shared_ptr<DisplayObject> createInstance(const InstanceDef& def) const;
  // Same; a clip's first-frame scripts wait when runFirstFrameScripts is false (a timeline runs
  // them once it has added the clip to its parent).
  std::shared_ptr<DisplayObject> createInstance(const InstanceDef& def, bool runFirstFrameScripts) const;

  const ClipDef* clip(const std::string& name) const;
  const DrawingDef* drawing(int index) const;
  const DrawingDef* drawing(const std::string& id) const;
  // Nearest rasterised face of a family; null when the family is unknown.
  const FontFaceDef* font(const std::string& family, double size, bool bold) const;

  // Directory the library was loaded from (sounds live in its "sounds" folder).
  const std::string& directory() const { return dir_; }

  // For tests that build clips by hand instead of loading artc's output.
  void addClip(ClipDef def);
  int addDrawing(DrawingDef def);
  void addFont(FontFaceDef def);

 private:
  std::shared_ptr<MovieClip> buildClip(const std::string& name, bool runFirstFrameScripts) const;
  void stopWorkers();

  // Whether objects made from the definitions can still reach them.
  bool refuseWhileObjectsLive(const std::string& what, std::string* error) const;

  // Every object the library makes holds a copy, so its count tells how many are alive.
  std::shared_ptr<const int> made_ = std::make_shared<const int>(0);
  bool loaded_ = false;
  int density_ = 1;
  std::string dir_;
  std::vector<std::shared_ptr<AtlasPage>> pages_;
  // Background decoding: a queue of pages, taken by up to two workers that end when it is empty.
  void enqueue(const std::vector<std::shared_ptr<AtlasPage>>& pages, bool first);
  void work();
  std::vector<std::thread> workers_;
  std::mutex queueMu_;
  std::deque<std::shared_ptr<AtlasPage>> queue_;  // under queueMu_
  int activeWorkers_ = 0;  // under queueMu_
  bool stopWorkers_ = false;  // under queueMu_
  bool decodesAhead_ = false;
  bool pagesToCome_ = false;
  std::unordered_map<std::string, ClipDef> clips_;
  // Deques: objects keep pointers to drawings and faces, so adding one must not move the others.
  std::deque<DrawingDef> drawings_;
  std::unordered_map<std::string, int> drawingIndex_;
  std::deque<FontFaceDef> fonts_;
};

}  // namespace rt
