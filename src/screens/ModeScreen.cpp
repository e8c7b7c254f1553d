/*
 * Shows a backdrop and a selection card together and hides both again; the two methods must name
 * the same widgets, or one would outlast the screen.
 */
#include "screens/ModeScreen.h"

#include "widgets/BackEffectWidget.h"
#include "widgets/ModeSelectionWidget.h"
#include "zelvane/tools/zvScreenT.h"

ZV_REGISTER(ModeScreen, "screens", zv::IGUIScreen)

void ModeScreen::bind(zv::Binder<ModeScreen>& b) { b.ZV_METHOD(ModeScreen, onShow).ZV_METHOD(ModeScreen, onHide); }

// The backdrop comes before the card that lies over it.
void ModeScreen::onShow() {
    screen()->show(BackEffectWidget::staticClass());
    screen()->show(ModeSelectionWidget::staticClass());
}

void ModeScreen::onHide() {
    screen()->hide(BackEffectWidget::staticClass());
    screen()->hide(ModeSelectionWidget::staticClass());
}
