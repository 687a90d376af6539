// The desktop's picture worker: one thread, started with the first picture, that decodes them in
// turn. Results wait in a queue for the game thread.
#include "platform/bitmap/PictureDecodeAsync.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace rt {

namespace {

struct Job {
  std::vector<uint8_t> bytes;
  PictureLimits limits;
  PictureReady ready;
  std::shared_ptr<BitmapData> picture;
  std::string error;
};

class Worker {
 public:
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void add(Job job) {
    std::lock_guard<std::mutex> lock(mu_);
    todo_.push_back(std::move(job));
    ++busy_;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_all();
  }
  // Called every tick: with nothing finished, it allocates nothing.
  void deliver() {
    std::vector<Job> done;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (done_.empty()) return;
      done.swap(done_);
    }
    // A callback may start another decode; that one waits for the next delivery.
    for (Job& j : done)
      if (j.ready) j.ready(std::move(j.picture), j.error);
  }
  bool wait(long timeoutMs) {
    std::unique_lock<std::mutex> lock(mu_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return busy_ == 0; });
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !todo_.empty(); });
      if (stop_) return;
      Job job = std::move(todo_.front());
      todo_.pop_front();
      lock.unlock();
      try {
        job.picture = BitmapData::decodeImage(job.bytes, job.limits, &job.error);
      } catch (const std::exception&) {
        job.picture = nullptr;
        job.error = "out of memory";
      }
      job.bytes = {};
      lock.lock();
      done_.push_back(std::move(job));
      --busy_;
      idle_.notify_all();
    }
  }
  std::mutex mu_;
  std::condition_variable wake_, idle_;
  std::deque<Job> todo_;
  std::vector<Job> done_;
  int busy_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

Worker& worker() {
  static Worker w;
  return w;
}

}  // namespace

void decodePictureAsync(std::vector<uint8_t> bytes, const PictureLimits& limits, PictureReady ready) {
  worker().add(Job{std::move(bytes), limits, std::move(ready), nullptr, {}});
}

void deliverDecodedPictures() { worker().deliver(); }

bool waitPicturesDecoded(long timeoutMs) { return worker().wait(timeoutMs); }

}  // namespace rt
