/*
 * Decides what follows once an outcome of a turn is settled, and carries the turn from one seat to
 * the next. endTurn is the hub: it begins the queued turn, spends leftover steps, declares a win
 * or offers the end card. Passing the turn is a round trip over the bus: passTurn shouts
 * RequestNextPlayer, GameServerConnector answers locally or tells the server, and onNextPlayer
 * moves activePlayerIndex. The bankrupt count and the left-game flag decide who still counts, so
 * they must be set before the code that reads them runs.
 */
#include "models/TurnOrder.h"

#include <vector>

#include "app/Report.h"
#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/IFinancialAsset.h"
#include "models/Movement.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "zelvane/core/zvBus.h"

ZV_REGISTER(TurnOrder, "models", 0)
void TurnOrder::bind(zv::Binder<TurnOrder>& b) {
    b.method<&TurnOrder::onCardClick>("onCardClick")
        .method<&TurnOrder::onOfferEndTurn>("onOfferEndTurn")
        .method<&TurnOrder::onEndTurn>("onEndTurn")
        .method<&TurnOrder::onNextPlayer>("onNextPlayer")
        .method<&TurnOrder::onExitBankrupt>("onExitBankrupt")
        .method<&TurnOrder::onGameOver>("onGameOver")
        .method<&TurnOrder::onPlayerLastChance>("onPlayerLastChance")
        .method<&TurnOrder::onPlayerHasAssets>("onPlayerHasAssets")
        .method<&TurnOrder::onPlayerLeave>("onPlayerLeave")
        .method<&TurnOrder::onAddTimerSkip>("onAddTimerSkip")
        .method<&TurnOrder::onQuitClicked>("onQuitClicked")
        .method<&TurnOrder::endTurn>("endTurn")
        .method<&TurnOrder::moveActivePlayerToFastTrack>("moveActivePlayerToFastTrack");
}

// The order of the checks is the rule: a queued turn comes before leftover steps, and both before
// a win. Each branch returns, so the end card shows only when none of them applies.
void TurnOrder::endTurn() {
    Player* p = activePlayer();
    if (!p) return;
    if (p->inQueue()) {
        shout(ZV_MSG("HideCard"));
        refreshStatement();
        log("In Queue end turn - Begin Turn");
        session().requestBeginTurn();
        return;
    }
    // With 4 steps left the player is moved 4 more and the turn stays open.
    if (p->rollRemaining() > 0) {
        session().movement()->move(p->rollRemaining());
        return;
    }
    // Reaching the goal exactly is enough, and a dream win counts at whatever income. Off the fast
    // track neither wins.
    if (p->fastTrack() && (p->passiveIncome() >= p->winPassiveIncome() || p->dreamWin())) {
        const bool dreamWin = p->dreamWin();
        winGame();
        if (GameSession::onlineGameSession) shout(ZV_MSG("BroadcastGameOver"), dreamWin);
        return;
    }
    refreshStatement();
    shout(ZV_MSG("ShowCard"), "endcard", p);
}

// The rule director decides whether the click settles the card; the turn goes on to its end check
// only when it answers true.
void TurnOrder::onCardClick(const std::string& kind, const std::string& button, zv::Value card) {
    static const RuleDirectors::Ref kProcessCardClick{"directors::ProcessCardClick"};
    if (session().requestDirector(kProcessCardClick, kind, button, card).toBool()) endTurn();
}

void TurnOrder::onOfferEndTurn() { endTurn(); }

void TurnOrder::onEndTurn() { passTurn(); }

void TurnOrder::passTurn() {
    shout(ZV_MSG("HideSheet"));
    shout(ZV_MSG("HideCard"));
    // The figures go to the peers of an online game; without a listener they are not summed.
    static const zv::Symbol kStats = ZV_MSG("UpdateActivePlayerStats");
    Player* p = activePlayer();
    if (p && zvBus::listenerCount(kStats) > 0)
        shout(kStats, p->passiveIncome(), p->totalExpenses(), p->bankruptCount(), p->downsizeCount());
    // The index has not moved yet: that happens in onNextPlayer, when NextPlayer comes back.
    shout(ZV_MSG("RequestNextPlayer"));
}

void TurnOrder::onNextPlayer() {
    const PlayerFactory* f = PlayerFactory::current();
    const size_t n = f ? f->count() : 0;
    if (n == 0) {
        log("[GameSession] no players to pass the turn to");
        return;
    }
    shout(ZV_MSG("HideCard"));
    if (Player* p = activePlayer()) {
        if (p->isLocalPlayer()) shout(ZV_MSG("HideSheet"));
        shout(ZV_MSG("TurnComplete"), p);
        // Must come before the index changes, because activePlayer() would then give the next
        // player.
        p->setIsTakingTurn(false);
    }
    GameSession& s = session();
    // A negative index means nobody has had a turn, so counting starts at the last seat and wraps
    // to the first. With 4 players, -1 gives from = 3 and (3 + 1) % 4 = 0, while index 1 gives 2.
    const size_t from = s.activePlayerIndex >= 0 ? static_cast<size_t>(s.activePlayerIndex) : n - 1;
    s.activePlayerIndex = static_cast<int32_t>((from + 1) % n);
    Player* next = activePlayer();
    if (!next) {
        log("[GameSession] no player at turn", s.activePlayerIndex);
        return;
    }
    // The index stays on the departed player's seat while another pass is requested, so several
    // empty seats in a row are stepped over one at a time.
    if (next->leftGame()) {
        skipBankruptPlayer();
        return;
    }
    next->lastCardQueue().clear();
    refreshStatement();
    if (next->isAIPlayer()) shout(ZV_MSG("DeactivateStatement"));
    else shout(ZV_MSG("ActivateStatement"));
    log("Next Player - Begin Turn");
    s.requestBeginTurn();
}

// Leaving sets the count to -1 and a final loss sets it to -2, so 0 and above means still playing.
// With no human in the list the answer is true.
bool TurnOrder::areAllHumanPlayersBankrupt() const {
    for (const zv::Value& v : session().activePlayers().items()) {
        if (auto* p = v.as<Player>(); p && !p->isAIPlayer() && p->bankruptCount() > -1) return false;
    }
    return true;
}

bool TurnOrder::deactivateTimer() const {
    int32_t humans = 0;
    for (const zv::Value& v : session().activePlayers().items()) {
        if (auto* p = v.as<Player>(); p && !p->isAIPlayer() && !p->leftGame()) ++humans;
    }
    return humans <= 1;
}

void TurnOrder::skipBankruptPlayer() {
    Player* p = activePlayer();
    if (areAllHumanPlayersBankrupt()) {
        shout(ZV_MSG("ShowCard"), "gameover", p);
        return;
    }
    // Only the first player who has not left is considered, and the loop ends there whether or not
    // this device passes. Going on to later players could make a second device pass the same turn.
    for (const zv::Value& v : session().activePlayers().items()) {
        auto* first = v.as<Player>();
        if (!first || first->leftGame()) continue;
        // One device passes the turn: the first remaining human's own, or for a bot the one in control.
        if ((first->isLocalPlayer() && !first->isAIPlayer()) || (first->isAIPlayer() && GameSession::hasControl())) passTurn();
        return;
    }
}

void TurnOrder::moveActivePlayerToFastTrack() {
    Player* p = activePlayer();
    if (!p) return;
    p->setFastTrack(true);
    p->setMostRecentPayday(0);
    // Read after setFastTrack(true), so cash and goal both rest on the income as it stands on the
    // fast track. An income of 12000 gives 12000 cash and a goal of 62000.
    p->setCash(p->passiveIncome());
    p->setWinPassiveIncome(static_cast<double>(p->passiveIncome()) + 50000);
    p->setCharityCount(0);
    p->setDownsizeCount(0);
    shout(ZV_MSG("MovePlayerPieceToFastTrack"), p);
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

void TurnOrder::winGame() {
    Player* p = activePlayer();
    if (!p) return;
    // Set before the shouts below, since onPlayerLeave stops passing the turn once it is true.
    session().gameWin = true;
    shout(ZV_MSG("DeactivateTimer"));
    const std::string name = p->playerName();
    if (p->dreamWin()) {
        shout(ZV_MSG("Winner"), name);
        shout(ZV_MSG("ShowCard"), "dreamwin", p);
    } else {
        shout(ZV_MSG("RefreshHeader"));
        refreshStatement();
        shout(ZV_MSG("Winner"), name);
        shout(ZV_MSG("ShowCard"), "passivewin", p);
    }
    if (p->isLocalPlayer()) {
        Report::win(name, p->dreamWin(), p->passiveIncome(), p->winPassiveIncome());
        logAction(name + Vocab::copy("wongame"));
    }
}

void TurnOrder::onExitBankrupt() {
    Player* p = activePlayer();
    if (!p) return;
    logAction(p->playerName() + Vocab::copy("nobankrupt"));
    // Without this, endTurn would move the player on by the steps left from the roll.
    p->setRollRemaining(0);
    endTurn();
}

void TurnOrder::onGameOver() {
    Player* p = activePlayer();
    if (!p) return;
    logAction(p->playerName() + Vocab::copy("bankruptlose"));
    // Below -1 < count, so this player is already out when areAllHumanPlayersBankrupt runs below;
    // a lone human among bots gets the game-over card at once.
    p->setBankruptCount(-2);
    p->setRollRemaining(0);
    Report::lose(p->playerName());
    if (areAllHumanPlayersBankrupt()) shout(ZV_MSG("ShowCard"), "gameover");
    else shout(ZV_MSG("EndTurn"));
}

void TurnOrder::onPlayerLastChance() {
    Player* p = activePlayer();
    if (!p) return;
    // The halving adds up over calls: a debt of 8000 becomes 4000, and 2000 if the message comes
    // again.
    p->setCarLoanLiability(p->carLoanLiability() * 0.5);
    p->setCreditCardLiability(p->creditCardLiability() * 0.5);
    p->setRetailDebtLiability(p->retailDebtLiability() * 0.5);
    refreshStatement();
    shout(ZV_MSG("RefreshHeader"));
}

// Looks at real estate only; a holding with quantity 0 does not count, and no active player means
// false.
bool TurnOrder::onPlayerHasAssets() {
    Player* p = activePlayer();
    const zv::List estate = p ? p->realestate() : zv::List(nullptr);
    if (!estate) return false;
    for (const zv::Value& v : estate.items()) {
        if (IFinancialAsset* a = IFinancialAsset::of(v); a && a->quantity() > 0) return true;
    }
    return false;
}

void TurnOrder::onPlayerLeave(zv::Value user) {
    const zv::List players = session().activePlayers();
    if (!players || players.empty()) return;
    const zv::Value idValue = user.isRecord() ? user["id"] : user;
    if (!idValue.isNumber()) {
        log("[GameSession] a departed user without an id:", user);
        return;
    }
    const int32_t id = idValue.toInt();
    // A copy: passing the turn on may reach a game's end that changes the list.
    const std::vector<zv::Value> items = players.items();
    // Does not stop at the first match, as players may share a remote id; each of them is marked
    // as gone.
    for (const zv::Value& v : items) {
        auto* p = v.as<Player>();
        if (!p || p->remoteId() != id) continue;
        p->setBankruptCount(-1);
        p->setLeftGame(true);
        shout(ZV_MSG("RefreshHeader"));
        if (deactivateTimer()) {
            shout(ZV_MSG("HideSkipCard"));
            shout(ZV_MSG("DeactivateTimer"));
        }
        // Both marks are set above because the skip reads them. A player who leaves out of turn
        // needs no pass now; onNextPlayer skips the seat later.
        if (p->isTakingTurn() && !session().gameWin && p == activePlayer()) skipBankruptPlayer();
    }
}

// A lost turn still works off one downsized and one bankrupt turn, and negative counts stay as
// they are. The answer turns true on the third skip: counts 1 and 2 give false, 3 gives true.
bool TurnOrder::onAddTimerSkip() {
    Player* p = activePlayer();
    if (!p) return false;
    p->setTimerSkipCount(static_cast<double>(p->timerSkipCount()) + 1);
    if (p->downsizeCount() > 0) p->setDownsizeCount(p->downsizeCount() - 1);
    if (p->bankruptCount() > 0) p->setBankruptCount(p->bankruptCount() - 1);
    return p->timerSkipCount() > 2;
}

void TurnOrder::onQuitClicked() {
    Player* p = activePlayer();
    if (p && p->isLocalPlayer() && !p->isAIPlayer()) shout(ZV_MSG("ShowCard"), "quit", p);
}
