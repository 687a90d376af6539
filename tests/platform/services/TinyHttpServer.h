/*
 * Answers each request with whatever the handler returns for its path, and notes the path so that
 * a test can check what was asked for. The constructor starts an accepting thread, which hands
 * each connection to a worker of its own. Handlers run on those workers, possibly several at once,
 * so any state they share needs its own protection.
 */
#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the web-request tests. One thread per connection; every
// wait is bounded so the server always shuts down promptly.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TinyHttpServer {
 public:
  struct Reply {
    std::string head;  // status line and headers, without the blank line
    std::string body;
    int delayMs = 0;   // wait before answering
  };
  using Handler = std::function<Reply(const std::string& path)>;

  explicit TinyHttpServer(Handler h) : handler_(std::move(h)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname() below reads back the choice for url().
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  ~TinyHttpServer() {
    stop_ = true;
    // The acceptor goes first because it alone adds workers; once it has ended, the list can be
    // walked without a lock.
    acceptor_.join();
    for (auto& t : workers_) t.join();
    ::close(fd_);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Returns a copy made under the lock, since workers may still be adding paths.
  std::vector<std::string> paths() {
    std::lock_guard<std::mutex> lock(mu_);
    return paths_;
  }

  static Reply ok(std::string body, int delayMs = 0) {
    return {"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()), std::move(body), delayMs};
  }

 private:
  void acceptLoop() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // Wakes every 50 ms even without a connection, so that stop_ is noticed.
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      workers_.emplace_back([this, c] { serve(c); });
    }
  }

  void serve(int c) {
    std::string req;
    char buf[2048];
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads up to the blank line that ends the headers; a request body is not waited for.
    while (req.find("\r\n\r\n") == std::string::npos && !stop_ && std::chrono::steady_clock::now() < until) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, size_t(n));
    }
    std::string path;
    // For "GET /a HTTP/1.0" the spaces are at 3 and 6, so 6 - 3 - 1 = 2 characters are taken from
    // position 4: "/a".
    if (auto sp = req.find(' '); sp != std::string::npos) path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Noted before the handler and the delay, so a request shows up even if the client gives up
      // waiting.
      paths_.push_back(path);
    }
    Reply r = handler_(path);
    // Sleeps in 10 ms slices so that a long delay does not hold up the destructor.
    for (int waited = 0; waited < r.delayMs && !stop_; waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string out = r.head + "\r\nConnection: close\r\n\r\n" + r.body;
    size_t sent = 0;
    while (sent < out.size() && !stop_) {
      // May send only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has gone
      // away into an error return instead of a signal that would end the test program.
      ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += size_t(n);
    }
    ::close(c);
  }

  Handler handler_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  std::mutex mu_;
  std::vector<std::string> paths_;
};
