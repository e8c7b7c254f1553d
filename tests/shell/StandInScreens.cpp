/*
 * Journals what the flow does to a screen and gives each showing a widget that tests can look up.
 * Showing or hiding a screen first writes a line with its label, then shows or hides the shared
 * widget class through the screen manager. The derived screens differ only in their label, which
 * the base methods read through a virtual call.
 */
#include "StandInScreens.h"

#include "ShellFixture.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvScreenT.h"
#include "zelvane/zv.h"

ZV_REGISTER(StandInWidget, "tests", zv::IGUIWidget)
ZV_REGISTER(StandInScreen, "tests", 0)
ZV_REGISTER(StandInPartySetup, "tests", zv::IGUIScreen)
ZV_REGISTER(StandInOnlineGames, "tests", zv::IGUIScreen)
ZV_REGISTER(StandInGame, "tests", zv::IGUIScreen)

void StandInWidget::bind(zv::Binder<StandInWidget>&) {}
void StandInScreen::bind(zv::Binder<StandInScreen>& b) {
    b.ZV_METHOD(StandInScreen, onShow).ZV_METHOD(StandInScreen, onHide).ZV_METHOD(StandInScreen, ConfigureForState);
}
void StandInPartySetup::bind(zv::Binder<StandInPartySetup>&) {}
void StandInOnlineGames::bind(zv::Binder<StandInOnlineGames>&) {}
void StandInGame::bind(zv::Binder<StandInGame>&) {}

void StandInScreen::onShow() {
    ShellJournal::lines().push_back(std::string("show ") + label());
    screen()->show(StandInWidget::staticClass());
}

void StandInScreen::onHide() {
    ShellJournal::lines().push_back(std::string("hide ") + label());
    screen()->hide(StandInWidget::staticClass());
}

// Only journals: for the party set-up and the state "lobby" the line reads "PartySetupScreen state
// lobby".
void StandInScreen::ConfigureForState(const std::string& state) {
    ShellJournal::lines().push_back(std::string(label()) + " state " + state);
}

// Looked up anew on each call, so no pointer is kept from an earlier showing.
zvElement* StandInScreen::widget() const {
    return dynamic_cast<zvElement*>(zvFactory::singletonOf(StandInWidget::staticClass()));
}

void registerStandInScreens() {
    zv::registerType("PartySetupScreen", StandInPartySetup::staticClass());
    zv::registerType("OnlineGamesScreen", StandInOnlineGames::staticClass());
    zv::registerType("GameScreen", StandInGame::staticClass());
}
