#pragma once
// The first screen of every run: the splash widget over the table picture, which the splash
// screen makes once and which stays for the rest of the run.
#include "zelvane/zvElement.h"

class SplashScreen : public zvElement {
    ZV_CLASS(SplashScreen, zvElement)
public:
    void onCreate();
    void onShow();
    void onHide();
};
