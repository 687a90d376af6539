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

// Renders one recipe (an effect or a tune) to mono samples, normalised to the recipe's peak.
// Throws Fault on anything the format does not allow.
std::vector<float> render(const nlohmann::json& recipe);

}  // namespace soundc
