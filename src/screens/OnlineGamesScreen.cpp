/*
 * Shows and hides a fixed set of widgets, then asks for fresh games on each showing.
 */
#include "screens/OnlineGamesScreen.h"

#include <array>

#include "widgets/BackEffectWidget.h"
#include "widgets/LobbyListWidget.h"
#include "widgets/LobbyMessageWidget.h"
#include "widgets/LobbyWidget.h"
#include "zelvane/tools/zvScreenT.h"

ZV_REGISTER(OnlineGamesScreen, "screens", zv::IGUIScreen)

void OnlineGamesScreen::bind(zv::Binder<OnlineGamesScreen>& b) {
    b.ZV_METHOD(OnlineGamesScreen, onShow).ZV_METHOD(OnlineGamesScreen, onHide);
}

namespace {
// One list serves both onShow and onHide, so the two cannot drift apart; its order is the order of
// showing, backdrop first.
std::array<const zv::ClassInfo*, 4> widgets() {
    return {&BackEffectWidget::staticClass(), &LobbyWidget::staticClass(), &LobbyListWidget::staticClass(),
            &LobbyMessageWidget::staticClass()};
}
}  // namespace

void OnlineGamesScreen::onShow() {
    for (const zv::ClassInfo* w : widgets()) screen()->show(*w);
    // Sent after the loop, so the list widget has been shown before the request goes out.
    shout(ZV_MSG("RefreshGameList"));
}

void OnlineGamesScreen::onHide() {
    for (const zv::ClassInfo* w : widgets()) screen()->hide(*w);
}
