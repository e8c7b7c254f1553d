#pragma once
// Shown instead of the splash when a start-up load fails: what failed, and a way out.
#include "zelvane/zvElement.h"

class LoadFailedScreen : public zvElement {
    ZV_CLASS(LoadFailedScreen, zvElement)
public:
    void onShow();
    void onHide();
};
