/*
 * Ties a bot's income to GameSession::hasControl(), asked afresh on each call.
 */
#include "models/AIPlayer.h"

#include "models/GameSession.h"

ZV_REGISTER(AIPlayer, "models", 0)
void AIPlayer::bind(zv::Binder<AIPlayer>& b) { b.method<&AIPlayer::onCreate>("onCreate"); }

bool AIPlayer::computesPassiveIncome() const { return GameSession::hasControl(); }
