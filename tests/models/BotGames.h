#pragma once
// Whole bot games headless: the shipped content, a board laid out like the game's, the stand-in
// table, card dialog and connector, on the manual clock with zero waits.
#include <map>
#include <string>
#include <vector>

#include "zelvane/core/Value.h"

namespace botgames {

/// Puts the shipped game data (assets/gamedata) into the globals; false when a file is missing.
bool loadShippedContent(const void* owner);
/// The kinds of the rat-race spaces (24) and fast-track spaces (48) as the board template lays them.
std::map<uint32_t, std::string> ratRaceKinds();
std::map<uint32_t, std::string> fastTrackKinds();
/// Whether the start-of-turn and card-outcome directors and the end of turn are in this build.
bool turnRulesPresent();

}  // namespace botgames
