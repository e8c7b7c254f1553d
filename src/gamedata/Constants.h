/*
 * Supplies compile-time values that can be read without an instance; the class holds no state.
 * Colours are packed as 0xRRGGBB, so RED carries its 0xEE in the top byte. PLAYERLIMIT and the
 * length of COLORARRAY are both 6, but nothing ties them together: raise one without the other and
 * a seat index could run past the colours.
 */
#pragma once
// Seat colours, seat kinds and the party's limits.
#include <array>
#include <cstdint>

#include "zelvane/zvObject.h"

class Constants : public zvObject {
    ZV_CLASS(Constants, zvObject)
public:
    static constexpr uint32_t PURPLE = 0x775478;
    static constexpr uint32_t GREEN = 0xA8B240;
    static constexpr uint32_t ORANGE = 0xDB753C;
    static constexpr uint32_t BLUE = 0x769BA3;
    static constexpr uint32_t RED = 0xEE4136;
    static constexpr uint32_t GREY = 0x81888F;
    static constexpr uint32_t YELLOW = 0xFFB111;
    static constexpr uint32_t DARK_TAN = 0x9E9380;
    static constexpr uint32_t LIGHT_TAN = 0xDEC9B4;
    static constexpr uint32_t BLACK = 0x000000;
    static constexpr uint32_t PLAYERLIMIT = 6;
    static constexpr double ICON_X_OFFSET = 17;
    static constexpr double ICON_Y_OFFSET = 15;
    // These are plain character pointers, so compare them through std::string or string_view; ==
    // between two pointers compares addresses.
    static constexpr const char* SLOT_EMPTY = "empty";
    static constexpr const char* SLOT_CLOSED = "closed";
    static constexpr const char* SLOT_PLAYER = "player";
    static constexpr const char* SLOT_NETWORK_PLAYER = "remote";
    static constexpr const char* SLOT_AI = "bot";
    /// Seat i gets the colour at index i.
    static constexpr std::array<uint32_t, 6> COLORARRAY = {PURPLE, GREEN, ORANGE, BLUE, RED, GREY};
};
