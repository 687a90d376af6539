#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace soundc {

constexpr int RATE = 44100;

// A fault in a recipe; the message names the place ("layers[1].wave: ...").
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One rendered recipe: mono samples normalised to the recipe's peak. A tune is kept compressed
// (Ogg Vorbis at `quality`); an effect is written whole.
struct Rendered {
  std::vector<float> samples;
  bool compressed = false;
  double quality = 0;
};

// Renders one recipe (an effect or a tune). Throws Fault on anything the format does not allow.
Rendered render(const nlohmann::json& recipe);

}  // namespace soundc
