// The runtime reads its art, sounds and settings only through the host: with every file held by a
// memory host (under a path that is nowhere on disk) the whole library, its pages, the sounds and a
// settings file load, the same as from disk, and each reader keeps its byte cap and its reasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/audio/Mixer.h"
#include "platform/audio/Wav.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/PagePng.h"
#include "platform/library/Library.h"
#include "platform/services/Settings.h"
#include "support/MemoryHost.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

const std::string kArt = "/no-such-disk/art";

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every file of the built art, held in memory under kArt.
void serveArt(testhost::MemoryHost& host) {
  for (auto& e : fs::recursive_directory_iterator(testpaths::artDir()))
    if (e.is_regular_file())
      host.files[kArt + "/" + fs::relative(e.path(), testpaths::artDir()).generic_string()] = bytesOf(e.path());
}

std::vector<uint32_t> pixelsOf(const rt::BitmapData& b) {
  return {b.pixels(), b.pixels() + size_t(b.pixelWidth()) * size_t(b.pixelHeight())};
}

}  // namespace

TEST(AssetReader, TheLibraryAndItsPagesLoadFromTheHostAloneAndMatchTheDisk) {
  std::string why;
  rt::Library fromDisk;
  ASSERT_TRUE(fromDisk.load(testpaths::artDir().string(), 1, &why)) << why;
  ASSERT_FALSE(fromDisk.pages().empty());
  // Decoded now: once the memory host is in force, the disk is out of the runtime's reach.
  std::vector<std::vector<uint32_t>> diskPixels;
  for (auto& page : fromDisk.pages()) diskPixels.push_back(pixelsOf(page->bitmap()));

  testhost::MemoryHost host;
  serveArt(host);
  rt::Library lib;
  ASSERT_TRUE(lib.load(kArt, 1, &why)) << why;
  ASSERT_EQ(lib.pages().size(), diskPixels.size());
  for (size_t i = 0; i < lib.pages().size(); ++i)
    EXPECT_TRUE(pixelsOf(lib.pages()[i]->bitmap()) == diskPixels[i]) << lib.pages()[i]->path();
  ASSERT_FALSE(host.assetsOpened.empty());
  EXPECT_NE(std::find(host.assetsOpened.begin(), host.assetsOpened.end(), kArt + "/library.json"),
            host.assetsOpened.end());
  for (const auto& p : host.assetsOpened) EXPECT_EQ(p.rfind(kArt + "/", 0), 0u) << p;

  // A page the host no longer holds is named with the host's reason.
  const std::string page = lib.pages().front()->path();
  host.files.erase(page);
  int w = 0, h = 0;
  EXPECT_FALSE(rt::readPngSize(page, &w, &h, &why));
  EXPECT_EQ(why, "cannot open " + page + ": No such file or directory");
}

TEST(AssetReader, SoundsLoadFromTheHostsFolderAndKeepTheirCap) {
  testhost::MemoryHost host;
  serveArt(host);
  std::vector<std::string> names;
  ASSERT_EQ(host.listAssets(kArt + "/sounds", names, nullptr), rt::Host::ReadResult::Ok);
  ASSERT_FALSE(names.empty());
  rt::Mixer mixer;
  std::string why;
  ASSERT_TRUE(mixer.loadDirectory(kArt + "/sounds", &why)) << why;
  int sounds = 0;
  for (const auto& n : names) {
    const fs::path p(n);
    if (p.extension() != ".wav" && p.extension() != ".ogg") continue;
    ++sounds;
    EXPECT_TRUE(mixer.hasSound(p.stem().string())) << n;
  }
  EXPECT_GT(sounds, 0);

  rt::Mixer none;
  EXPECT_FALSE(none.loadDirectory("/no-such-disk/quiet", &why));
  EXPECT_EQ(why, "no folder /no-such-disk/quiet");

  // Over the cap: refused from the size the host gives, nothing kept.
  host.files["/big.ogg"] = std::string(rt::kMaxSoundBytes + 1, 'O');
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_FALSE(rt::readSoundFile("/big.ogg", out, &why));
  EXPECT_EQ(why, "/big.ogg: more than 32 MB");
  EXPECT_TRUE(out.empty());
  host.files["/big.ogg"].pop_back();
  EXPECT_TRUE(rt::readSoundFile("/big.ogg", out, &why)) << why;
  EXPECT_EQ(out.size(), rt::kMaxSoundBytes);
  EXPECT_FALSE(rt::readSoundFile("/gone.wav", out, &why));
  EXPECT_EQ(why, "/gone.wav: not a file");
}

TEST(AssetReader, SettingsAreReadThroughTheHostWithinTheirCap) {
  testhost::MemoryHost host;
  rt::Settings::reset();
  const auto defaults = rt::Settings::defaults();
  ASSERT_TRUE(defaults.is_object() && !defaults.empty());
  const std::string key = defaults.begin().key();
  host.files["/conf/settings.json"] = "{\"" + key + "\": \"from the host\"}";
  std::string why;
  ASSERT_TRUE(rt::Settings::loadFile("/conf/settings.json", &why)) << why;
  EXPECT_EQ(rt::Settings::get(key), "from the host");
  rt::Settings::reset();

  host.files["/conf/huge.json"] = std::string(rt::Settings::MAXBYTES + 1, ' ');
  EXPECT_FALSE(rt::Settings::loadFile("/conf/huge.json", &why));
  EXPECT_EQ(why, "/conf/huge.json is " + std::to_string(rt::Settings::MAXBYTES + 1) + " bytes, more than the " +
                     std::to_string(rt::Settings::MAXBYTES) + " it may be, too large for a settings file");
  EXPECT_FALSE(rt::Settings::loadFile("/conf/none.json", &why));
  EXPECT_EQ(why, "cannot read /conf/none.json: No such file or directory");
}

// The desktop host's reader (the tests' host in force): what is there, what is not, and what is
// no file, told apart; a pipe in a file's place is refused at once, never waited on.
TEST(AssetReader, TheDesktopReaderTellsMissingFoldersAndPipesFromFiles) {
  testpaths::TempDir dir;
  const std::string base = dir.path().string();
  std::ofstream(dir.path() / "page.png", std::ios::binary) << "12345";
  fs::create_directory(dir.path() / "sub");
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);

  std::string why;
  rt::Host::AssetFault fault = rt::Host::AssetFault::None;
  auto in = rt::host().openAsset(base + "/page.png", &why, &fault);
  ASSERT_TRUE(in) << why;
  EXPECT_EQ(in->size(), 5u);
  std::string text;
  EXPECT_EQ(rt::readAllOf(*in, text, 5), rt::Host::ReadResult::Ok);
  EXPECT_EQ(text, "12345");
  in = rt::host().openAsset(base + "/page.png", &why, &fault);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(rt::readAllOf(*in, bytes, 4), rt::Host::ReadResult::TooLarge);
  EXPECT_TRUE(bytes.empty());

  const struct {
    const char* name;
    rt::Host::AssetFault fault;
  } cases[] = {{"none.png", rt::Host::AssetFault::Missing},
               {"page.png/inside", rt::Host::AssetFault::Missing},
               {"sub", rt::Host::AssetFault::Folder},
               {"pipe.png", rt::Host::AssetFault::NotAFile}};
  for (const auto& c : cases) {
    why.clear();
    fault = rt::Host::AssetFault::None;
    EXPECT_FALSE(rt::host().openAsset(base + "/" + c.name, &why, &fault)) << c.name;
    EXPECT_EQ(fault, c.fault) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }

  std::vector<std::string> names;
  ASSERT_EQ(rt::host().listAssets(base, names, &why), rt::Host::ReadResult::Ok) << why;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"page.png", "pipe.png", "sub"}));
  EXPECT_EQ(rt::host().listAssets(base + "/none", names, &why), rt::Host::ReadResult::Missing);
  EXPECT_EQ(rt::host().listAssets(base + "/page.png", names, &why), rt::Host::ReadResult::Missing);
}
