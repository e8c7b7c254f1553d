// Bot decisions: the director's answers over a mix of cards, a bot's deal answered through the bus
// (deal space -> small deal -> 120 shares -> end card), and whole six-bot games on the shipped
// content with zero waits, next to the scripted games of the turn benchmarks.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "directors/MakeBotDecision.h"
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
#include "support/BotDialog.h"
#include "support/HeadlessTable.h"
#include "support/ShippedContent.h"
#include "zelvane/zv.h"

/// Presses what the bot decides for the cards of a deal space, as the card dialog would.
class BotBenchDialog : public zvElement {
    ZV_CLASS(BotBenchDialog, zvElement)
public:
    // Stays null until BotWorld has seated the party and assigns it; each decision is asked on
    // behalf of this player.
    Player* bot = nullptr;
    zv::Record share;
    // Counts the questions asked, whatever the answer. A bought deal adds three (deal, smalldeal,
    // stockBuyCard) and each end card one more.
    int64_t presses = 0;
    // Runs on the ShowCard message. Kinds other than "deal" and "endcard" are ignored, and the
    // answer to an end card is not used.
    void onShowCard(const std::string& kind) {
        if (kind == "deal") {
            if (decide("deal", zv::Record(nullptr)) != "buy") return;
            // The same share record serves both questions. The second is asked only if the first
            // answer is "buy", so a refusal shortens the count in presses.
            if (decide("smalldeal", share) == "buy" && decide("stockBuyCard", share) == "buy")
                shout(ZV_MSG("AttemptDealPurchase"), share, 120);
        } else if (kind == "endcard") {
            decide(kind, zv::Record(nullptr));
        }
    }
    // Goes through request() on the decision class rather than calling its static decide(), so the
    // cost of the bus is included. A null record is passed on as an empty Value.
    std::string decide(const std::string& kind, const zv::Record& card) {
        ++presses;
        return request(MakeBotDecision::staticClass(), kind, bot, card ? zv::Value(card) : zv::Value()).toString();
    }
};
ZV_REGISTER(BotBenchDialog, "bench", zv::IListener)
void BotBenchDialog::bind(zv::Binder<BotBenchDialog>& b) { b.method<&BotBenchDialog::onShowCard>("onShowCard"); }

namespace {

// A minimal game without screens: one career, the session, the factory, the dialog and six bots.
// The globals are set before the party is seated, and the bot is read only after PartySet.
struct BotWorld {
    BotWorld() {
        zv::resetForTests();
        zvLog::setTrace(false);
        zv::setClock(&clock);
        // A fixed seed starts each world from the same random sequence.
        zv::Random::seed(1);
        root = std::make_unique<zvApp>();
        zvTime::start();
        const zv::Record career{{"title", "Teacher"}, {"salary", 3000.0}, {"taxes", 580.0}, {"savings", 520.0}};
        zv::Globals::set("careers", zv::Value(zv::Record{{"careerData", zv::Value(zv::List{zv::Value(career)})}}),
                         this);
        zv::Globals::set("vocab", zv::Value(zv::Record{{"soldprop", zv::Value(zv::Record{{"copy", " sold "}})}}), this);
        zvApp::create<GameSession>();
        zvApp::create<PlayerFactory>();
        dialog = zvApp::create<BotBenchDialog>();
        zv::shout(ZV_MSG("BoardsPopulated"), 24, 48);
        zv::List seats;
        // Only the status is filled in; the other fields of the slot keep their defaults.
        for (int i = 0; i < 6; ++i) {
            PlayerSlot s;
            s.slotStatus = "bot";
            seats.push(zv::Value(s.toRecord()));
        }
        zv::shout(ZV_MSG("PartySet"), seats);
        // The active player is looked up through the session's singleton, then handed to the
        // dialog, which cannot answer for anyone before that.
        session = dynamic_cast<GameSession*>(GameSession::staticClass().singleton);
        bot = session->activePlayer();
        dialog->bot = bot;
        dialog->share = zv::Record{{"type", "stock"}, {"key", "ZLV"}, {"cost", 5.0}};
    }
    // The application goes first, then the library state. The clock is a member, so it still
    // exists while both are taken down.
    ~BotWorld() {
        root.reset();
        zv::resetForTests();
    }
    zv::ManualClock clock;
    std::unique_ptr<zvApp> root;
    BotBenchDialog* dialog = nullptr;
    GameSession* session = nullptr;
    Player* bot = nullptr;
};

// Calls the static decide() directly, which leaves the request out of the time. Compare
// BM_BotDecisionByRequest, which takes the longer way.
void BM_BotDecisions(benchmark::State& state) {
    BotWorld w;
    const std::pair<const char*, zv::Record> cards[] = {
        {"deal", zv::Record(nullptr)},
        {"smalldeal", zv::Record{{"type", "stock"}, {"key", "ZLV"}, {"cost", 25.0}}},
        {"bigdeal", zv::Record{{"downpay", 20000.0}}},
        {"doodad", zv::Record{{"cost", 100.0}}},
        {"market", zv::Record{{"type", "sell"}, {"key", "PLEX"}, {"cost", 1000.0}}},
        {"startturn", zv::Record(nullptr)},
        {"endcard", zv::Record(nullptr)},
        {"charity", zv::Record(nullptr)},
    };
    for (auto _ : state) {
        for (const auto& [kind, card] : cards) benchmark::DoNotOptimize(MakeBotDecision::decide(kind, w.bot, card));
    }
    // One iteration answers all eight cards, so 100 iterations are reported as 800 decisions.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(cards)));
}
BENCHMARK(BM_BotDecisions);

void BM_BotDecisionByRequest(benchmark::State& state) {
    BotWorld w;
    for (auto _ : state) benchmark::DoNotOptimize(w.dialog->decide("startturn", zv::Record(nullptr)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BotDecisionByRequest);

// A bot lands on a deal, takes the small deal and buys 120 shares; the end card follows.
void BM_BotDealThroughTheBus(benchmark::State& state) {
    BotWorld w;
    // Made once, so that turning the name into a symbol is not part of the timed loop.
    const zv::Symbol show = zv::Symbol::forMessage("ShowCard");
    for (auto _ : state) {
        // 120 shares at 5 come to 600, so 5000 would cover only eight deals. Setting the cash on
        // each pass keeps the bot able to buy.
        w.bot->setCash(5000);
        zvObject::shout(show, "deal", w.bot);
        // Clean-up belongs to the timed turn and keeps discarded objects from piling up from one
        // pass to the next.
        zvFactory::poolRecycledObjects();
        zvFactory::collectGarbage();
    }
    // Proves that each pass really bought: after 1000 passes the bot must hold 120000 shares. A
    // bot that declined would otherwise look like a fast one.
    if (w.bot->StockAmount("ZLV") != static_cast<int32_t>(120 * state.iterations()))
        state.SkipWithError("the bot did not buy its shares");
    state.counters["decisions/turn"] = benchmark::Counter(static_cast<double>(w.dialog->presses) /
                                                          static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BotDealThroughTheBus);

}  // namespace

// The off-line connector of a whole game: starts it and passes every turn at once.
class BotGameConnector : public zvElement {
    ZV_CLASS(BotGameConnector, zvElement)
public:
    // Runs on over all games and is not reset, so a game's own turns are the difference from the
    // value at its start.
    int64_t turns = 0;
    // Answers from inside the request itself, so passing the turn needs no clock time here.
    void onRequestNextPlayer() {
        ++turns;
        shout(ZV_MSG("NextPlayer"));
    }
    void onPartyCreated() { shout(ZV_MSG("BeginGame"), false); }
};
ZV_REGISTER(BotGameConnector, "bench", zv::IListener)
void BotGameConnector::bind(zv::Binder<BotGameConnector>& b) {
    b.method<&BotGameConnector::onRequestNextPlayer>("onRequestNextPlayer").method<&BotGameConnector::onPartyCreated>("onPartyCreated");
}

namespace {

// VmHWM is the peak resident size in kB: a line with 51200 kB gives 50. It covers the whole
// process, including benchmarks that ran earlier in it. Without such a line the result is 0.
double peakMegabytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Six bots from the first card to the win, the card dialog's second replaced by the next tick.
void BM_SixBotGame(benchmark::State& state) {
    zv::ManualClock clock;
    zv::resetForTests();
    zvLog::setTrace(false);
    zv::setClock(&clock);
    auto root = std::make_unique<zvApp>();
    zvTime::start();
    const int owner = 0;
    if (!shipped::loadContent(&owner)) {
        state.SkipWithError("no shipped content");
        return;
    }
    zvApp::create<GameSession>();
    zvApp::create<PlayerFactory>();
    auto* table = zvApp::create<HeadlessTable>();
    table->zeroWaits = true;
    auto* board = zvApp::create<BotGameConnector>();
    auto* dialog = zvApp::create<BotDialog>();
    dialog->waitMS = 0;
    // Game n plays with seed n, starting at 1, so an unfinished game can be played again from its
    // number.
    uint64_t seed = 0;
    int64_t unfinished = 0;
    for (auto _ : state) {
        zv::Random::seed(++seed);
        zv::shout(ZV_MSG("CleanupGame"));
        // Must be emptied before play starts: the text left by the last game would end the waiting
        // loop below at once.
        dialog->gameEnd.clear();
        table->populate();
        // The cap of 5000 turns is counted from here, for this game alone.
        const int64_t before = board->turns;
        zv::List seats;
        for (int i = 0; i < 6; ++i) {
            PlayerSlot s;
            s.slotStatus = "bot";
            s.color = static_cast<int32_t>(i);
            s.slotIndex = i;
            s.dreamId = 0;
            s.dream = "0";
            seats.push(zv::Value(s.toRecord()));
        }
        zv::shout(ZV_MSG("PartySet"), seats);
        while (dialog->gameEnd.empty() && board->turns - before < 5000) zv::MainLoop::advance(clock, 10000);
        // An empty text after the loop means that the turn cap stopped the game. The run goes on
        // and the error is reported at the end.
        if (dialog->gameEnd.empty()) ++unfinished;
    }
    state.SetItemsProcessed(state.iterations());
    // An average over the games: 600 turns in three games give 200.
    state.counters["turns/game"] =
        benchmark::Counter(static_cast<double>(board->turns) / static_cast<double>(state.iterations()));
    state.counters["peakMB"] = peakMegabytes();
    if (unfinished) state.SkipWithError("a game hit the turn cap");
    root.reset();
    zv::resetForTests();
}
BENCHMARK(BM_SixBotGame)->Unit(benchmark::kMillisecond);

}  // namespace
