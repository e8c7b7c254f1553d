/*
 * Puts two widgets up in onShow and takes the same two down in onHide, so a widget added to one
 * method belongs in the other.
 */
#include "screens/LogInScreen.h"

#include "widgets/BackEffectWidget.h"
#include "widgets/LogInWidget.h"
#include "zelvane/tools/zvScreenT.h"

ZV_REGISTER(LogInScreen, "screens", zv::IGUIScreen)

void LogInScreen::bind(zv::Binder<LogInScreen>& b) { b.ZV_METHOD(LogInScreen, onShow).ZV_METHOD(LogInScreen, onHide); }

// The backdrop goes first because the login card lies over it.
void LogInScreen::onShow() {
    screen()->show(BackEffectWidget::staticClass());
    screen()->show(LogInWidget::staticClass());
}

void LogInScreen::onHide() {
    screen()->hide(BackEffectWidget::staticClass());
    screen()->hide(LogInWidget::staticClass());
}
