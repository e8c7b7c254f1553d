/*
 * Makes the background once on creation and shows the splash widget over it; hiding the screen
 * takes down the widget alone.
 */
#include "screens/SplashScreen.h"

#include "views/GameBackground.h"
#include "widgets/SplashWidget.h"
#include "zelvane/tools/zvScreenT.h"

ZV_REGISTER(SplashScreen, "screens", zv::IGUIScreen)

void SplashScreen::bind(zv::Binder<SplashScreen>& b) {
    b.ZV_METHOD(SplashScreen, onCreate).ZV_METHOD(SplashScreen, onShow).ZV_METHOD(SplashScreen, onHide);
}

// Made here and not in onShow, so another showing adds no second background.
void SplashScreen::onCreate() { create<GameBackground>(); }
void SplashScreen::onShow() { screen()->show(SplashWidget::staticClass()); }
void SplashScreen::onHide() { screen()->hide(SplashWidget::staticClass()); }
