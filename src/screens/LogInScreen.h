#pragma once
// The login screen: the flying dream cards, and over them the login card. Nothing leads on from it.
#include "zelvane/zvElement.h"

class LogInScreen : public zvElement {
    ZV_CLASS(LogInScreen, zvElement)
public:
    void onShow();
    void onHide();
};
