#pragma once
// How a turn ends and what ends a player's game: the end-of-turn check after every settled
// outcome, the hand-over to the next player, the fast-track entry, the two wins, bankruptcy with
// its last chance and final loss, players who leave an online game, and turns lost to the timer.
#include <string>

#include "models/SessionPart.h"

class TurnOrder : public SessionPart {
    ZV_CLASS(TurnOrder, SessionPart)
public:
    void onCardClick(const std::string& kind, const std::string& button, zv::Value card);
    void onOfferEndTurn();
    void onEndTurn();
    void onNextPlayer();
    void onExitBankrupt();
    void onGameOver();
    void onPlayerLastChance();
    bool onPlayerHasAssets();
    /// `user` is the departed user's id, or a record holding it under `id`.
    void onPlayerLeave(zv::Value user);
    bool onAddTimerSkip();
    void onQuitClicked();

    /// The end-of-turn check, run whenever an outcome of the turn is settled.
    void endTurn();
    /// Moves the active player off the rat race: cash, win goal and position of the fast track.
    void moveActivePlayerToFastTrack();
    /// The active player wins: the win card, the timer off, the report of a local win.
    void winGame();
    /// No player who is not a bot is still in the game.
    bool areAllHumanPlayersBankrupt() const;

private:
    /// Passes the turn of a player who left; done by one device only.
    void skipBankruptPlayer();
    /// True when at most one human is still in the game, so the turn timer has no use.
    bool deactivateTimer() const;
    /// The steps of EndTurn, for the turn of a player who cannot end it.
    void passTurn();
};
