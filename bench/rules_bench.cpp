// The turn engine's hot paths through the bus, with six players listening: a payday, and a whole
// move (throw, payday stop, rest of the roll) answered by a zero-wait table.
#include <benchmark/benchmark.h>

#include <memory>

#include "models/GameSession.h"
#include "models/Movement.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/zvActionT.h"
#include "support/HeadlessTable.h"
#include "zelvane/zv.h"

/// Answers the engine at once, as the game table would after its waits, and counts every message
/// of a turn that passes the bus.
class RulesBenchTable : public HeadlessTable {
    ZV_CLASS(RulesBenchTable, HeadlessTable)
public:
    int64_t messages = 0;
    /// Counts a message, whatever it carries.
    void count(zv::Args) { ++messages; }

protected:
    void noted(std::string_view, std::string_view, const zv::Value&) override { ++messages; }
};
ZV_REGISTER(RulesBenchTable, "bench", zv::IListener)
void RulesBenchTable::bind(zv::Binder<RulesBenchTable>& b) {
    for (const char* m : {"onActivePlayerMoved", "onRollDie", "onRollResult", "onShowRemoteRoll", "onShowPayday",
                          "onShowPaydayAmount", "onPlaySound", "onLogAction", "onUpdateStatementSheet",
                          "onRefreshHeader", "onHideCard", "onHideSheet", "onRequestRollDice", "onUpdateBoard"})
        b.method<&RulesBenchTable::count>(m);
}

namespace {

struct RulesWorld {
    RulesWorld() {
        zv::resetForTests();
        zvLog::setTrace(false);
        zv::setClock(&clock);
        zv::Random::seed(1);
        root = std::make_unique<zvApp>();
        zvTime::start();
        const zv::Record career{{"title", "Teacher"},       {"salary", 3000.0},         {"taxes", 580.0},
                                {"mortgagePayment", 400.0}, {"carLoanPayment", 100.0},  {"creditCardPayment", 60.0},
                                {"retailPayment", 50.0},    {"otherExpenses", 690.0},   {"savings", 520.0}};
        zv::Globals::set("careers", zv::Value(zv::Record{{"careerData", zv::Value(zv::List{zv::Value(career)})}}),
                         this);
        auto text = [](const char* t) { return zv::Value(zv::Record{{"copy", t}}); };
        zv::Globals::set("vocab",
                         zv::Value(zv::Record{{"rolled", text(" rolled ")},
                                              {"receivedpayday", text(" got paid")},
                                              {"botColor", zv::Value(zv::Record{{"copy2", "Green"}, {"copy4", "Blue"},
                                                                                {"copy6", "Grey"}})}}),
                         this);
        zvApp::create<GameSession>();
        zvApp::create<PlayerFactory>();
        table = zvApp::create<RulesBenchTable>();
        table->zeroWaits = true;
        table->populate();
        zv::List seats;
        for (int i = 0; i < 6; ++i) {
            PlayerSlot s;
            s.slotStatus = i % 2 ? "bot" : "player";
            s.playerName = "P" + std::to_string(i);
            seats.push(zv::Value(s.toRecord()));
        }
        zv::shout(ZV_MSG("PartySet"), seats);
        session = dynamic_cast<GameSession*>(GameSession::staticClass().singleton);
        player = session->activePlayer();
    }
    ~RulesWorld() {
        root.reset();
        zv::resetForTests();
    }
    zv::ManualClock clock;
    std::unique_ptr<zvApp> root;
    RulesBenchTable* table = nullptr;
    GameSession* session = nullptr;
    Player* player = nullptr;
};

void BM_Payday(benchmark::State& state) {
    RulesWorld w;
    const zv::Symbol payday = zv::Symbol::forMessage("ShowPayday");
    for (auto _ : state) {
        zvObject::shout(payday, false);
        w.session->movement()->action()->cancel("delayEndPayday");
        // The end of the tick: pooled calls go back to their pool, released objects are freed.
        zvFactory::poolRecycledObjects();
        zvFactory::collectGarbage();
    }
    state.counters["shouts/payday"] =
        benchmark::Counter(static_cast<double>(w.table->messages) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Payday);

// A throw of 6 from space 3: stop on the payday at 5, paid, one second later the other 4 steps.
void BM_FullMoveWithPayday(benchmark::State& state) {
    RulesWorld w;
    const zv::Symbol roll = zv::Symbol::forMessage("RequestRollDice");
    for (auto _ : state) {
        w.player->setBoardPosition(3);
        w.table->dice = {6};
        zvObject::shout(roll);
        zv::MainLoop::advance(w.clock, 1100);
        if (w.player->boardPosition() != 9) state.SkipWithError("the move did not finish");
    }
    state.counters["shouts/turn"] =
        benchmark::Counter(static_cast<double>(w.table->messages) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FullMoveWithPayday);

}  // namespace
