/*
 * Matches six exact colour values in a switch; a neighbouring shade, or the same colour with
 * higher bits set, gives the empty string.
 */
#include "app/Utilities.h"

std::string Utilities::GetColorName(uint32_t color) {
    switch (color) {
        case 0x775478:
            return "purple";
        case 0xA8B240:
            return "green";
        case 0xDB753C:
            return "orange";
        case 0x769BA3:
            return "blue";
        case 0xEE4136:
            return "red";
        case 0x81888F:
            return "grey";
        default:
            return "";
    }
}
