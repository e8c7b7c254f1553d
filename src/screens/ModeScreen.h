#pragma once
// The mode-selection screen: the flying dream cards, and over them the card with the two modes.
#include "zelvane/zvElement.h"

class ModeScreen : public zvElement {
    ZV_CLASS(ModeScreen, zvElement)
public:
    void onShow();
    void onHide();
};
