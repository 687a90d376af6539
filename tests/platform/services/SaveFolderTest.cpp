// The save folder's file code (src/hosts/common/PosixFiles) and the store's use of it: own
// temporary files, the folder lock, the damaged copies kept, the last good copy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hosts/common/DesktopHost.h"
#include "hosts/common/OwnFiles.h"
#include "hosts/common/PosixFiles.h"
#include "platform/services/LocalStore.h"
#include "support/FreshGame.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;
namespace files = host::posixfiles;

namespace {

// Sorted because directory iteration has no fixed order. The tests compare the whole list, so an
// unexpected extra file fails them just as a missing one does.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> n;
  for (auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

TEST(SaveFolder, OnlyTheFiveNewestDamagedCopiesAreKept) {
  testpaths::TempDir tmp;
  const fs::path rec = tmp.path() / "game.json";
  for (int i = 1; i <= 8; ++i) {
    testpaths::writeFile(rec, "damage " + std::to_string(i));
    // The record is moved, not copied, so each round has to write it anew. The numbers keep rising
    // while the oldest copies go: after eight rounds 4 to 8 are left.
    EXPECT_EQ(files::moveAside(rec.string(), ".damaged-", 5), rec.string() + ".damaged-" + std::to_string(i));
  }
  EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"game.json.damaged-4", "game.json.damaged-5",
                                                            "game.json.damaged-6", "game.json.damaged-7",
                                                            "game.json.damaged-8"}));
  EXPECT_EQ(testpaths::readFile(tmp.path() / "game.json.damaged-8"), "damage 8");
  // A gap left by a copy the player removed is never refilled: the newest always has the highest number.
  fs::remove(tmp.path() / "game.json.damaged-8");
  testpaths::writeFile(rec, "damage 9");
  // The highest number left is 7, so the next copy takes 7 + 1 = 8, the number just freed at the
  // top.
  EXPECT_EQ(files::moveAside(rec.string(), ".damaged-", 5), rec.string() + ".damaged-8");
  EXPECT_EQ(files::moveAside(rec.string(), ".damaged-", 5), "") << "nothing left to move";
}

TEST(SaveFolder, ASecondHoldOfTheFolderIsRefusedUntilTheFirstGoes) {
  testpaths::TempDir tmp;
  const std::string dir = (tmp.path() / "save").string();
  int first = -1, second = -1;
  std::string why;
  // The folder is not there yet, so taking the hold also makes it. The descriptor handed back is
  // what unlockFolder needs to end the hold.
  ASSERT_EQ(files::lockFolder(dir, &first, &why), rt::Host::LockResult::Held) << why;
  // The same process, another open of the lock file: refused as another process is.
  EXPECT_EQ(files::lockFolder(dir + "/", &second, &why), rt::Host::LockResult::Taken);
  EXPECT_NE(why.find("another copy"), std::string::npos) << why;
  files::unlockFolder(first);
  EXPECT_EQ(files::lockFolder(dir, &second, &why), rt::Host::LockResult::Held) << why;
  files::unlockFolder(second);
  // Unlocking ends the hold but leaves the lock file, so the file's presence alone does not mean
  // that the folder is in use.
  EXPECT_EQ(namesIn(dir), std::vector<std::string>{host::ownfiles::lockName()});
}

TEST(SaveFolder, TheLockFileIsTheOwnersAloneAndHeldByAWriteLock) {
  testpaths::TempDir tmp;
  const fs::path lock = tmp.path() / host::ownfiles::lockName();
  // Left wide open by something else: the owner's hold closes it again.
  testpaths::writeFile(lock, "");
  // Set with chmod after the file is made, because the umask could narrow a mode given at creation
  // and the file would then not start out wide open.
  ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
  int fd = -1;
  ASSERT_EQ(files::lockFolder(tmp.path().string(), &fd, nullptr), rt::Host::LockResult::Held);
  struct stat st {};
  ASSERT_EQ(::stat(lock.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Another process asking for the same write lock is refused while it is held...
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child opens the file itself to get an open file description of its own. This kind of
    // lock belongs to the description, so a request through the inherited fd would be granted and
    // prove nothing.
    int other = ::open(lock.c_str(), O_RDWR);
    // The zeroed fields matter: start 0 with length 0 covers the whole file, and F_OFD_SETLK
    // requires l_pid to be 0.
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    // Exit code 0 means the lock was refused. A failed open gives 1, so it cannot pass for a
    // refusal.
    _exit(other >= 0 && ::fcntl(other, F_OFD_SETLK, &lk) != 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the folder's lock was not held";
  // ...and a flock on it (what another program might take) does not keep the game out.
  files::unlockFolder(fd);
  int other = ::open(lock.c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_EQ(files::lockFolder(tmp.path().string(), &fd, nullptr), rt::Host::LockResult::Held);
  files::unlockFolder(fd);
  ::close(other);
}

TEST(SaveFolder, HoldingTheFolderClearsOnlyTheGamesOwnTemporaryFiles) {
  testpaths::TempDir tmp;
  const std::string record = rt::LocalStore::fileName("drubbleSO_11");
  const std::string lastGood = rt::LocalStore::lastGoodName("drubbleSO_11");
  testpaths::writeFile(tmp.path() / ("." + record + ".tmp-AbC123"), "half a rec");
  testpaths::writeFile(tmp.path() / ("." + lastGood + ".tmp-x9Y8z7"), "half a copy");
  testpaths::writeFile(tmp.path() / record, "{}");
  // Other programs' temporary files, whatever they look like.
  const std::vector<std::string> foreign = {".X.tmp-abcdef", "notes.tmp-AbC123", "." + record + ".tmp-AbC12",
                                            "." + record + ".tmp-AbC1234", ".game.json.tmp-AbC123"};
  // The names miss the pattern of a dot, an own record's name, ".tmp-" and six characters: two
  // have no record name, two have five and seven characters at the end, and game.json is not among
  // the records cleared here.
  for (const std::string& name : foreign) testpaths::writeFile(tmp.path() / name, "not ours");
  int fd = -1;
  ASSERT_EQ(files::lockFolder(tmp.path().string(), &fd, nullptr), rt::Host::LockResult::Held);
  // The clearing is part of taking the hold and is finished when lockFolder returns, so the hold
  // can go before the folder is listed.
  files::unlockFolder(fd);
  std::vector<std::string> expect = foreign;
  expect.push_back(record);
  expect.push_back(host::ownfiles::lockName());
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(namesIn(tmp.path()), expect);
}

TEST(SaveFolder, AFileLargerThanItsCapIsNotRead) {
  testpaths::TempDir tmp;
  const fs::path p = tmp.path() / "big";
  {
    std::ofstream(p) << "x";
  }
  // Sparse: three gigabytes said, nothing on the disk.
  fs::resize_file(p, 3ull << 30);
  std::string out, why;
  // The cap is 4 << 20 = 4194304 bytes and the size 3 << 30 = 3221225472. The message has to give
  // the file's real size, and out must stay empty.
  EXPECT_EQ(files::read(p.string(), out, &why, 4u << 20), rt::Host::ReadResult::TooLarge);
  EXPECT_TRUE(out.empty());
  EXPECT_NE(why.find("3221225472 bytes"), std::string::npos) << why;
  testpaths::writeFile(p, std::string(100, 'x'));
  // The cap is inclusive: 100 bytes pass with a cap of 100 and are refused with 99.
  EXPECT_EQ(files::read(p.string(), out, &why, 100), rt::Host::ReadResult::Ok);
  EXPECT_EQ(out.size(), 100u);
  EXPECT_EQ(files::read(p.string(), out, &why, 99), rt::Host::ReadResult::TooLarge);
}

TEST(SaveFolder, ProcessesWritingAtOnceNeverShareATemporaryFile) {
  testpaths::TempDir tmp;
  const std::string target = (tmp.path() / "game.json").string();
  constexpr int kWriters = 4, kWrites = 60;
  std::vector<pid_t> kids;
  for (int w = 0; w < kWriters; ++w) {
    // Each child starts with a copy of the parent's memory, so temporary names made only from a
    // counter or a seed held there would be the same in all four writers.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kWrites; ++i)
        if (!files::writeAtomically(target, "writer " + std::to_string(w) + " write " + std::to_string(i), nullptr))
          ++failures;
      // The child must end here, or it would go on to fork children of its own and run the
      // parent's checks. The exit code carries its result, since a test failure recorded in the
      // child would not reach the parent.
      _exit(failures == 0 ? 0 : 1);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(k, &status, 0), k);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  // Which writer finishes last is not fixed, so only the start of the text is compared; rfind from
  // position 0 tests for a prefix.
  EXPECT_EQ(testpaths::readFile(target).rfind("writer ", 0), 0u);
  EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"game.json"}) << "no temporary file is left";
}

// However the target is written (in folders still to be made, with doubled slashes, a bare name in
// the working folder), the bytes land whole at it and no temporary file is left beside it.
TEST(SaveFolder, AWriteLandsWholeAtItsTargetHoweverThePathIsWritten) {
  testpaths::TempDir tmp;
  const fs::path base = tmp.path();
  const fs::path before = fs::current_path();
  // The working folder belongs to the whole process. It is changed for the relative targets and
  // put back at the end, and the loop uses EXPECT, not ASSERT, so that a failed check does not
  // return before that.
  fs::current_path(base);
  struct Case {
    std::string target;
    fs::path lands, folder;
  };
  const std::string root = base.string();
  for (const Case& c : {Case{root + "/a/b/game.json", base / "a/b/game.json", base / "a/b"},
                        Case{root + "//c//game.json", base / "c/game.json", base / "c"},
                        Case{"bare.json", base / "bare.json", base},
                        Case{"./d/game.json", base / "d/game.json", base / "d"}}) {
    const std::string bytes(100001, 'x');  // odd, so the halves differ
    std::string why;
    EXPECT_TRUE(files::writeAtomically(c.target, bytes, &why)) << c.target << ": " << why;
    EXPECT_EQ(testpaths::readFile(c.lands), bytes) << c.target;
    for (const std::string& name : namesIn(c.folder)) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << c.target;
  }
  fs::current_path(before);
}

TEST(SaveFolder, KilledAtEachStepOfAWriteTheOldRecordOrTheNewOneIsThere) {
  for (const char* step : {"create", "write", "flush", "rename"}) {
    testpaths::TempDir tmp;
    const std::string target = (tmp.path() / rt::LocalStore::fileName("drubbleSO_11")).string();
    ASSERT_TRUE(files::writeAtomically(target, "old record", nullptr));
    // Read before the fork because the child carries on the parent's count: after 7 earlier writes
    // in this process the child's write is number 8, and the variable reads "create:8".
    const long long writesBefore = files::writesSoFar();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Counted from the process's first write: the one before the fork counts too.
      setenv("DRUBBLE_KILL_DURING_SAVE", (std::string(step) + ":" + std::to_string(writesBefore + 1)).c_str(), 1);
      files::writeAtomically(target, "new record", nullptr);
      // Reached only if the kill did not strike; a normal exit then fails the SIGKILL check in the
      // parent.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << step;
    const std::string now = testpaths::readFile(target);
    // The new bytes appear under the target's name only through the rename. The kill named
    // "rename" comes after it, while the other three strike earlier and leave the old record
    // whole.
    EXPECT_EQ(now, std::string(step) == "rename" ? "new record" : "old record") << step;
    int fd = -1;
    // A killed process cannot tidy up, so its temporary file may still be there. The next hold
    // clears it, which is why the list below has just the record and the lock file.
    ASSERT_EQ(files::lockFolder(tmp.path().string(), &fd, nullptr), rt::Host::LockResult::Held);
    files::unlockFolder(fd);
    EXPECT_EQ(namesIn(tmp.path()),
              (std::vector<std::string>{host::ownfiles::lockName(), rt::LocalStore::fileName("drubbleSO_11")}))
        << step;
  }
}

TEST(SaveFolder, ANamedPipeInPlaceOfTheRecordIsUnreadableNotAHang) {
  testpaths::TempDir tmp;
  const fs::path p = tmp.path() / "game.json";
  ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
  std::string out, why;
  // A plain blocking open of a pipe for reading waits until some process opens it for writing, and
  // none does here, so such a read would never return.
  EXPECT_EQ(files::read(p.string(), out, &why), rt::Host::ReadResult::Failed);
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
}

// Points the store at a folder inside tmp that is not made yet. The store's directory is static
// and outlives the fixture, so TearDown changes it while tmp still exists, and the base class is
// set up first and torn down last.
class StoreOverAFolder : public testgame::FreshGame {
 protected:
  testpaths::TempDir tmp;
  host::DesktopHost host;
  fs::path dir() const { return tmp.path() / "save"; }
  void SetUp() override {
    FreshGame::SetUp();
    rt::LocalStore::setDirectory(dir().string());
  }
  void TearDown() override {
    rt::LocalStore::setDirectory("");
    FreshGame::TearDown();
  }
};

TEST_F(StoreOverAFolder, EverySaveLeavesALastGoodCopyToFallBackTo) {
  rt::LocalStore s("game");
  s.set("coins", 12);
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(testpaths::readFile(dir() / "game.last-good.json"), testpaths::readFile(dir() / "game.json"));
  testpaths::writeFile(dir() / "game.json", "{\"coins\": 1");  // torn
  // A second store reads the files afresh, while s still has the good values in memory. Opening
  // only reports the damage; the copy is taken when useLastGood is called, and then brings back
  // the 12.
  rt::LocalStore back("game");
  ASSERT_EQ(back.openState(), rt::LocalStore::OpenState::Damaged);
  ASSERT_TRUE(back.useLastGood());
  EXPECT_TRUE(back.fromLastGood());
  EXPECT_EQ(back.get("coins"), 12);
  testpaths::writeFile(dir() / "game.last-good.json", "{\"coins\": 1");
  // Both files are torn by now, so there is nothing to fall back to and the store must stay empty
  // rather than hold half a record.
  rt::LocalStore worse("game");
  EXPECT_FALSE(worse.useLastGood()) << "a damaged last good copy is no copy";
  EXPECT_TRUE(worse.data().empty());
}

TEST_F(StoreOverAFolder, ASecondCopyOnTheFolderSavesNothing) {
  int other = -1;
  // Stands for another running copy. A hold taken through a separate open of the lock file is
  // refused even within one process, so no second process is needed.
  ASSERT_EQ(files::lockFolder(dir().string(), &other, nullptr), rt::Host::LockResult::Held);
  EXPECT_NE(rt::LocalStore::claimDirectory().find("another copy"), std::string::npos);
  rt::LocalStore s("game");
  s.set("coins", 5);
  std::string why;
  // Without the hold, flush fails with the fixed saving-off text and must not create the record's
  // file, which belongs to whoever holds the folder.
  EXPECT_FALSE(s.flush(&why));
  EXPECT_EQ(why, rt::LocalStore::savingOff());
  EXPECT_FALSE(fs::exists(dir() / "game.json"));
  files::unlockFolder(other);
}

TEST_F(StoreOverAFolder, ARecordThatCannotBeReadIsNeitherMovedNorReplaced) {
  // A directory under the record's name cannot be read as a file by any user, whereas a file with
  // its read permission removed would still open for root.
  fs::create_directories(dir() / "game.json");  // not a file the store can read
  rt::LocalStore s("game");
  ASSERT_EQ(s.openState(), rt::LocalStore::OpenState::Unreadable);
  // Unreadable is kept apart from Damaged because the contents may be sound. No copy is set aside,
  // which the empty name reports, and the later flush refuses to replace what is there.
  EXPECT_EQ(s.keepAside(), "");
  s.set("coins", 5);
  std::string why;
  EXPECT_FALSE(s.flush(&why));
  EXPECT_NE(why.find("could not be read"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_directory(dir() / "game.json"));
  EXPECT_FALSE(fs::exists(dir() / "game.json.damaged-1"));
}

}  // namespace
