#pragma once
// The console panel's display settings: one alpha for text and background of all three fields,
// the text and background colours, and the font (other text properties stay at the defaults).
#include <cstdint>
#include <string>

class zvConsoleFont {
public:
    double bgAlpha = 0.8;
    uint32_t fontColor = 0xDDDDDD;
    uint32_t bgColor = 0x000000;
    struct TextFormat {
        std::string font = "Courier New";
        float size = 12;
    } textFormat;
    /// Gives the font name a monospaced face from the system fonts unless something registered it.
    static void registerFont(const std::string& name);
};

namespace zvp {
class TextField;
}

/// Sizes a text field to its text as the text engine lays it out (a field without a readable font
/// gets an estimate from its size).
void zvFitFieldToText(zvp::TextField& field);
