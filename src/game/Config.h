#pragma once

// Constants several parts of the game share.
class Config {
 public:
  static constexpr const char* SONAME = "drubbleSO_11";
  static constexpr int NUMBEROFLEVELS = 33;
  static constexpr double GRAVITY = 0.5;
};
