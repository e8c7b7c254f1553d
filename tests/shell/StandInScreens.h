#pragma once
// Screens of other parts of the game, as the flow meets them: each records its showing, hiding and
// party state in the shell journal, and shows a widget of its own, so a showing is a fresh widget.
// Registered under the real screens' names for the test that asks.
#include <string>

#include "zelvane/zvElement.h"

class StandInWidget : public zvElement {
    ZV_CLASS(StandInWidget, zvElement)
};

class StandInScreen : public zvElement {
    ZV_CLASS(StandInScreen, zvElement)
public:
    void onShow();
    void onHide();
    void ConfigureForState(const std::string& state);
    virtual const char* label() const = 0;
    /// The widget of the present showing, or null.
    zvElement* widget() const;
};

class StandInPartySetup : public StandInScreen {
    ZV_CLASS(StandInPartySetup, StandInScreen)
public:
    const char* label() const override { return "PartySetupScreen"; }
};
class StandInOnlineGames : public StandInScreen {
    ZV_CLASS(StandInOnlineGames, StandInScreen)
public:
    const char* label() const override { return "OnlineGamesScreen"; }
};
class StandInGame : public StandInScreen {
    ZV_CLASS(StandInGame, StandInScreen)
public:
    const char* label() const override { return "GameScreen"; }
};

/// Registers the three under the names the flow table uses.
void registerStandInScreens();
