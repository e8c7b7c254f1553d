#pragma once
// The GPU 2D scene: starts the 2D framework on the shared context and launches the app once its
// root exists.
#include "zelvane/zvElement.h"

class tnGpuScene : public zvElement {
    ZV_CLASS(tnGpuScene, zvElement)
public:
    void onCreate();
    void onSharedContextInit();
    void onGpuRoot();

private:
    void startOnContext();
    bool started_ = false;
};
