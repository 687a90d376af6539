#include "hosts/web/WebHost.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "hosts/common/PosixFiles.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/library/AtlasPage.h"
#include "platform/library/Library.h"
#include "platform/services/Timer.h"

// The browser's side of each call lives in web/page.js (`drubblePage`); these are the seams.
// Strings and byte blocks that come back are malloc'd here and freed by the caller.

// 0: found (*out, *outLen), 1: no such key, 2: storage failed (*out: the reason, NUL-ended).
EM_JS(int, drubble_js_store_get, (const char* key, uint8_t** out, int* outLen), {
  return drubblePage.storeGet(UTF8ToString(key), out, outLen);
});
// 0 when stored, else a malloc'd reason.
EM_JS(char*, drubble_js_store_set, (const char* key, const uint8_t* bytes, int len), {
  return drubblePage.storeSet(UTF8ToString(key), bytes, len);
});
// The number n of the key `key + suffix + n` the value went to (past the highest such copy), 0
// when nothing moved; only the `keep` newest copies stay.
EM_JS(int, drubble_js_store_move_aside, (const char* key, const char* suffix, int keep), {
  return drubblePage.storeMoveAside(UTF8ToString(key), UTF8ToString(suffix), keep);
});
EM_JS(void, drubble_js_fetch, (int id, const char* url, double timeoutMs, double maxBytes), {
  drubblePage.fetch(id, UTF8ToString(url), timeoutMs, maxBytes);
});
EM_JS(int, drubble_js_open, (const char* url), { return drubblePage.openLink(UTF8ToString(url)) ? 1 : 0; });
// The view's RGBA pixels, and the rectangles of them that changed (x, y, w, h each; none: the same
// picture as the last).
EM_JS(void, drubble_js_art_missing, (), { drubblePage.artMissing(); });
EM_JS(void, drubble_js_present, (const uint8_t* rgba, int w, int h, int density, const int* rects, int count), {
  drubblePage.present(rgba, w, h, density, rects, count);
});
EM_JS(void, drubble_js_cursor, (int hand), { drubblePage.setCursor(hand !== 0); });
// Null when this page keeps the record, else a malloc'd reason (another tab keeps it).
EM_JS(char*, drubble_js_record_taken, (), {
  var why = drubblePage.recordTaken();
  if (why === null) return 0;
  var n = lengthBytesUTF8(why) + 1;
  var p = _malloc(n);
  stringToUTF8(why, p, n);
  return p;
});
EM_JS(void, drubble_js_notice, (const char* text), { drubblePage.notice(UTF8ToString(text)); });

namespace host {

namespace {

// Takes ownership: the block is freed here, so the caller must not touch it again. Null gives an
// empty string.
std::string takeString(char* s) {
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

}  // namespace

WebHost::WebHost(Files files, bool simulatedClock)
    : previous_(&rt::host()), files_(files), simulated_(simulatedClock), t0_(emscripten_get_now()) {
  rt::setHost(this);
}

// Puts back the host found at construction, so nested hosts must be destroyed in reverse order of
// creation. If that host was this very object, null is set rather than a pointer to a dead one.
WebHost::~WebHost() { rt::setHost(previous_ == this ? nullptr : previous_); }

// The page's calendar (this emscripten has no emscripten_date_now).
EM_JS(double, drubble_js_date_now, (), { return Date.now(); });

double WebHost::utcNowMs() { return drubble_js_date_now(); }

double WebHost::nowMs() { return simulated_ ? rt::Clock::now() : emscripten_get_now() - t0_; }

void WebHost::fetch(const std::string& url, const rt::FetchOptions& options,
                    std::function<void(rt::WebResponse)> done) {
  // The runtime refuses other schemes already; a host never widens that.
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    rt::WebResponse r;
    r.error = "only http and https addresses are fetched";
    done(std::move(r));
    return;
  }
  // The callback is stored before the page is called, so an answer arriving during that call still
  // finds it.
  const int id = nextFetch_++;
  fetches_.emplace(id, std::move(done));
  drubble_js_fetch(id, url.c_str(), double(options.timeoutMs), double(options.maxBytes));
}

void WebHost::fetchDone(int id, rt::WebResponse response) {
  auto it = fetches_.find(id);
  if (it == fetches_.end()) return;  // answered once only
  // Moved out and erased before it runs, because the callback may start another fetch, and
  // inserting into the map can invalidate the iterator.
  auto done = std::move(it->second);
  fetches_.erase(it);
  done(std::move(response));
}

bool WebHost::linkAllowed(const std::string& url) {
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    if (url.size() > std::strlen(scheme) && url.compare(0, std::strlen(scheme), scheme) == 0) return true;
  }
  return false;
}

bool WebHost::openLink(const std::string& url) {
  if (!linkAllowed(url)) return false;
  return drubble_js_open(url.c_str()) != 0;
}

// The art is in the page's own file system (emscripten's), whatever keeps the saves.
std::unique_ptr<rt::AssetStream> WebHost::openAsset(const std::string& path, std::string* error, AssetFault* fault) {
  return posixfiles::openAsset(path, error, fault);
}

rt::Host::ReadResult WebHost::listAssets(const std::string& folder, std::vector<std::string>& names, std::string* error) {
  return posixfiles::listAssets(folder, names, error);
}

rt::Host::ReadResult WebHost::readFile(const std::string& path, std::string& out, std::string* error,
                                       size_t maxBytes) {
  if (files_ == Files::InMemory) return posixfiles::read(path, out, error, maxBytes);
  uint8_t* bytes = nullptr;
  int len = 0;
  switch (drubble_js_store_get(storageKey(path).c_str(), &bytes, &len)) {
    case 0:
      if (size_t(len) > maxBytes) {
        std::free(bytes);
        if (error) *error = path + " is " + std::to_string(len) + " bytes, more than " + std::to_string(maxBytes);
        return ReadResult::TooLarge;
      }
      out.assign(reinterpret_cast<const char*>(bytes), size_t(len));
      std::free(bytes);
      return ReadResult::Ok;
    case 1: return ReadResult::Missing;
    default: {
      std::string why = takeString(reinterpret_cast<char*>(bytes));
      if (error) *error = "the browser's storage cannot be read: " + why;
      return ReadResult::Failed;
    }
  }
}

bool WebHost::writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) {
  if (files_ == Files::InMemory) return posixfiles::writeAtomically(path, bytes, error);
  char* failed = drubble_js_store_set(storageKey(path).c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                      int(bytes.size()));
  if (!failed) return true;
  std::string why = "the browser did not keep the data: " + takeString(failed);
  if (error) *error = why;
  // The player is told even when the caller passed no error string.
  drubble_js_notice(("Progress is not kept: " + why).c_str());
  return false;
}

std::string WebHost::moveAside(const std::string& path, const std::string& suffix, int keep) {
  if (files_ == Files::InMemory) return posixfiles::moveAside(path, suffix, keep);
  int n = drubble_js_store_move_aside(storageKey(path).c_str(), suffix.c_str(), keep);
  return n > 0 ? path + suffix + std::to_string(n) : std::string();
}

rt::Host::LockResult WebHost::lockFolder(const std::string&, std::string* error) {
  // The page holds a Web Lock on the record (web/page.js); a tab without it plays without saving,
  // as a second desktop copy on one folder does. The test mode's files are its own.
  if (files_ == Files::InMemory) return LockResult::Held;
  char* taken = drubble_js_record_taken();
  if (!taken) return LockResult::Held;
  if (error) *error = takeString(taken);
  return LockResult::Taken;
}

namespace {

// Whether a page the view was drawn from could not be decoded while pages are still to come: a
// screen the build's scan did not see (a returning player's menu may be one) drew from a page
// that is only its header yet, and reads as clear there.
bool drewPageToCome() {
  rt::Library& library = rt::Library::instance();
  if (!library.pagesToCome()) return false;
  for (const auto& p : library.pages())
    if (p->decoded() && !p->error().empty()) return true;
  return false;
}

}  // namespace

void WebHost::present(const rt::BitmapData& view) {
  if (drewPageToCome()) {
    // That picture would show holes: the last one stays until the rest of the pages are in.
    ++framesHeldForArt_;
    drubble_js_art_missing();
    return;
  }
  // Only what the render wrote since the last frame is converted and handed over.
  int count = 0;
  const rt::Stage* stage = rt::Stage::current();
  const rt::PixelRect* boxes = stage ? stage->writtenSince(view, presented_, count) : nullptr;
  frame_.update(view, boxes, count);
  presented_ = view.version();
  const std::vector<rt::PixelRect>& dirty = frame_.dirty();
  drubble_js_present(frame_.data(), frame_.width(), frame_.height(), view.density(),
                     reinterpret_cast<const int*>(dirty.data()), int(dirty.size()));
}

void WebHost::setHandCursor(bool hand) {
  // The field starts at -1, equal to neither state, so the first call always reaches the page;
  // repeats after it do not.
  if (int(hand) == cursor_) return;
  cursor_ = int(hand);
  drubble_js_cursor(cursor_);
}

}  // namespace host
