#pragma once
// The in-game screen. It has no nodes of its own: while a game runs it shows the board, the log
// footer, the player headers and the statement sheet, and it is the one entry through which every
// card reaches the players: paydays go to the turn engine, every other kind to the card dialog.
#include <string>

#include "zelvane/zvElement.h"

class CardWidget;

class GameScreen : public zvElement {
    ZV_CLASS(GameScreen, zvElement)
public:
    /// The widgets the screen shows, in this order, by class name: a class that is not built into
    /// the game is skipped with one log line.
    static constexpr const char* kWidgets[] = {"BoardWidget", "FooterWidget", "HeaderWidget", "StatementSheetWidget"};

    /// The player list of the player factory.
    zv::List players() const;

    void onShow();
    void onHide();
    void onSetupBoard();
    void onShowCard(const std::string& cardType, zv::Value player, zv::Value target);
    void onShowSpectateCard(const std::string& cardType, zv::Value cardID);
    void onHideCard();

    /// The live card dialog, or null.
    static CardWidget* card();

private:
    /// Shows the card dialog and hands it the card; a dialog made for a card it cannot show goes again.
    void showCard(const std::string& kind, zv::Value player, zv::Value target, int32_t cardID, bool watching);
    void logDrawn(const std::string& kind, const zv::Value& player);
};
