#pragma once
// Throws, moves and paydays: the active player's dice are asked for, the piece goes space by space
// round its track and stops on a payday space with the rest of the throw kept, and a payday pays.
#include <cstdint>

#include "models/SessionPart.h"

class BoardTracks;

class Movement : public SessionPart {
    ZV_CLASS(Movement, SessionPart)
public:
    /// The longest move: far beyond any throw, so that a bad value cannot spin the move.
    static constexpr int32_t kMaxSteps = 1000;

    /// The sizes of the two tracks, as the board view reports them (it also sizes the table of
    /// taken investments).
    int32_t ratRaceSize = 0;
    int32_t fastTrackSize = 0;

    void onCreate();
    void onBoardsPopulated(int32_t ratRace, int32_t fastTrack);
    void onRequestRollDice();
    /// -1 (the default): the active player's dice are thrown here.
    void onRollDie(int32_t steps);
    void onConsoleRoll(int32_t steps);
    void onRollResult(int32_t sum);
    /// The piece of the last move has arrived. An arrival after the turn passed on to another
    /// player (whose device then gave that player's turn on, say), or a second one for the same
    /// move, lands nobody.
    void onActivePlayerMoved();
    void onShowPayday(bool moneyfluxDay);
    /// Called by name one second after a payday.
    void delayEndPayday(bool bankrupt);

    /// Moves the active player that many spaces, stopping on a payday.
    void move(int32_t steps);

private:
    const BoardTracks* board_ = nullptr;
    /// The id of the player whose piece is on its way (-1: none).
    int32_t movingId_ = -1;
};
