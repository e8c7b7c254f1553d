#pragma once
// The boot element: tells the game whether the device takes touch or mouse input.
#include "zelvane/zvObject.h"

class zvDevice : public zvObject {
    ZV_CLASS(zvDevice, zvObject)
public:
    void onCreate();
};
