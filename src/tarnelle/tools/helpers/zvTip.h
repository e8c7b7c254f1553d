#pragma once
// A tooltip that a clickable shows on hover: a rounded box with the text and an optional arrow on
// a classic layer above everything, placed beside the pointer and faded in after a short delay.
#include <memory>
#include <string>

#include "zelvane/zvElement.h"

class tnSpriteNode;

class zvTip : public zvElement {
    ZV_CLASS(zvTip, zvElement)
public:
    std::string direction = "up";
    double distance = 30;
    double offset = 0;  // the clickable's stored offset: 0 centres the box on the pointer
    zv::Record settings;

    /// Builds and places the tooltip and fades it in; settings give direction and offset.
    void setup(const std::string& text, const zv::Value& settings, bool arrow = true, double distance = 30);
    void showTip();
    void moveTip();
    tnSpriteNode* node() const;
};
