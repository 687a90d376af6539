// Drubble in a browser page: the page's script turns its address into command-line arguments
// (web/page.js), then this runs the game from the browser's frame callback.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "hosts/common/App.h"
#include "hosts/common/Options.h"
#include "hosts/web/WebHost.h"
#include "platform/Keys.h"
#include "platform/Player.h"
#include "platform/audio/Mixer.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/library/AtlasPage.h"
#include "platform/library/Library.h"
#include "platform/services/Settings.h"
#include "platform/services/Timer.h"
#include "run/DrubbleMain.h"
#include "recording/RunLink.h"
#include "recording/RunRecording.h"

EM_JS(void, drubble_js_failed, (const char* text), { drubblePage.failed(UTF8ToString(text)); });
EM_JS(void, drubble_js_started, (int testMode), { drubblePage.started(testMode !== 0); });
// After a frame: the tick reached, the ticks it ran and the milliseconds of ticking and of drawing.
EM_JS(void, drubble_js_frame, (double tick, int ticksRun, double tickMs, double presentMs), {
  drubblePage.frame(tick, ticksRun, tickMs, presentMs);
});
// Whether the game holds still this frame (the page is still fetching the pages the menu draws).
EM_JS(int, drubble_js_held, (), { return drubblePage.held() ? 1 : 0; });
EM_JS(void, drubble_js_finished, (double ticks), { drubblePage.finished(ticks); });
// The frame drew from a page whose file has not come yet: it is not shown, and the game waits.
// The test mode's sound: whether the page wants each tick's share of the mix, and that share.
EM_JS(int, drubble_js_tick_audio, (), { return drubblePage.tickAudio() ? 1 : 0; });
EM_JS(void, drubble_js_audio_block, (const float* frames, int count), { drubblePage.audioBlock(frames, count); });
// Calls drubble_test_slice again and again, with the page's other work in between, until false.
EM_JS(void, drubble_js_run_slices, (), { drubblePage.runSlices(); });
EM_JS(char*, drubble_js_page_address, (), {
  var a = location.origin + location.pathname;
  var n = lengthBytesUTF8(a) + 1;
  var p = _malloc(n);
  stringToUTF8(a, p, n);
  return p;
});

namespace {

// Ticks of the test mode run for about this long before the page gets a turn (answers of
// fetches): short, so that a request's answer waits about as long as on the desktop.
constexpr double TEST_SLICE_MS = 8;

struct Page {
  std::unique_ptr<host::WebHost> webHost;
  std::unique_ptr<host::App> app;
  // The page plays one game: its world is in force for every call the page makes.
  std::unique_ptr<rt::World::Enter> inGame;
  // The frame: pacing, ticks, the picture.
  std::unique_ptr<rt::Player> player;
  bool simulated = false;  // the test mode's clock
  long long limit = -1;
  bool stopped = false;
  bool tickAudio = false;  // the test mode hands each tick's mix to the page
  std::vector<float> mix;
};

Page* page = nullptr;

void stop(const std::string& error) {
  page->stopped = true;
  std::cerr << "drubble: " << error << "\n";
  drubble_js_failed(error.c_str());
}

// The test mode's tick, on the headless host's clock.
bool runOneTick() {
  std::string error;
  if (!page->player->step(&error)) {
    stop(error);
    return false;
  }
  return true;
}

// The page reads the line logs as it hears of a frame: they are flushed first.
void frameDone(int ticksRun, double tickMs, double presentMs) {
  page->app->flushLogs();
  drubble_js_frame(double(page->app->tickNumber()), ticksRun, tickMs, presentMs);
}

void finished() {
  page->stopped = true;
  page->app->flushLogs();
  drubble_js_finished(double(page->app->tickNumber()));
}

}  // namespace

host::App* host::pageApp() { return page ? page->app.get() : nullptr; }

namespace {

bool limitReached() { return page->player->limitReached(); }

// Test mode: ticks as fast as the page allows on the headless host's clock, in short slices
// between which the page's own work (fetch answers) runs; drawn once at the end. False when done.
bool testSlice() {
  if (page->stopped) return false;
  const double start = emscripten_get_now();
  int ran = 0;
  while (!limitReached() && emscripten_get_now() - start < TEST_SLICE_MS) {
    if (!runOneTick()) return false;
    ++ran;
  }
  if (limitReached()) {
    page->player->present();
    finished();
    return false;
  }
  frameDone(ran, emscripten_get_now() - start, 0);
  return true;
}

// One browser frame. False ends the frame loop.
EM_BOOL frame(double, void*) {
  if (page->stopped) return EM_FALSE;
  const double now = emscripten_get_now();
  if (drubble_js_held()) {
    page->player->hold(now);
    frameDone(0, 0, 0);
    return EM_TRUE;
  }
  const rt::Player::Frame f = page->player->frame(now);
  if (f.failed) {
    stop(f.error);
    return EM_FALSE;
  }
  frameDone(f.ticks, f.tickMs, f.presentMs);
  if (f.ended) {
    finished();
    return EM_FALSE;
  }
  return EM_TRUE;
}

// The page's packages carry the art's text files (library.json, the sounds) zlib-compressed as
// NAME.z, small on the wire; each is inflated to NAME in the file system before the library loads.
bool inflatePacked(const std::string& dir, std::string* error) {
  DIR* d = opendir(dir.c_str());
  if (!d) return true;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(d);
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (!inflatePacked(path, error)) return false;
      continue;
    }
    if (name.size() < 3 || name.compare(name.size() - 2, 2, ".z") != 0) continue;
    std::string packed(size_t(st.st_size), '\0');
    {
      // In one read: a stream iterator goes a byte at a time.
      std::ifstream in(path, std::ios::binary);
      in.read(packed.data(), std::streamsize(packed.size()));
      if (in.gcount() != std::streamsize(packed.size())) {
        *error = "cannot read " + path;
        return false;
      }
    }
    int len = 0;
    char* plain = stbi_zlib_decode_malloc(packed.data(), int(packed.size()), &len);
    if (!plain) {
      *error = path + " is damaged (not a zlib stream)";
      return false;
    }
    const std::string target = path.substr(0, path.size() - 2);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(plain, len);
    std::free(plain);
    if (!out.flush()) {
      *error = "cannot write " + target;
      return false;
    }
    std::remove(path.c_str());
  }
  return true;
}

// The page's game once it has started, else null.
game::Game* pageGame() { return page && page->app ? page->app->gameIfMade() : nullptr; }

}  // namespace

extern "C" {

// Input from the page's listeners, delivered at once (between ticks, as on the desktop): a link a
// button opens then opens inside the browser's own click. The test mode takes only its script.
EMSCRIPTEN_KEEPALIVE void drubble_input(int kind, int code, double x, double y) {
  if (!page || !page->app || page->simulated || page->stopped) return;
  using Kind = host::InputEvent::Kind;
  if (kind < int(Kind::KeyDown) || kind > int(Kind::Activate)) return;
  page->app->deliverInput({page->app->tickNumber() + 1, Kind(kind), uint32_t(code), x, y});
}

// The game's key code for a browser's KeyboardEvent.code, from the runtime's one key table, or 0.
// F11 stays the browser's (full screen), as it is the desktop window's.
EMSCRIPTEN_KEEPALIVE int drubble_key_code(const char* browserCode) {
  const rt::keys::KeyInfo* k = browserCode ? rt::keys::byBrowserCode(browserCode) : nullptr;
  return k && k->code != rt::KeyCode::F11 ? int(k->code) : 0;
}

// 1 when the page keeps a key's press from the browser: the keys whose own action there
// (going back, moving the focus, scrolling) would fight the game.
EMSCRIPTEN_KEEPALIVE int drubble_key_keeps_from_browser(int code) {
  using K = rt::KeyCode;
  for (uint32_t k : {K::BACKSPACE, K::TAB, K::SPACE, K::PAGE_UP, K::PAGE_DOWN, K::END, K::HOME, K::LEFT, K::UP,
                     K::RIGHT, K::DOWN, K::BACK})
    if (uint32_t(code) == k) return 1;
  return 0;
}

// `frames` stereo frames from the mixer, interleaved; the buffer is reused by the next call.
EMSCRIPTEN_KEEPALIVE float* drubble_mix(int frames) {
  static std::vector<float> buffer;
  if (frames <= 0 || frames > 16384) return nullptr;
  buffer.resize(size_t(frames) * 2);
  rt::Mixer::instance().mix(buffer.data(), frames);
  return buffer.data();
}

EMSCRIPTEN_KEEPALIVE void drubble_fetch_done(int id, int ok, int status, const uint8_t* body, int len,
                                             const char* error) {
  if (!page || !page->webHost) return;
  rt::WebResponse r;
  r.ok = ok != 0;
  r.status = status;
  if (error) r.error = error;
  if (body && len > 0) r.body.assign(body, body + len);
  page->webHost->fetchDone(id, std::move(r));
}

// The page is hidden or going away (a phone ends hidden pages without warning): the record is
// saved if it changed. The test mode's sessions stay what they are.
EMSCRIPTEN_KEEPALIVE void drubble_leaving() {
  if (page && page->app && !page->simulated && !page->stopped) page->app->leaving();
}

// The pages the first frame did not draw are written into /art, and the sounds into /art/sounds:
// the tune the menu asked for meanwhile starts now.
EMSCRIPTEN_KEEPALIVE void drubble_pages_arrived() {
  rt::Library::instance().setPagesToCome(false);
  // A page drawn before its file came (a screen the build's run did not show) read as clear.
  rt::Library::instance().forgetFailedPages();
  std::string why;
  if (!inflatePacked("/art/sounds", &why) || !rt::Mixer::instance().loadDirectory("/art/sounds", &why)) {
    std::cerr << "drubble: sounds unavailable: " << why << "\n";
    return;
  }
  if (game::Game* g = pageGame(); g && g->musicOn() && !g->currentMusic().empty())
    rt::Mixer::instance().play(g->currentMusic(), true);
}

// The pages of another density are in /art (the page's screen changed): the game switches to it
// between ticks, its images made again a slice at a time, as the desktop does when its window
// moves. The test mode keeps the density it was given.
EMSCRIPTEN_KEEPALIVE void drubble_switch_density(int density) {
  if (!page || !page->app || page->simulated || page->stopped) return;
  if (density < 1 || density > host::WebHost::MAX_DENSITY) return;
  page->app->switchDensityTo(density);
}

EMSCRIPTEN_KEEPALIVE int drubble_test_slice() { return page && page->app && testSlice() ? 1 : 0; }

// The settings in force, as a JSON object of strings.
EMSCRIPTEN_KEEPALIVE const char* drubble_settings() {
  static std::string text;
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, value] : rt::Settings::defaults().items()) j[key] = rt::Settings::get(key);
  text = j.dump();
  return text.c_str();
}

// A run link read and made again by the page's own inflate and deflate, with the page's address
// of the settings: the link a desktop made of the same run, or "error: " and why it is refused.
EMSCRIPTEN_KEEPALIVE const char* drubble_run_link(const char* link) {
  static std::string text;
  recording::RunRecording rec;
  std::string why, bytes, made;
  if (recording::readRunLink(link, rec, &why) && recording::writeRunRecording(rec, bytes, &why) &&
      recording::makeRunLink(rt::Settings::get("pageUrl"), bytes, made, &why))
    text = made;
  else
    text = "error: " + why;
  return text.c_str();
}

// What the page's tests look at: the tick, the screen, the panel, the focus highlight's button,
// the sound switches and the day of a daily run.
EMSCRIPTEN_KEEPALIVE const char* drubble_state() {
  static std::string text;
  nlohmann::json j;
  j["tick"] = page && page->app ? page->app->tickNumber() : 0;
  game::Game* g = pageGame();
  j["screen"] = g ? g->screen() : "";
  j["density"] = rt::Stage::density();
  j["paused"] = g && g->paused();
  j["panel"] = g ? g->panelPage() : "";
  // GamePanel::OPEN_REST_FRAME once it has opened.
  j["panelFrame"] = g ? g->panelFrame() : 0;
  auto focused = g ? g->focused() : nullptr;
  j["focus"] = focused ? focused->name() : "";
  j["soundOn"] = g ? g->soundOn() : true;
  j["musicOn"] = g ? g->musicOn() : true;
  // The day of the sea the run swims (or last swam), "" for a normal run.
  const bool running = page && page->app && page->app->hasGame();
  const auto& day = running ? page->app->game().run().dailySea : std::optional<game::daily::Date>();
  j["daily"] = day ? game::daily::isoText(*day) : "";
  j["framesHeldForArt"] = page && page->webHost ? page->webHost->framesHeldForArt() : 0;
  int failed = 0;
  for (const auto& p : rt::Library::instance().pages()) failed += p->decoded() && !p->error().empty();
  j["pagesFailed"] = failed;
  text = j.dump();
  return text.c_str();
}

// The stage bounds, in view units, of the object at a path of instance names from the root
// ("inGamePanel/panelContent/resumeButton"); null when it is not on the stage.
EMSCRIPTEN_KEEPALIVE const char* drubble_bounds(const char* path) {
  static std::string text;
  game::Game* g = pageGame();
  auto at = g ? g->find(path ? path : "") : nullptr;
  if (!at || !at->stage() || !at->visible()) {
    text = "null";
  } else {
    rt::Rect b = at->getBounds(nullptr);
    text = nlohmann::json{{"x", b.x}, {"y", b.y}, {"width", b.width}, {"height", b.height}}.dump();
  }
  return text.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  host::ParseResult parsed = host::parseCommandLine(argc, argv);
  page = new Page;
  if (!parsed.ok) {
    stop(parsed.error);
    return 2;
  }
  const host::Options& o = parsed.options;
  // The compiled art is packed into the page's data at /art.
  setenv("DRUBBLE_ART_DIR", "/art", 0);
  page->simulated = o.headless;
  page->tickAudio = o.headless && drubble_js_tick_audio() != 0;
  page->limit = o.ticks;
  // The test mode never touches the player's record: its files live in memory.
  page->webHost = std::make_unique<host::WebHost>(
      o.headless ? host::WebHost::Files::InMemory : host::WebHost::Files::BrowserStorage, o.headless);
  page->app = std::make_unique<host::App>(o);
  page->inGame = std::make_unique<rt::World::Enter>(page->app->world());
  // A watched replay keeps the headless clock, at the pace of real time. The first picture is
  // the first tick's: the pages it draws from are all the page has yet.
  page->player = std::make_unique<rt::Player>(
      *page->app, rt::Player::Setup{[] { return emscripten_get_now(); }, o.ticks, o.headless, true, o.density,
                                    host::WebHost::MAX_DENSITY});
  // Nothing reads the mixer's log in the page; keep it from growing for hours.
  page->player->beforeTick = [] { rt::Mixer::instance().clearLog(); };
  if (page->tickAudio)
    page->player->afterTick = [] {
      // What the tick started sounds from the start of its share, as the headless --audio-out has it.
      constexpr int FRAMES = rt::SoundBuffer::RATE / 30;
      page->mix.resize(2 * FRAMES);
      rt::Mixer::instance().mix(page->mix.data(), FRAMES);
      drubble_js_audio_block(page->mix.data(), FRAMES);
    };
  if (!o.headless) {
    char* address = drubble_js_page_address();
    page->app->setContentAddress(address);
    std::free(address);
  }
  // Only the pages the first screens draw are in at the start; the page fetches the rest after
  // the first frame and says so (drubble_pages_arrived). The test mode has them all.
  if (!o.headless) rt::Library::instance().setPagesToCome(true);
  std::string error;
  if (!inflatePacked("/art", &error) || !page->app->start(&error)) {
    stop(error);
    return 1;
  }
  drubble_js_started(o.headless ? 1 : 0);
  if (page->simulated && page->limit >= 0) drubble_js_run_slices();
  else emscripten_request_animation_frame_loop(frame, nullptr);
  return 0;
}
