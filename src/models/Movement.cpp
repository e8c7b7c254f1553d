/*
 * Asks for the active player's throw, walks the piece and pays paydays. A throw reaches move()
 * through onRollDie() or onConsoleRoll(); move() writes the record, notes in movingId_ whose piece
 * is on its way and shouts for it to be moved. The arrival comes back as onActivePlayerMoved(),
 * which clears that note and starts the board action. onShowPayday() pays, and delayEndPayday()
 * then ends the turn or shows a bankruptcy card. onBoardsPopulated() has to run before the first
 * move, since the track sizes are 0 until then.
 */
#include "models/Movement.h"

#include <algorithm>
#include <utility>

#include "app/Vocab.h"
#include "models/Board.h"
#include "models/BoardTracks.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/TurnOrder.h"
#include "zelvane/tools/zvActionT.h"

ZV_REGISTER(Movement, "models", 0)
void Movement::bind(zv::Binder<Movement>& b) {
    b.method<&Movement::onCreate>("onCreate")
        .method<&Movement::onBoardsPopulated>("onBoardsPopulated")
        .method<&Movement::onRequestRollDice>("onRequestRollDice")
        .method<&Movement::onRollDie>("onRollDie", -1)
        .method<&Movement::onConsoleRoll>("onConsoleRoll")
        .method<&Movement::onRollResult>("onRollResult")
        .method<&Movement::onActivePlayerMoved>("onActivePlayerMoved")
        .method<&Movement::onShowPayday>("onShowPayday")
        .method<&Movement::delayEndPayday>("delayEndPayday")
        .method<&Movement::move>("move");
}

void Movement::onCreate() {
    SessionPart::onCreate();
    board_ = &BoardTracks::game();
}

void Movement::onBoardsPopulated(int32_t ratRace, int32_t fastTrack) {
    ratRaceSize = ratRace;
    fastTrackSize = fastTrack;
    if (Board* b = session().board()) b->SetupInvestmentVector(fastTrack);
    // move() wraps by the counts reported here but asks board_ for the stops, so the two must
    // agree on the spaces.
    if (ratRace != board_->size(false) || fastTrack != board_->size(true))
        log("[GameSession] the board view counts", ratRace, "and", fastTrack, "spaces, the game's board",
            board_->size(false), "and", board_->size(true));
}

void Movement::onRequestRollDice() {
    Player* p = activePlayer();
    if (!p) return;
    shout(ZV_MSG("HideSheet"));
    shout(ZV_MSG("HideCard"));
    if (p->isAIPlayer()) shout(ZV_MSG("MathRollDie"), p->dieCount());
    else shout(ZV_MSG("RollDie3D"), p->dieCount());
}

void Movement::onRollDie(int32_t steps) { move(steps); }

void Movement::onConsoleRoll(int32_t steps) { move(steps); }

void Movement::move(int32_t steps) {
    Player* p = activePlayer();
    if (!p) {
        log("[GameSession] no active player to move");
        return;
    }
    const bool ft = p->fastTrack();
    const int32_t size = ft ? fastTrackSize : ratRaceSize;
    if (size <= 0) {
        log("[GameSession] no board to move on");
        return;
    }
    if (p->isLocalPlayer()) shout(ZV_MSG("HideSheet"));
    shout(ZV_MSG("HideCard"));
    if (steps == -1) {
        steps = 0;
        // The die count comes from the player's record, so it is held to 1 to 3 before it drives
        // the loop.
        const int32_t dice = std::clamp(p->dieCount(), 1, 3);
        for (int32_t d = 0; d < dice; ++d) steps += irand(1, 6);
    }
    if (steps < 0 || steps > kMaxSteps) {
        log("[GameSession] bad roll:", steps);
        steps = std::clamp(steps, 0, kMaxSteps);
    }
    // Walked on a local copy: the record is written once, where the piece stops.
    int32_t moved = 0;
    uint32_t pos = p->boardPosition();
    while (moved < steps) {
        // On 24 spaces a throw of 3 from space 22 goes 23, 0, 1. If 0 is a stop, the walk ends
        // there with 2 moved and 1 kept as the remaining roll.
        pos = (pos + 1) % static_cast<uint32_t>(size);
        ++moved;
        if (board_->isStop(ft, pos)) break;
    }
    if (moved > 0) p->setBoardPosition(pos);
    p->setRollRemaining(steps - moved);
    // Online, only the device that plays this player announces the move: the human's own, or the
    // host for a computer player. The message carries the spaces walked, not the number thrown.
    if (GameSession::onlineGameSession && (p->isLocalPlayer() || (p->isAIPlayer() && GameSession::isGameHost)))
        shout(ZV_MSG("NotifyRoll"), moved);
    // Noted before the shout, so that an arrival reported during it already finds the id.
    movingId_ = p->id();
    shout(ZV_MSG("MoveActivePlayer"), p);
}

void Movement::onRollResult(int32_t sum) {
    if (Player* p = activePlayer()) logAction(p->playerName() + Vocab::copy("rolled") + std::to_string(sum) + ".");
}

void Movement::onActivePlayerMoved() {
    Player* p = activePlayer();
    if (!p) return;
    // One arrival lands one move: a second arrival (of a piece whose move another one replaced)
    // and one of a move made in an earlier turn land nobody.
    const int32_t moved = std::exchange(movingId_, -1);
    if (moved != p->id()) {
        if (moved == -1) log("[GameSession] a piece arrived with no move under way: ignored");
        else log("[GameSession] the piece of player", moved, "arrived in the turn of player", p->id(), ": ignored");
        return;
    }
    // The same test as for NotifyRoll, except that offline it always passes: online, one arrival
    // seen on several devices must start the action on the player's own device alone.
    if (!GameSession::onlineGameSession || p->isLocalPlayer() || (p->isAIPlayer() && GameSession::isGameHost))
        shout(ZV_MSG("DoBoardAction"), p);
}

void Movement::onShowPayday(bool moneyfluxDay) {
    Player* p = activePlayer();
    if (!p) return;
    if (moneyfluxDay) {
        const int32_t income = p->passiveIncome();
        p->setCash(p->cash() + income);
        shout(ZV_MSG("PlaySound"), "payday_land");
        refreshStatement();
        logAction(p->playerName() + Vocab::copy("hadmoneyflux"));
        shout(ZV_MSG("ShowPaydayAmount"), p->id(), static_cast<double>(income));
        action()->delayMSWith(1000, "delayEndPayday", false);
        return;
    }
    // A salary of 3000 with 500 passive income and 2000 expenses pays 1500. The first term is a
    // double, so the whole sum is free of int32 overflow.
    const double flow = static_cast<double>(p->salary()) + p->passiveIncome() - p->totalExpenses();
    p->setCash(p->cash() + flow);
    // Tested after the flow is added, so savings can carry a negative payday; only a debt left
    // over makes the player bankrupt.
    if (p->cash() < 0) {
        p->setCash(0);
        p->setBankruptCount(3);
        refreshStatement();
        logAction(p->playerName() + Vocab::copy("isbankrupt"));
        action()->delayMSWith(1000, "delayEndPayday", true);
    } else {
        shout(ZV_MSG("PlaySound"), "payday_land");
        logAction(p->playerName() + Vocab::copy("receivedpayday"));
        refreshStatement();
        action()->delayMSWith(1000, "delayEndPayday", false);
    }
    // Shows the full flow, also when the cash was raised to 0 after it.
    shout(ZV_MSG("ShowPaydayAmount"), p->id(), flow);
}

void Movement::delayEndPayday(bool bankrupt) {
    Player* p = activePlayer();
    if (!p) return;
    if (bankrupt) shout(ZV_MSG("ShowCard"), p->isAIPlayer() ? "bankruptLoseCard" : "bankrupt", p);
    else session().turns()->endTurn();
}
