#pragma once
// The boot element: tells the game whether the device takes touch or mouse input.
#include "zelvane/zvElement.h"

class zvDevice : public zvElement {
    ZV_CLASS(zvDevice, zvElement)
public:
    void onCreate();
};
