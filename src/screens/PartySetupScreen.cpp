/*
 * Shows the party set-up's widgets and passes party states on to the main one. onShow links that
 * widget under a name, and ConfigureForState finds it again through partyManipulator, so a state
 * can reach it only after a showing.
 */
#include "screens/PartySetupScreen.h"

#include "widgets/BackEffectWidget.h"
#include "widgets/PartyManipulatorWidget.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/tools/zvScreenT.h"

ZV_REGISTER(PartySetupScreen, "screens", zv::IGUIScreen)

namespace {
// The lobby's banner belongs to the online lobby; shown by name where the build holds it.
const char* const kMessageWidget = "LobbyMessageWidget";
// Null when no registered class has the name; onShow and onHide then leave the banner out.
const zv::ClassInfo* messageWidget() {
    for (const zv::ClassInfo* c : zv::ClassRegistry::all())
        if (c->name() == kMessageWidget) return c;
    return nullptr;
}
}  // namespace

void PartySetupScreen::bind(zv::Binder<PartySetupScreen>& b) {
    b.ZV_METHOD(PartySetupScreen, onShow).ZV_METHOD(PartySetupScreen, onHide).ZV_METHOD(PartySetupScreen, ConfigureForState);
}

void PartySetupScreen::onShow() {
    screen()->show(BackEffectWidget::staticClass());
    // The link name must match the one partyManipulator looks up.
    if (zvElement* w = screen()->show(PartyManipulatorWidget::staticClass())) link->change(w, "partyManipulator");
    if (const zv::ClassInfo* banner = messageWidget()) screen()->show(*banner);
}

void PartySetupScreen::onHide() {
    screen()->hide(BackEffectWidget::staticClass());
    screen()->hide(PartyManipulatorWidget::staticClass());
    if (const zv::ClassInfo* banner = messageWidget()) screen()->hide(*banner);
}

// The state is not stored: one that comes without a linked widget is logged and lost.
void PartySetupScreen::ConfigureForState(const std::string& state) {
    if (PartyManipulatorWidget* w = partyManipulator()) w->SetManipulatorState(state);
    else log("[PartySetupScreen] no party widget for the state", state);
}

PartyManipulatorWidget* PartySetupScreen::partyManipulator() const {
    return dynamic_cast<PartyManipulatorWidget*>(link->target("partyManipulator"));
}
