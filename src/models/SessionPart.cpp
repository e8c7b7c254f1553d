/*
 * Binds a part to the session that created it and forwards its requests there.
 */
#include "models/SessionPart.h"

#include "models/GameSession.h"

ZV_REGISTER(SessionPart, "models", zv::IListener)
void SessionPart::bind(zv::Binder<SessionPart>& b) { b.method<&SessionPart::onCreate>("onCreate"); }

void SessionPart::onCreate() {
    // This check is what allows session() to cast creator() without testing it: a part with
    // another creator is released here.
    if (dynamic_cast<GameSession*>(creator())) return;
    log("[GameSession] a part of the turn engine is made by its session only:", classInfo().name());
    release();
}

GameSession& SessionPart::session() const { return *static_cast<GameSession*>(creator()); }

Player* SessionPart::activePlayer() const { return session().activePlayer(); }

void SessionPart::logAction(const std::string& text) { shout(ZV_MSG("LogAction"), text); }

void SessionPart::refreshStatement() { session().onRefreshStatement(); }
