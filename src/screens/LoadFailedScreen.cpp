/*
 * Keeps one widget on the screen between onShow and onHide; what the user sees and can do there is
 * left to that widget.
 */
#include "screens/LoadFailedScreen.h"

#include "widgets/LoadFailedWidget.h"
#include "zelvane/tools/zvScreenT.h"

ZV_REGISTER(LoadFailedScreen, "screens", zv::IGUIScreen)

void LoadFailedScreen::bind(zv::Binder<LoadFailedScreen>& b) {
    b.ZV_METHOD(LoadFailedScreen, onShow).ZV_METHOD(LoadFailedScreen, onHide);
}

void LoadFailedScreen::onShow() { screen()->show(LoadFailedWidget::staticClass()); }
void LoadFailedScreen::onHide() { screen()->hide(LoadFailedWidget::staticClass()); }
