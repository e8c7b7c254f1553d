#pragma once
// A human on another device: keeps the totals that device sends.
#include "models/Player.h"

class HumanPlayer : public Player {
    ZV_CLASS(HumanPlayer, Player)
protected:
    bool computesPassiveIncome() const override { return false; }
    bool computesTotalExpenses() const override { return false; }
};
