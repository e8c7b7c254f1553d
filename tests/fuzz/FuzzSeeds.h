#pragma once
// Well-formed inputs for the game server's fuzz targets to start from: frames of every kind and
// typed objects with every field type.
#include <cstdint>
#include <vector>

std::vector<std::vector<uint8_t>> frameSeeds();
std::vector<std::vector<uint8_t>> objectSeeds();
