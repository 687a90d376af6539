#pragma once

// Constants several parts of the game share.
class Config {
 public:
  static constexpr const char* SONAME = "drubbleSO_11";
  static constexpr int NUMBEROFLEVELS = 33;
  static constexpr double GRAVITY = 0.5;
  // The sea's deepest colour (the bottom of the scene's backdrop), for the bars around the view
  // in a window of another shape.
  static constexpr unsigned DEEPSEACOLOUR = 0xFF0F2F55;
};
