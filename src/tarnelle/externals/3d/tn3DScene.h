#pragma once
// Holder of the 3D scene, whose GPU context the 2D scene shares.
#include "zelvane/zvObject.h"

class tn3DScene : public zvObject {
    ZV_CLASS(tn3DScene, zvObject)
public:
    void onCreate();
    /// True once the shared GPU context exists.
    static bool contextReady();
    static void resetForTests();
};
