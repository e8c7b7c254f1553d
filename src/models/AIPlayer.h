#pragma once
// A bot; the device that has control computes its income.
#include "models/Player.h"

class AIPlayer final : public Player {
    ZV_CLASS(AIPlayer, Player)
public:
    bool isAIPlayer() const override { return true; }
    void onCreate() { Player::onCreate(); }

protected:
    bool computesPassiveIncome() const override;
};
