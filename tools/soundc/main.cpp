// soundc: synthesises the game's sound effects and tune from the recipes in art/sounds.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Ogg.h"
#include "Synth.h"
#include "platform/audio/Wav.h"

namespace fs = std::filesystem;

namespace {

// Returns 2 for a bad command line, so main can pass it straight on; a failure during the work
// itself returns 1.
int usage() {
  std::cerr << "usage: soundc --in DIR --out DIR\n"
               "  synthesises every DIR/*.json recipe: an effect into OUT/<name>.wav (44.1 kHz, 16-bit, mono),\n"
               "  a tune into OUT/<name>.ogg (Ogg Vorbis, 44.1 kHz, mono)\n";
  return 2;
}

}  // namespace

// Handles the recipes one at a time and stops at the first that fails, so sounds written before it
// stay in the output folder.
int main(int argc, char** argv) {
  std::string in, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that comes last with no value fails the `i + 1 < argc` test and ends in usage; if
    // an option is repeated, the last value wins.
    if ((a == "--in" || a == "--out") && i + 1 < argc) (a == "--in" ? in : out) = argv[++i];
    else return usage();
  }
  if (in.empty() || out.empty()) return usage();

  std::error_code ec;
  if (!fs::is_directory(in, ec)) {
    std::cerr << "soundc: " << in << ": no such folder\n";
    return 1;
  }
  std::vector<fs::path> recipes;
  // Subfolders are not entered, and the extension must match exactly, so "hit.JSON" is skipped.
  for (const auto& e : fs::directory_iterator(in, ec))
    if (e.path().extension() == ".json") recipes.push_back(e.path());
  // Directory iteration has no defined order; sorting makes runs over the same folder meet the
  // same faulty recipe first.
  std::sort(recipes.begin(), recipes.end());
  fs::create_directories(out, ec);
  if (ec) {
    std::cerr << "soundc: cannot create " << out << ": " << ec.message() << "\n";
    return 1;
  }

  for (const auto& file : recipes) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    // Passing false turns off parse exceptions: bad or empty text gives a discarded value, tested
    // below.
    nlohmann::json recipe = nlohmann::json::parse(text.str(), nullptr, false);
    if (!f || recipe.is_discarded()) {
      std::cerr << "soundc: " << file.string() << ": not valid JSON\n";
      return 1;
    }
    soundc::Rendered sound;
    try {
      sound = soundc::render(recipe);
    } catch (const soundc::Fault& e) {
      std::cerr << "soundc: " << file.string() << ": " << e.what() << "\n";
      return 1;
    }
    const fs::path wav = fs::path(out) / (file.stem().string() + ".wav");
    const fs::path ogg = fs::path(out) / (file.stem().string() + ".ogg");
    // A sound that changed kind leaves no file of its old kind behind to be loaded too.
    fs::remove(sound.compressed ? wav : ogg, ec);
    std::string why;
    if (sound.compressed) {
      // The serial number comes from the name, so the same recipe gives the same bytes.
      uint32_t serial = 2166136261u;
      // This is 32-bit FNV-1a, relying on unsigned wraparound: the name "a" gives 0xE40C292C. The
      // uint8_t cast keeps a negative char from sign-extending into the high bits.
      for (char c : file.stem().string()) serial = (serial ^ uint8_t(c)) * 16777619u;
      const std::vector<uint8_t> bytes = soundc::encodeVorbis(sound.samples, sound.quality, serial, true, &why);
      std::ofstream o(ogg, std::ios::binary | std::ios::trunc);
      if (bytes.empty() || !o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
        // A reason from the encoder is reported against the recipe; with none, the message names
        // the output file.
        std::cerr << "soundc: " << (why.empty() ? "cannot write " + ogg.string() : file.string() + ": " + why) << "\n";
        return 1;
      }
    } else if (!rt::writeWav(wav.string(), sound.samples, soundc::RATE, &why)) {
      std::cerr << "soundc: " << why << "\n";
      return 1;
    }
  }
  return 0;
}
