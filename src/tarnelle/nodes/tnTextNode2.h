#pragma once
// One line of the text engine as a node: the first line of a text laid out within a width; text
// beyond that line is not shown.
#include <memory>
#include <string>

#include "tarnelle/tnSceneNode.h"

namespace zvp {
class TextField;
}

class tnTextNode2 : public tnSceneNode {
    ZV_CLASS(tnTextNode2, tnSceneNode)
public:
    /// The engine's element format defaults.
    struct Format {
        std::string font = "_sans";
        float size = 12;
        uint32_t color = 0;
    } format;
    std::string textElement;  // the whole text
    std::string textBlock;    // the line shown

    tnTextNode2* usingText(const std::string& text, double width = 300);
    std::shared_ptr<zvp::TextField> line() const;
    // The line is made once; these do nothing.
    void setText(const std::string&) {}
    void setSize(double) {}
    void setColor(uint32_t) override {}
};
