/*
 * Marks a human player as local and has both passive income and total expenses worked out rather
 * than read as last written.
 */
#pragma once
// A human on this device.
#include "models/HumanPlayer.h"

class LocalHumanPlayer final : public HumanPlayer {
    ZV_CLASS(LocalHumanPlayer, HumanPlayer)
public:
    bool isLocalPlayer() const override { return true; }
    void onCreate() { Player::onCreate(); }
    void AssignFirstPlayer() { setIsFirstPlayer(true); }

protected:
    bool computesPassiveIncome() const override { return true; }
    bool computesTotalExpenses() const override { return true; }
};
