#include "models/AIPlayer.h"

#include "models/GameSession.h"

ZV_REGISTER(AIPlayer, "models", 0)
void AIPlayer::bind(zv::Binder<AIPlayer>& b) { b.ZV_METHOD(AIPlayer, onCreate); }

bool AIPlayer::computesPassiveIncome() const { return GameSession::hasControl(); }
