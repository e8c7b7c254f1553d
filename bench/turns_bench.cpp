// Whole six-player games, bot-free, played headless with zero waits: a table that answers every
// move at once and the scripted card dialog of the tests pressing the buttons. Reports games per
// second, the messages the table receives per game, heap allocations per turn and peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

#include "models/GameSession.h"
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
#include "zelvane/zv.h"
#include "zelvane/zvApp.h"
#include "support/CardScript.h"
#include "support/HeadlessTable.h"
#include "support/ScriptedContent.h"

// Heap allocations of the whole process, counted where every allocation ends up (operator new
// included). Left out under the sanitizers, which own the allocator there.
#if !defined(__SANITIZE_ADDRESS__)
namespace {
std::atomic<int64_t> gMallocs{0};
}
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}
int64_t mallocCount() { return gMallocs.load(std::memory_order_relaxed); }
#else
int64_t mallocCount() { return 0; }
#endif

/// The game table with no waits: moves land at once, dice come from the seeded generator; every
/// message of the game that reaches it is counted.
class TurnsBenchTable : public HeadlessTable {
    ZV_CLASS(TurnsBenchTable, HeadlessTable)
public:
    int64_t messages = 0;
    /// Counts a message, whatever it carries.
    void count(zv::Args) { ++messages; }

protected:
    void noted(std::string_view, std::string_view, const zv::Value&) override { ++messages; }
};
ZV_REGISTER(TurnsBenchTable, "bench", zv::IListener)
void TurnsBenchTable::bind(zv::Binder<TurnsBenchTable>& b) {
    // The rest of what the game model tells the table, counted only.
    for (const char* m :
         {"onActivePlayerMoved", "onRollDie", "onRollResult", "onShowRemoteRoll", "onShowPaydayAmount", "onPlaySound",
          "onLogAction", "onUpdateStatementSheet", "onRefreshHeader", "onHideCard", "onHideSheet", "onUpdateBoard",
          "onAttachPlayer", "onHideQueueTop", "onShowQueueTop", "onStopSkipTimer", "onTurnComplete",
          "onActivateStatement", "onDeactivateStatement", "onDreamUpdated", "onUpdateDreamCard", "onWinner",
          "onDeactivateTimer", "onUpdateActivePlayerStats", "onPermanentlyBankruptPlayer", "onSetupBoard",
          "onMarkInvestmentPurchased", "onUpdateDreamCount", "onUpdateDreamPieceText", "onShowQueueCardMessage"})
        b.method<&TurnsBenchTable::count>(m);
}

/// The off-line connector: every turn passes at once.
class TurnsBenchConnector : public zvElement {
    ZV_CLASS(TurnsBenchConnector, zvElement)
public:
    void onRequestNextPlayer() { shout(ZV_MSG("NextPlayer")); }
};
ZV_REGISTER(TurnsBenchConnector, "bench", zv::IListener)
void TurnsBenchConnector::bind(zv::Binder<TurnsBenchConnector>& b) {
    b.method<&TurnsBenchConnector::onRequestNextPlayer>("onRequestNextPlayer");
}

namespace {

struct TurnsWorld {
    TurnsWorld() {
        zv::resetForTests();
        zvLog::setTrace(false);
        zv::setClock(&clock);
        root = std::make_unique<zvApp>();
        zvTime::start();
        auto set = [this](const char* k, const zv::Value& v) { zv::Globals::set(k, v, this); };
        const zv::Record career{{"title", "Teacher"},       {"salary", 3000.0},        {"taxes", 580.0},
                                {"mortgagePayment", 400.0}, {"carLoanPayment", 100.0}, {"creditCardPayment", 60.0},
                                {"retailPayment", 50.0},    {"otherExpenses", 690.0},  {"savings", 520.0},
                                {"childPerExpense", 160.0}, {"mortgageLiability", 46000.0},
                                {"carLoanLiability", 5000.0}, {"creditCardLiability", 2000.0},
                                {"retailDebtLiability", 1000.0}};
        set("careers", zv::Value(zv::Record{{"careerData", zv::Value(zv::List{zv::Value(career)})}}));
        // Every text the turn logs, short, so that no lookup misses.
        zv::Record vocab;
        for (const char* g : {"rolled", "receivedpayday", "isbankrupt", "hadmoneyflux", "turn", "skipturnbankrupt",
                              "dreamopportunity", "wasdownsized", "wasdivorced", "wasaudited", "wassued", "ftcharity",
                              "passcharity", "hadbaby", "familylimit", "qzstartup", "soldstartup", "soldprop", "8plex",
                              "passdeal", "boatLaon", "creditLoan", "nobankrupt", "bankruptlose", "wongame",
                              "escaperace"})
            vocab.set(g, zv::Value(zv::Record{{"copy", " text"}}));
        for (const char* g : {"takeLoan", "earndeal", "gavecharity", "inflation", "renatlfee", "paydoodad", "payloan",
                              "skipturndownsize"})
            vocab.set(g, zv::Value(zv::Record{{"copy1", " a"}, {"copy2", " b"}, {"copy3", " c"}}));
        set("vocab", zv::Value(vocab));
        scripted::loadContent(this);
        zvApp::create<GameSession>();
        zvApp::create<PlayerFactory>();
        table = zvApp::create<TurnsBenchTable>();
        table->zeroWaits = true;
        table->onCard = [this](const std::string& kind, zv::Value target) { script.show(kind, target); };
        zvApp::create<TurnsBenchConnector>();
    }
    ~TurnsWorld() {
        root.reset();
        zv::resetForTests();
    }

    /// One whole game from the party to its end card; false when it stalls or runs too long.
    bool play(uint64_t seed) {
        zv::shout(ZV_MSG("CleanupGame"));
        table->populate();
        zv::Random::seed(seed);
        script = CardScript();
        script.seed = seed;
        script.defer = true;
        zv::List seats;
        for (int i = 0; i < 6; ++i) {
            PlayerSlot s;
            s.slotStatus = "player";
            s.slotIndex = i;
            s.playerId = 100 + i;
            s.dreamId = i % 3;
            s.playerName = "P" + std::to_string(i + 1);
            seats.push(zv::Value(s.toRecord()));
        }
        zv::shout(ZV_MSG("PartySet"), seats);
        zv::shout(ZV_MSG("BeginGame"), false);
        for (int pass = 0; pass < 1000000 && script.ending.empty(); ++pass) {
            zv::MainLoop::runOnce();
            if (script.ending.empty() && zv::MainLoop::drainPosted() == 0) {
                // Nothing to answer: on to the next delayed call (the pause after a payday).
                const double next = zvTime::nextDueMs();
                if (!(next > clock.nowMs()) || next == std::numeric_limits<double>::infinity()) return false;
                clock.set(next);
            }
        }
        turns += script.turns;
        return !script.ending.empty();
    }

    zv::ManualClock clock;
    std::unique_ptr<zvApp> root;
    TurnsBenchTable* table = nullptr;
    CardScript script;
    int64_t turns = 0;
};

int64_t peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_WholeScriptedGame(benchmark::State& state) {
    TurnsWorld w;
    uint64_t seed = 1;
    int64_t games = 0;
    const int64_t mallocsBefore = mallocCount();
    for (auto _ : state) {
        if (!w.play(seed++)) {
            state.SkipWithError("a game did not reach its end");
            break;
        }
        ++games;
    }
    const double g = static_cast<double>(std::max<int64_t>(games, 1));
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["turns/game"] = static_cast<double>(w.turns) / g;
    state.counters["messages/game"] = static_cast<double>(w.table->messages) / g;
    state.counters["allocs/turn"] =
        static_cast<double>(mallocCount() - mallocsBefore) / static_cast<double>(std::max<int64_t>(w.turns, 1));
    state.counters["peak_rss_MB"] = static_cast<double>(peakRssKb()) / 1024.0;
}
BENCHMARK(BM_WholeScriptedGame)->Unit(benchmark::kMillisecond);

}  // namespace
