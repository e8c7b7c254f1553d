/*
 * Offers a skip card when the active player stays idle for too long. startTimer opens a turn's
 * countdown, clicks and primary touches restart it, and stopTimer ends it. The pending call is
 * known by the name "showSkipCard", by which it is both run and cancelled, so that name must match
 * the bound method.
 */
#include "models/TimerInput.h"

#include "models/Player.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/helpers/zvTouchable.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvMouseT.h"
#include "zelvane/tools/zvTouchT.h"
#include "zelvane/zv.h"

ZV_REGISTER(TimerInput, "models", zv::ISingleton)
void TimerInput::bind(zv::Binder<TimerInput>& b) {
    b.method<&TimerInput::onCreate>("onCreate")
        .method<&TimerInput::onClick>("onClick")
        .method<&TimerInput::onTouchBegin>("onTouchBegin")
        .method<&TimerInput::onActivateTimer>("onActivateTimer")
        .method<&TimerInput::onDeactivateTimer>("onDeactivateTimer")
        .method<&TimerInput::onStartSkipTimer>("onStartSkipTimer")
        .method<&TimerInput::onStopSkipTimer>("onStopSkipTimer")
        .method<&TimerInput::onFirstTurnCardClicked>("onFirstTurnCardClicked")
        .method<&TimerInput::startTimer>("startTimer")
        .method<&TimerInput::restartTimer>("restartTimer")
        .method<&TimerInput::stopTimer>("stopTimer")
        .method<&TimerInput::showSkipCard>("showSkipCard");
}

namespace {
// Asks the listeners for the player and takes the first reply; null when nobody answers or the
// reply is not a Player.
Player* activePlayer() {
    const zv::Values r = zvObject::shout(ZV_MSG("GetActivePlayer"));
    return r.empty() ? nullptr : r[0].as<Player>();
}
}  // namespace

void TimerInput::onCreate() {
    // Any click or touch on the stage counts as activity; without a stage the timer only counts time.
    if (zv::Globals::get("MOUSE_INPUT").toBool()) {
        if (zvClickable* c = mouse()->addStage("stage")) c->click()->hover(false);
    } else if (zv::Globals::get("TOUCH_INPUT").toBool()) {
        if (zvTouchable* t = touch()->addStage("stage")) t->touch();
    }
}

void TimerInput::onClick(zvClickable*, zv::Value) { restartTimer(); }

void TimerInput::onTouchBegin(zvTouchable*, zv::Value event) {
    // An event that does not say whether it is primary counts as primary; further fingers are
    // ignored.
    const zv::Value primary = event["isPrimaryTouchPoint"];
    if (primary.isNothing() || primary.toBool()) restartTimer();
}

void TimerInput::onDeactivateTimer() {
    // Cleared first, so that later clicks cannot start a new countdown.
    timerActive = false;
    stopTimer();
}

void TimerInput::startTimer() {
    if (!timerActive) return;
    // Must come before restartTimer, which would otherwise return early on the flag left from the
    // previous turn.
    turnStarted = false;
    Player* p = activePlayer();
    if (p && p->timerSkipCount() > 0) showSkipCard();  // lost the last turn to the timer: no grace
    else restartTimer();
}

void TimerInput::restartTimer() {
    // Cancelling and hiding come before the check below, so activity removes the card even when no
    // new countdown may start, and two countdowns are never pending together.
    action()->cancel("showSkipCard");
    shout(ZV_MSG("HideSkipCard"));
    if (!timerActive || turnStarted) return;
    // Activity clears the count, so the player's next turn opens with a countdown again, not with
    // the card.
    if (Player* p = activePlayer()) p->setTimerSkipCount(0);
    action()->delayMS(kCountdownMS, "showSkipCard");
}

void TimerInput::stopTimer() {
    shout(ZV_MSG("HideSkipCard"));
    action()->cancel("showSkipCard");
}

void TimerInput::showSkipCard() { shout(ZV_MSG("ShowSkipCard")); }
