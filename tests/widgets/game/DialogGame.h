#pragma once
// A whole game of bots through the real card dialog on the game screen: the bots answer every card
// by the dialog's own delayed decision and press, with zero waits (the board's moves arrive at once
// and the dice are thrown by numbers), and the rule engine's invariants are checked after every
// turn. Expects the game booted and the game screen current (TableFixture, or a benchmark's boot).
// Used by the soak test and the benchmark.
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "models/BoardTracks.h"
#include "models/DiceThrow.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "screens/GameScreen.h"
#include "app/Vocab.h"
#include "widgets/game/BoardWidget.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/GameBoot.h"
#include "widgets/game/HeaderWidget.h"
#include "widgets/game/StandInFaces.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/tools/zvScreenT.h"
#include "zelvane/utils/zvNumbers.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"

/// The board and the dice of a game without waits: a move arrives at once, the card under the piece
/// is asked for, a throw (an investment's chance throw too) is drawn from the seeded generator.
/// Counts the turns and checks every player when the turn passes on; notes how the game ended.
class DialogGameTable : public zvElement {
    ZV_CLASS(DialogGameTable, zvElement)
public:
    int32_t turns = 0;
    std::string ending;
    std::vector<std::string> faults;
    /// Card kinds shown, counted.
    std::map<std::string, int> shown;

    /// Off when the board view is shown and moves the pieces itself.
    bool movesPieces = true;
    /// Runs after every turn (a test's watch on the game).
    std::function<void(int32_t turn)> afterTurn;
    /// Off where a run measures the game itself: the players are then checked once, at its end.
    bool checksEveryTurn = true;

    void onMoveActivePlayer(Player*) {
        if (movesPieces) shout(ZV_MSG("ActivePlayerMoved"));
    }
    void onDoBoardAction(Player* p) {
        if (movesPieces && p) BoardTracks::game().showCardUnder(*p);
    }
    void onMathRollDie(int32_t count) { DiceThrow::of(count, {}).report(); }
    void onRollDie3D(int32_t count) { DiceThrow::of(count, {}).report(); }
    /// The one die of an investment's chance throw, a bot's or a player's.
    void onRollMathChance() { DiceThrow::of(1, {}).report(true); }
    void onRollDie3DChance() { DiceThrow::of(1, {}).report(true); }
    void onMovePlayerPieceToFastTrack(Player* p) {
        if (p) p->setBoardPosition(BoardTracks::kFastTrackEntry);
    }
    void onShowCard(const std::string& kind, zv::Value, zv::Value) {
        ++shown[kind];
        if (kind == "dreamwin" || kind == "passivewin" || kind == "gameover") ending = kind;
    }
    /// A game on this device passes the turn at once, as the game-server connector does.
    void onRequestNextPlayer() { shout(ZV_MSG("NextPlayer")); }
    void onNextPlayer() {
        ++turns;
        if (checksEveryTurn) checkPlayers();
        if (afterTurn) afterTurn(turns);
    }
    /// The rule engine's invariants on every player.
    void checkPlayers() {
        const PlayerFactory* f = PlayerFactory::current();
        for (size_t i = 0; f && i < f->count(); ++i) {
            Player* p = f->playerAt(i);
            if (!p) {
                faults.push_back("a released player in the list");
                continue;
            }
            // Spelled out only for a fault: the check runs after every turn of every game.
            const auto who = [&] { return p->playerName() + " after turn " + std::to_string(turns) + ": "; };
            if (!std::isfinite(p->cash()) || p->cash() < 0) faults.push_back(who() + "cash " + zv::numberToString(p->cash()));
            if (p->loan() > 100000000u || p->loanPayment() > 10000000u) faults.push_back(who() + "a wrapped loan");
            if (p->boardPosition() >= (p->fastTrack() ? 48u : 24u))
                faults.push_back(who() + "off the board at " + std::to_string(p->boardPosition()));
            if (p->children() < 0 || p->children() > 3) faults.push_back(who() + "children " + std::to_string(p->children()));
            // A "brother" market card may take a property's income below 0; a wrapped figure is far below.
            if (p->passiveIncome() < -10000000 || p->totalExpenses() < 0)
                faults.push_back(who() + "a wrapped figure: passive income " + std::to_string(p->passiveIncome()) +
                                 ", expenses " + std::to_string(p->totalExpenses()));
            if (p->dreamCostMultiplier() < 1 || p->dreamCostMultiplier() > 9) faults.push_back(who() + "dream price");
        }
    }
};

namespace dialoggame {

/// Seats six bots in their seat colours with dreams spread over the track.
inline void seatSixBots() {
    const zv::List seats = partyRecords(std::vector<std::string>(6, "bot"), [](size_t) { return std::string(); });
    const zv::Value dreams = zv::Globals::get("dreams");
    for (size_t i = 0; i < seats.size(); ++i) {
        zv::Record r = seats[i].asRecord();
        r.set("dreamId", zv::Value(static_cast<int32_t>(i * 3)));
        r.set("dream", zv::Value(dreams[i * 3]["id"].toString()));
    }
    zv::shout(ZV_MSG("PartySet"), seats);
}

/// Plays one seeded game of six bots to its end or the turn cap. The board view, whose moves take
/// their time on the clock, steps aside for the table above; the card dialog stays the game's.
/// `step` advances the clock by that many milliseconds; `seated` runs once the party is made.
template <class Step, class Seated>
DialogGameTable* play(zvElement* flow, uint64_t seed, int32_t cap, Step&& step, Seated&& seated,
                      bool checksEveryTurn = true) {
    zv::Random::seed(seed);
    zv::shout(ZV_MSG("HideCard"));
    zv::shout(ZV_MSG("CleanupGame"));
    flow->screen()->hide(BoardWidget::staticClass());
    // A new game is set up on a new header, as a table shown again for it would be: the one of the
    // game before holds that game's players.
    flow->screen()->hide(HeaderWidget::staticClass());
    flow->screen()->show(HeaderWidget::staticClass());
    const BoardTracks& board = BoardTracks::game();
    zv::shout(ZV_MSG("BoardsPopulated"), board.size(false), board.size(true));
    auto* table = zv::create<DialogGameTable>();
    table->checksEveryTurn = checksEveryTurn;
    seatSixBots();
    seated();
    zv::shout(ZV_MSG("BeginGame"), false);
    // A turn takes a few steps; a game where none passes for this long waits on something forever.
    constexpr int32_t kIdleSteps = 500;
    int32_t seen = table->turns, idle = 0;
    while (table->ending.empty() && table->turns < cap && table->faults.empty()) {
        step(2000.0);
        if (table->turns != seen) {
            seen = table->turns;
            idle = 0;
        } else if (++idle > kIdleSteps) {
            const CardWidget* w = GameScreen::card();
            table->faults.push_back("no turn passed for " + std::to_string(kIdleSteps) + " steps; the card shown: " +
                                    (w ? w->activeState() : std::string("none")));
        }
    }
    table->checkPlayers();
    return table;
}

template <class Step>
DialogGameTable* play(zvElement* flow, uint64_t seed, int32_t cap, Step&& step) {
    return play(flow, seed, cap, step, [] {});
}

/// Leaves the first bot with expenses above its income, so that a payday takes its cash below 0.
inline void ruinFirstBot() {
    if (Player* p = PlayerFactory::current() ? PlayerFactory::current()->playerAt(0) : nullptr) {
        p->blob().set("salary", zv::Value(0));
        p->setCash(0);
    }
}

}  // namespace dialoggame
