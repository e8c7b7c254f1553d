#pragma once
// Holder of the 3D scene, whose GPU context the 2D scene shares.
#include "zelvane/zvElement.h"

class tn3DScene : public zvElement {
    ZV_CLASS(tn3DScene, zvElement)
public:
    void onCreate();
    /// True once the shared GPU context exists.
    static bool contextReady();
    static void resetForTests();
};
