#pragma once

namespace rt::view {

// The view's size in view units: the stage is this big at every density.
inline constexpr int WIDTH = 620;
inline constexpr int HEIGHT = 410;

}  // namespace rt::view
