/*
 * Looks up 24-bit RGB values in a table: exact matches give a name, while black, white, a value
 * one off or one with alpha bits give an empty string.
 */
#include <gtest/gtest.h>

#include "app/Utilities.h"

TEST(Utilities, GetColorNameNamesTheSeatColours) {
    const struct {
        uint32_t color;
        const char* name;
    } cases[] = {
        {0x775478, "purple"},
        {0xA8B240, "green"},
        {0xDB753C, "orange"},
        {0x769BA3, "blue"},
        {0xEE4136, "red"},
        {0x81888F, "grey"},
        {0, ""},
        {0xFFFFFF, ""},
        {0xFF769BA3, ""},  // an opaque alpha byte makes it another colour
        {0x769BA2, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utilities::GetColorName(c.color), c.name) << std::hex << c.color;
}
