/*
 * Fetches web addresses in the background with libcurl. curlFetch wraps a request in a heap
 * Transfer and submits it to a process-wide Engine, which starts its one worker thread on the
 * first request. The worker takes queued requests, drives them together through a curl multi
 * handle and passes each finished result to the request's done callback. Callers and the worker
 * share the incoming_ queue and the stop flag under mu_, while the easy handles and the list of
 * active transfers belong to the worker alone. At process exit the engine stops the worker, and
 * requests still unfinished get no callback.
 */
#include "hosts/common/CurlFetch.h"

#include <curl/curl.h>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace host {

namespace {

// Must keep its address while curl works on it, because begin hands curl pointers to the struct
// and to errbuf. The queues hold it by unique_ptr, so moving it between them leaves the object
// itself in place.
struct Transfer {
  std::string url;
  rt::FetchOptions opt;
  std::function<void(rt::WebResponse)> done;
  rt::WebResponse res;
  CURL* easy = nullptr;
  bool overCap = false;
  char errbuf[CURL_ERROR_SIZE] = {};
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = size * n;
  // With a cap of 1000 and 900 bytes held, a 200-byte chunk would make 1100 and stops the
  // transfer. Curl then reports only a write error, so overCap tells complete the real cause.
  if (t->res.body.size() + len > t->opt.maxBytes) {
    t->overCap = true;
    return 0;  // aborts the transfer
  }
  t->res.body.insert(t->res.body.end(), data, data + len);
  return len;
}

// One worker thread drives every transfer through a curl multi handle.
class Engine {
 public:
  static Engine& get() {
    static Engine e;
    return e;
  }

  void submit(std::unique_ptr<Transfer> t) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      incoming_.push_back(std::move(t));
      if (!worker_.joinable()) start();
    }
    // The wakeup cuts short the worker's poll, so a new request need not wait out its 200 ms.
    if (multi_) curl_multi_wakeup(multi_);
  }

  ~Engine() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    if (worker_.joinable()) {
      curl_multi_wakeup(multi_);
      // The join comes before the cleanup below, since the worker uses multi_ until run returns.
      worker_.join();
    }
    if (multi_) curl_multi_cleanup(multi_);
    if (globalInit_) curl_global_cleanup();
  }

 private:
  Engine() = default;

  // Called with mu_ held.
  void start() {
    if (!globalInit_) {
      curl_global_init(CURL_GLOBAL_DEFAULT);
      globalInit_ = true;
    }
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { run(); });
  }

  void run() {
    std::deque<std::unique_ptr<Transfer>> active;
    for (;;) {
      std::deque<std::unique_ptr<Transfer>> adding;
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (stop_) break;
        // Swapping the whole queue out keeps the lock short, so submit is not held up by network
        // work.
        adding.swap(incoming_);
      }
      for (auto& t : adding) {
        if (!begin(*t)) {
          finish(std::move(t));
          continue;
        }
        active.push_back(std::move(t));
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (auto it = active.begin(); it != active.end(); ++it) {
          if ((*it)->easy != msg->easy_handle) continue;
          // The result goes in by value because complete removes the handle, after which curl's
          // msg must not be read.
          complete(**it, msg->data.result);
          finish(std::move(*it));
          active.erase(it);
          break;
        }
      }
      curl_multi_poll(multi_, nullptr, 0, 200, nullptr);
    }
    // Leaving with transfers under way: drop them quietly, nobody will deliver them.
    for (auto& t : active) {
      curl_multi_remove_handle(multi_, t->easy);
      curl_easy_cleanup(t->easy);
    }
  }

  bool begin(Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) {
      t.res.error = "cannot start a transfer";
      return false;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.opt.timeoutMs);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Drubble");
    // Refuse at once when the announced size is already too big.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.opt.maxBytes));
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      curl_easy_cleanup(e);
      t.easy = nullptr;
      t.res.error = "cannot start a transfer";
      return false;
    }
    return true;
  }

  void complete(Transfer& t, CURLcode rc) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.res.status = status;
    // Checked first, as a transfer aborted by onBody would otherwise reach the general error
    // branch and get curl's own wording.
    if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
      t.res.ok = false;
      t.res.error = "the answer is larger than " + std::to_string(t.opt.maxBytes) + " bytes";
      t.res.body.clear();
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
      t.res.ok = false;
      t.res.error = "no complete answer within " + std::to_string(t.opt.timeoutMs) + " ms";
      t.res.body.clear();
    } else if (rc != CURLE_OK) {
      t.res.ok = false;
      t.res.error = t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(rc));
      t.res.body.clear();
    } else if (status < 200 || status > 299) {
      // Unlike the failures above, an answer such as a 404 keeps its body beside the error.
      t.res.ok = false;
      t.res.error = "HTTP status " + std::to_string(status);
    } else {
      t.res.ok = true;
    }
    curl_multi_remove_handle(multi_, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }

  // On the worker thread: the runtime's queue takes the answer to the main thread.
  void finish(std::unique_ptr<Transfer> t) {
    if (t->done) t->done(std::move(t->res));
  }

  std::mutex mu_;
  std::deque<std::unique_ptr<Transfer>> incoming_;
  bool stop_ = false;
  bool globalInit_ = false;
  CURLM* multi_ = nullptr;
  std::thread worker_;
};

}  // namespace

void curlFetch(const std::string& url, const rt::FetchOptions& options, std::function<void(rt::WebResponse)> done) {
  auto t = std::make_unique<Transfer>();
  t->url = url;
  t->opt = options;
  t->done = std::move(done);
  Engine::get().submit(std::move(t));
}

}  // namespace host
