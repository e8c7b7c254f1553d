#pragma once
// The decoration under the menu screens: 50 dream cards that fly in from the edges whenever the
// screen is shown, beneath the screen's other widgets.
#include <vector>

#include "zelvane/zvElement.h"

class DreamCard;

class BackEffectWidget : public zvElement {
    ZV_CLASS(BackEffectWidget, zvElement)
public:
    void onCreate();
    const std::vector<DreamCard*>& cards() const { return cards_; }

private:
    std::vector<DreamCard*> cards_;
};
