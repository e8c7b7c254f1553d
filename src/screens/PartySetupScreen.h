#pragma once
// The party set-up: the flying dream cards, the party widget over them and the lobby's message
// banner. The flow hands it the party state after every change to it.
#include <string>

#include "zelvane/zvElement.h"

class PartyManipulatorWidget;

class PartySetupScreen : public zvElement {
    ZV_CLASS(PartySetupScreen, zvElement)
public:
    void onShow();
    void onHide();
    void ConfigureForState(const std::string& state);
    /// The party widget of the present showing, or null.
    PartyManipulatorWidget* partyManipulator() const;
};
