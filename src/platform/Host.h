#pragma once
// The host contract: what a place the game runs in (desktop window, headless, browser page) must
// supply to the runtime, and the one way the runtime reaches it.
//
// Every host supplies:
//   - time: a monotonic clock in milliseconds (nowMs); the host sets rt::Clock from it once a tick;
//     and the calendar's clock (utcNowMs, milliseconds since 1970-01-01 UTC), which names the day;
//   - fetching a URL: an asynchronous GET with the given time-out and byte cap (fetch). The runtime
//     has already refused every scheme but http and https. The host reports the answer exactly once,
//     from any thread, through the `done` callback; the runtime queues it and delivers it between
//     ticks (WebRequest::deliverCompleted);
//   - opening a link with the system (openLink), never through a shell;
//   - files: reading a whole file, writing one atomically (a crash or a power cut leaves the old
//     bytes or the new ones, never a torn file; two processes writing at once never share a
//     temporary file), moving one aside under a name that is not taken while keeping only the
//     newest few moved copies, and holding a folder for the life of the process so that a second
//     copy of the game finds it taken. Paths are the runtime's own strings (LocalStore builds them
//     from its folder); a host without a file system keeps them as keys of its own storage;
//   - assets: the art's files (library, pages, sounds, tunes) opened as streams (openAsset), read
//     a piece at a time so a page is decoded row by row and a tune as it plays, and the names in
//     an art folder (listAssets). The runtime opens no file itself; every reader keeps its own
//     byte limits over the stream;
//   - presenting the view bitmap after a tick (present) and the pointer's look (setHandCursor);
//   - leaving when the game asks to (quit; optional);
//   - audio: the host pulls 44.1 kHz interleaved stereo float from rt::Mixer::instance().mix() on
//     its own schedule (an audio callback, a page's audio node, or not at all).
// Hosts play the game through rt::Player (src/platform/Player.h): the frame and the per-tick sequence
// (App::runTick, src/hosts/common) are written once. Adding a host: docs/adding-a-host.md.
//
// Limitations by host:
//   - desktop (src/hosts/sdl): everything above; fetch and files come from src/hosts/common
//     (libcurl on a worker thread, POSIX files with fsync and rename).
//   - headless (src/hosts/headless): a simulated clock (1000/30 ms a tick); no window, so present
//     does nothing and screenshots are written by App; links are recorded, never opened; no audio
//     device (the mixer's log remembers what played).
//   - web (src/hosts/web): the browser's clock, fetch (the server must allow the page's origin) and
//     storage (one key per path; a write replaces the whole value at once); links open in a new
//     window for http, https and mailto only; no threads, so fetch answers arrive on the main thread;
//     folders are not locked (two tabs of the game share the storage).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class BitmapData;

// An asset opened for reading, closed when destroyed.
class AssetStream {
 public:
  virtual ~AssetStream() = default;
  // Up to n bytes into buf: how many were read, 0 at the end, -1 when reading failed.
  virtual long read(void* buf, size_t n) = 0;
  // Its size in bytes when it was opened.
  virtual uint64_t size() const = 0;
};

struct WebResponse {
  bool ok = false;    // transfer finished with a 2xx status within the limits
  long status = 0;    // HTTP status, 0 when none
  std::string error;  // why it failed
  std::vector<uint8_t> body;
};

struct FetchOptions {
  long timeoutMs = 10000;
  size_t maxBytes = 1 << 20;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual double nowMs() = 0;
  // The wall clock, for what goes by the calendar (the sea of the day): the system's by default.
  virtual double utcNowMs();

  virtual void fetch(const std::string& url, const FetchOptions& options,
                     std::function<void(WebResponse)> done) = 0;

  // False when the system could not open it.
  virtual bool openLink(const std::string& url) = 0;

  // TooLarge: the file holds more than `maxBytes`; it is not read (*error says how large it is).
  enum class ReadResult { Ok, Missing, Failed, TooLarge };
  // No file the game reads is near this large; every reader names a cap of its own.
  static constexpr size_t NOCAP = size_t(1) << 30;
  // On Failed, *error says why (permissions, a folder where a file should be, ...). At most
  // maxBytes + 1 bytes are ever read, whatever the file says its size is.
  virtual ReadResult readFile(const std::string& path, std::string& out, std::string* error,
                              size_t maxBytes = NOCAP) = 0;
  // Writes atomically, creating the folder when needed. False with a reason; the old file is then
  // intact.
  virtual bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error) = 0;
  // Writes a file the user asked for (a screenshot): whole or not at all where it is a regular
  // file or new, in place where it is something else (a device, a pipe), and never removing what
  // the path named. False with a reason.
  virtual bool writeOutputFile(const std::string& path, const std::string& bytes, std::string* error) {
    return writeFileAtomically(path, bytes, error);
  }
  // Moves `path` to `path + suffix + n`, n one more than the highest such copy there is (1 for the
  // first), never overwriting a file; then removes the oldest copies (lowest n) beyond the `keep`
  // newest. The new path, or empty when nothing was moved.
  virtual std::string moveAside(const std::string& path, const std::string& suffix, int keep) = 0;

  // Holds `folder` (created when needed) for as long as this host lives. Taken: another process
  // holds it. Failed: it could not be held (a read-only place, ...), *error says why. A host left
  // with temporary files of its own atomic writes in the folder (a crash mid-write) removes them
  // once it holds the folder.
  enum class LockResult { Held, Taken, Failed };
  virtual LockResult lockFolder(const std::string& folder, std::string* error) = 0;

  // Why an asset did not open: nothing there, a folder, something else that is not a regular file
  // (a pipe, a device), or a regular file that cannot be read (permissions, ...).
  enum class AssetFault { None, Missing, Folder, NotAFile, Unreadable };
  // A regular file of the art opened for reading, or null with *error saying why ("No such file
  // or directory", "not a regular file", ...). Never blocks on a pipe put in a file's place.
  virtual std::unique_ptr<AssetStream> openAsset(const std::string& path, std::string* error,
                                                 AssetFault* fault = nullptr) = 0;
  // The names of the entries of an art folder (files and folders alike; the readers refuse what
  // is not a file), in no order. Missing when there is no folder at the path; Failed with a
  // reason when it cannot be listed.
  virtual ReadResult listAssets(const std::string& folder, std::vector<std::string>& names, std::string* error) = 0;

  virtual void present(const BitmapData& view) = 0;
  virtual void setHandCursor(bool hand) = 0;
  // The game asks to leave, as a phone's Back key leaves the app on the menu. The desktop ends
  // its loop after the current frame; headless runs on (its runs end at their tick count, so a
  // session's trace is the same either way); a page cannot close itself and stays.
  virtual void quit() {}
};

// The rest of an opened asset appended to `out`, in a few large reads (a byte at a time is slow in
// a browser). Failed when a read fails; TooLarge (nothing kept) when it holds more than maxBytes,
// found from its size before anything is read and again by reading no more than maxBytes + 1.
Host::ReadResult readAllOf(AssetStream& in, std::vector<uint8_t>& out, size_t maxBytes = Host::NOCAP);
Host::ReadResult readAllOf(AssetStream& in, std::string& out, size_t maxBytes = Host::NOCAP);

// The host in force. Until a host is set, a stand-in serves that has none of these: every file
// operation and request fails with "no host", no link opens, nothing is presented.
Host& host();
// Null puts the plain one back.
void setHost(Host* h);

}  // namespace rt
