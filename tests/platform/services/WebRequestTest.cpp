/*
 * Runs web requests against a small local HTTP server and checks what their callbacks receive. A
 * test issues a request, blocks in waitIdle until nothing is in flight, and then calls
 * deliverCompleted, inside which the callbacks run; settle() does these last two steps in that
 * order. The callbacks append to one shared vector, which the checks read. The last test does
 * without the fixture and works in a child process, because it has to end that process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TinyHttpServer.h"
#include "platform/services/WebRequest.h"

namespace {

using Clock = std::chrono::steady_clock;

// The path alone picks the reply. "/hop/3" leads through /hop/2 and /hop/1 to /hop/0, so its
// number is the count of redirects before "landed"; "/delayed/250" holds its answer back for 250
// ms.
TinyHttpServer::Reply route(const std::string& path) {
  if (path == "/good") return TinyHttpServer::ok("hello drubble");
  if (path == "/missing") return {"HTTP/1.0 404 Not Found\r\nContent-Length: 4", "nope"};
  if (path == "/slow") return TinyHttpServer::ok("late", 3000);
  if (path == "/big") return TinyHttpServer::ok(std::string(5000, 'x'));
  if (path == "/bigstream") return {"HTTP/1.0 200 OK", std::string(5000, 'y')};  // no length announced
  if (path == "/tofile") return {"HTTP/1.0 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0", ""};
  if (path.rfind("/hop/", 0) == 0) {
    int n = std::atoi(path.c_str() + 5);
    if (n == 0) return TinyHttpServer::ok("landed");
    return {"HTTP/1.0 302 Found\r\nLocation: /hop/" + std::to_string(n - 1) + "\r\nContent-Length: 0", ""};
  }
  if (path.rfind("/delayed/", 0) == 0) return TinyHttpServer::ok(path, std::atoi(path.c_str() + 9));
  return {"HTTP/1.0 500 Oops\r\nContent-Length: 0", ""};
}

struct Got {
  std::string tag;
  rt::WebResponse res;
};

class WebRequestTest : public ::testing::Test {
 protected:
  TinyHttpServer server{route};
  // Callbacks hold their own reference to this vector and never the fixture, so one that runs late
  // still has somewhere to write.
  std::shared_ptr<std::vector<Got>> got = std::make_shared<std::vector<Got>>();

  void get(const std::string& path, const std::string& tag, rt::WebRequest::Options opt = {}) {
    auto sink = got;
    rt::WebRequest::get(server.url(path), opt, [sink, tag](const rt::WebResponse& r) { sink->push_back({tag, r}); });
  }
  // Waits for the transfers, then delivers them as the host does between ticks.
  void settle() {
    ASSERT_TRUE(rt::WebRequest::waitIdle(8000)) << "requests still in flight";
    rt::WebRequest::deliverCompleted();
  }
  void TearDown() override {
    // WaitIdleGivesUpAfterItsTimeOut ends with a request in flight. Draining it here, while the
    // server member still exists, keeps its completion out of the next test.
    rt::WebRequest::waitIdle(8000);
    rt::WebRequest::deliverCompleted();
  }
  // With nothing delivered this returns an empty Got, so the caller's checks fail instead of
  // reading the front of an empty vector. It is static because a reference to it is returned.
  const Got& only() {
    EXPECT_EQ(got->size(), 1u);
    static Got none;
    return got->empty() ? none : got->front();
  }
};

TEST_F(WebRequestTest, AGoodAnswerIsDeliveredOnlyByDeliverCompleted) {
  get("/good", "g");
  ASSERT_TRUE(rt::WebRequest::waitIdle(8000));
  EXPECT_EQ(rt::WebRequest::inFlight(), 0u);
  EXPECT_TRUE(got->empty()) << "a completion ran outside deliverCompleted";
  rt::WebRequest::deliverCompleted();
  const Got& g = only();
  EXPECT_TRUE(g.res.ok) << g.res.error;
  EXPECT_EQ(g.res.status, 200);
  EXPECT_EQ(std::string(g.res.body.begin(), g.res.body.end()), "hello drubble");
  rt::WebRequest::deliverCompleted();
  EXPECT_EQ(got->size(), 1u) << "delivered twice";
}

TEST_F(WebRequestTest, FailuresCarryAReason) {
  struct Case {
    const char* path;
    long timeoutMs;
    size_t maxBytes;
    long status;       // expected status, -1: any
    const char* says;  // a fragment of the reason
  };
  // Both size cases send 5000 bytes against a limit of 1000. "/bigstream" announces no length, so
  // there the limit has to act on the bytes as they come in.
  const Case cases[] = {
      {"/missing", 5000, 1 << 20, 404, "404"},
      {"/slow", 300, 1 << 20, -1, "300 ms"},
      {"/big", 5000, 1000, -1, "1000 bytes"},
      {"/bigstream", 5000, 1000, -1, "1000 bytes"},
      {"/hop/4", 5000, 1 << 20, -1, ""},   // one redirect too many
      {"/tofile", 5000, 1 << 20, -1, ""},  // a redirect off the web
  };
  for (const Case& c : cases) {
    got->clear();
    auto t0 = Clock::now();
    get(c.path, c.path, {c.timeoutMs, c.maxBytes});
    settle();
    const Got& g = only();
    EXPECT_FALSE(g.res.ok) << c.path;
    EXPECT_FALSE(g.res.error.empty()) << c.path;
    EXPECT_NE(g.res.error.find(c.says), std::string::npos) << c.path << ": " << g.res.error;
    if (c.status >= 0) {
      EXPECT_EQ(g.res.status, c.status) << c.path;
    }
    // The bound lies under the 3000 ms that "/slow" waits before answering, so passing means the
    // 300 ms timeout ended that request and not the reply.
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(2500)) << c.path << " was not cut short";
  }
}

TEST_F(WebRequestTest, FollowsUpToThreeRedirects) {
  get("/hop/3", "hop");
  settle();
  const Got& g = only();
  EXPECT_TRUE(g.res.ok) << g.res.error;
  EXPECT_EQ(std::string(g.res.body.begin(), g.res.body.end()), "landed");
}

TEST_F(WebRequestTest, OnlyWebAddressesAreFetched) {
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", ""}) {
    got->clear();
    auto sink = got;
    rt::WebRequest::get(url, {}, [sink](const rt::WebResponse& r) { sink->push_back({"", r}); });
    settle();
    const Got& g = only();
    EXPECT_FALSE(g.res.ok) << url;
    EXPECT_TRUE(g.res.body.empty()) << url;
    EXPECT_FALSE(g.res.error.empty()) << url;
  }
}

// The slowest request is issued first, so delivery in the order of issue would give exactly the
// reverse of what is expected.
TEST_F(WebRequestTest, CompletionsArriveInFinishingOrder) {
  get("/delayed/600", "slow");
  get("/delayed/250", "middle");
  get("/good", "fast");
  settle();
  ASSERT_EQ(got->size(), 3u);
  EXPECT_EQ((*got)[0].tag, "fast");
  EXPECT_EQ((*got)[1].tag, "middle");
  EXPECT_EQ((*got)[2].tag, "slow");
}

// The follow-up is issued from inside deliverCompleted, so the first settle() yields one result
// and the second request needs a settle() of its own.
TEST_F(WebRequestTest, ACallbackMayIssueTheNextRequest) {
  auto sink = got;
  std::string second = server.url("/good");
  rt::WebRequest::get(server.url("/delayed/10"), {}, [sink, second](const rt::WebResponse& r) {
    sink->push_back({"first", r});
    rt::WebRequest::get(second, {}, [sink](const rt::WebResponse& r2) { sink->push_back({"second", r2}); });
  });
  settle();
  EXPECT_EQ(got->size(), 1u);
  settle();
  ASSERT_EQ(got->size(), 2u);
  EXPECT_TRUE((*got)[1].res.ok) << (*got)[1].res.error;
}

TEST_F(WebRequestTest, WaitIdleGivesUpAfterItsTimeOut) {
  get("/slow", "slow", {5000, 1 << 20});
  auto t0 = Clock::now();
  EXPECT_FALSE(rt::WebRequest::waitIdle(100));
  EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
  EXPECT_EQ(rt::WebRequest::inFlight(), 1u);
}

TEST(WebRequestExitTest, TheProcessExitsPromptlyWithARequestInFlight) {
  // This style runs the test binary afresh for the child, which therefore starts without threads
  // inherited from this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto t0 = Clock::now();
  // The pause lets the request get under way before the exit. A callback that ran would abort, and
  // the child would then end by a signal and not with code 0. std::exit does not unwind the stack,
  // so the local server's destructor is not run.
  EXPECT_EXIT(
      {
        TinyHttpServer server(route);
        rt::WebRequest::get(server.url("/slow"), {10000, 1 << 20}, [](const rt::WebResponse&) { std::abort(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(3));
}

}  // namespace
