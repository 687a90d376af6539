#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Host.h"
#include "platform/bitmap/RgbaFrame.h"

namespace host {

class App;
// The page's app while the page runs one, else null (for the page's own queries of the game).
App* pageApp();

// The browser page's host. The page's own script (web/page.js, `drubblePage`) does the browser's
// side: the canvas, storage, fetch, new windows, the cursor; this class is the C++ side of each.
//   - clock: performance.now(), or the simulated clock of the page's test mode;
//   - fetch: the browser's fetch with an abort on time-out and on the byte cap, http and https
//     only; the server must allow the page's origin; the browser follows redirects itself;
//   - files: one localStorage key per path ("drubble:" + path), the bytes kept one per character,
//     so a setItem replaces the whole value at once: old record or new, never torn. Without
//     storage (blocked, private, full) reads find nothing, writes fail with the browser's reason
//     and the page says that progress is not kept. The test mode keeps its files in memory;
//   - the record: one tab keeps it (the page's Web Lock); lockFolder answers Taken in the others;
//   - links: a new window, for http, https and mailto only;
//   - present: the view's pixels into the canvas (drawn at the view's density, scaled by the page),
//     only the parts the stage's render wrote since the last frame converted and handed over.
class WebHost : public rt::Host {
 public:
  enum class Files { BrowserStorage, InMemory };
  // The page ships the pages of densities 1 and 2 only.
  static constexpr int MAX_DENSITY = 2;
  // simulatedClock: time is rt::Clock, moved by exactly one tick per tick (the headless rule).
  WebHost(Files files, bool simulatedClock);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  double nowMs() override;
  // The page's clock (Date.now()): the player's device names the day.
  double utcNowMs() override;
  void fetch(const std::string& url, const rt::FetchOptions& options,
             std::function<void(rt::WebResponse)> done) override;
  bool openLink(const std::string& url) override;
  ReadResult readFile(const std::string& path, std::string& out, std::string* error, size_t maxBytes) override;
  bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) override;
  std::string moveAside(const std::string& path, const std::string& suffix, int keep) override;
  LockResult lockFolder(const std::string& folder, std::string* error) override;
  std::unique_ptr<rt::AssetStream> openAsset(const std::string& path, std::string* error, AssetFault* fault) override;
  ReadResult listAssets(const std::string& folder, std::vector<std::string>& names, std::string* error) override;
  void present(const rt::BitmapData& view) override;
  void setHandCursor(bool hand) override;
  // Frames not shown: they drew from pages still on their way.
  int framesHeldForArt() const { return framesHeldForArt_; }

  // The page's answer to fetch number `id`.
  void fetchDone(int id, rt::WebResponse response);

  // Whether a link may leave the page: http, https and mailto, nothing else.
  static bool linkAllowed(const std::string& url);
  // The storage key of a path.
  static std::string storageKey(const std::string& path) { return "drubble:" + path; }

 private:
  rt::Host* previous_;
  Files files_;
  bool simulated_;
  double t0_;
  int nextFetch_ = 1;
  std::unordered_map<int, std::function<void(rt::WebResponse)>> fetches_;
  rt::RgbaFrame frame_;      // the view as the canvas wants it
  uint64_t presented_ = 0;  // the view's version when it was last handed over
  int cursor_ = -1;
  int framesHeldForArt_ = 0;
};

}  // namespace host
