// The runtime reaches files, fetches and links only through the host in force.
#include <gtest/gtest.h>

#include <thread>

#include "platform/Host.h"
#include "platform/services/Links.h"
#include "platform/services/LocalStore.h"
#include "platform/services/WebRequest.h"
#include "support/FreshGame.h"
#include "support/MemoryHost.h"

namespace {

// The in-memory host, answering fetches from a thread of its own.
class MemoryHost : public testhost::MemoryHost {
 public:
  // Destroying a thread that can still be joined ends the program, so each one is waited for here,
  // before the vector goes away.
  ~MemoryHost() override {
    for (auto& t : threads) t.join();
  }
  std::vector<std::thread> threads;

  // The URL is recorded on the calling thread and only the answer comes from the new one, so tests
  // can read the list of fetches without a lock.
  void fetch(const std::string& url, const rt::FetchOptions&, std::function<void(rt::WebResponse)> done) override {
    fetched.push_back(url);
    threads.emplace_back([done = std::move(done)] {
      rt::WebResponse r;
      r.ok = true;
      r.status = 200;
      r.body = {'h', 'i'};
      done(std::move(r));
    });
  }
};

class HostContract : public testgame::FreshGame {
 protected:
  void SetUp() override {
    FreshGame::SetUp();
    // The directory becomes the first part of the file's key in the host, as in "saves/game.json".
    // It is shared state, so TearDown resets it before the base class does its own cleanup.
    rt::LocalStore::setDirectory("saves");
  }
  void TearDown() override {
    rt::LocalStore::setDirectory("");
    FreshGame::TearDown();
  }
};

// Declaring h is enough to bring it into force. A second store with the same name reads back what
// the first flushed, which shows that the value went through the host's files and not through
// memory shared by the stores.
TEST_F(HostContract, AStoreReadsAndWritesThroughTheHost) {
  MemoryHost h;
  {
    rt::LocalStore s("game");
    EXPECT_EQ(s.openState(), rt::LocalStore::OpenState::Missing);
    s.set("coins", 12);
    ASSERT_TRUE(s.flush());
  }
  ASSERT_EQ(h.files.count("saves/game.json"), 1u);
  rt::LocalStore back("game");
  EXPECT_EQ(back.openState(), rt::LocalStore::OpenState::Ok);
  EXPECT_EQ(back.get("coins"), 12);

  h.failWrites = true;
  back.set("coins", 13);
  std::string why;
  EXPECT_FALSE(back.flush(&why));
  EXPECT_EQ(why, "storage full");
  // The record still holds 12 because the flush of 13 failed.
  EXPECT_NE(h.files["saves/game.json"].find("12"), std::string::npos) << "a failed write leaves the old record";
}

TEST_F(HostContract, ADamagedRecordIsMovedAsideByTheHostBeforeANewOneIsWritten) {
  MemoryHost h;
  h.files["saves/game.json"] = "{not json";
  rt::LocalStore s("game");
  EXPECT_EQ(s.openState(), rt::LocalStore::OpenState::Damaged);
  s.set("coins", 1);
  ASSERT_TRUE(s.flush());
  // The unreadable text is kept word for word under a numbered name, so writing the new record
  // does not destroy it.
  EXPECT_EQ(h.files["saves/game.json.damaged-1"], "{not json");
  EXPECT_NE(h.files["saves/game.json"].find("coins"), std::string::npos);
}

// The worker thread may finish at any time, but its answer is only queued. The callback runs
// inside deliverCompleted, on the thread that calls it, so the plain counter and string need no
// lock.
TEST_F(HostContract, AnswersFromAnotherThreadWaitForTheMainThreadsDelivery) {
  MemoryHost h;
  int calls = 0;
  std::string body;
  rt::WebRequest::get("https://ads.example/list.json", {}, [&](const rt::WebResponse& r) {
    ++calls;
    body.assign(r.body.begin(), r.body.end());
  });
  ASSERT_TRUE(rt::WebRequest::waitIdle(5000));
  EXPECT_EQ(calls, 0) << "nothing runs before the host delivers between ticks";
  rt::WebRequest::deliverCompleted();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(body, "hi");
  EXPECT_EQ(h.fetched, std::vector<std::string>{"https://ads.example/list.json"});
}

TEST_F(HostContract, OnlyHttpAndHttpsReachTheHost) {
  MemoryHost h;
  int failed = 0;
  // "HTTPX" shows that the scheme is matched whole and not by its first letters. Each refusal
  // still reaches the callback, with ok false, so a caller is not left waiting.
  for (const char* url : {"file:///etc/passwd", "ftp://example/x", "javascript:alert(1)", "", "HTTPX://a"})
    rt::WebRequest::get(url, {}, [&](const rt::WebResponse& r) { failed += !r.ok; });
  rt::WebRequest::deliverCompleted();
  EXPECT_EQ(failed, 5);
  EXPECT_TRUE(h.fetched.empty());
}

TEST_F(HostContract, LinksOpenThroughTheHostAndAreRecorded) {
  MemoryHost h;
  EXPECT_TRUE(rt::Links::open("https://example.test/page"));
  EXPECT_FALSE(rt::Links::open(""));
  EXPECT_EQ(h.links, std::vector<std::string>{"https://example.test/page"});
  // The refused empty link is recorded as well: two attempts here, but only one link handed to the
  // host.
  EXPECT_EQ(rt::Links::opened().size(), 2u);
}

}  // namespace
