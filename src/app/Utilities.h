#pragma once

#include <cstdint>
#include <string>

// Helpers of the game that sit above the framework.
class Utilities {
  public:
    // The colour word that names a player's pictures ("plyr_" + name): "purple", "green", "orange",
    // "blue", "red" or "grey" for the six seat colours, "" for any other colour.
    static std::string GetColorName(uint32_t color);
};
