// The card dialog: a card shown and hidden a thousand times in a row on the game screen, the dialog
// built from its template each time, on the headless runtime with the shipped data and atlases.
// Targets: under 0.5 ms a card, and no more live objects after the run than before it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "../tests/widgets/game/GameBoot.h"
#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/SoundLibrary.h"
#include "app/TextureLoader.h"
#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "platform/HeadlessRuntime.h"
#include "platform/gpu2d/Display.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnHost.h"
#include "widgets/game/CardWidget.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvSound.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvScreenT.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"

namespace {

int64_t liveObjects() {
    int64_t n = zvp::g2d::Node::liveCount();
    for (const zv::ClassInfo* c : zv::ClassRegistry::all()) n += c->alive;
    return n;
}

struct Table {
    Table() {
        zvLog::setTrace(false);
        zv::resetForTests();
        zv::setClock(&clock);
        const auto root = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(root);
        zvURLLoader::setDataRoot(root.string());
        zv::runtime().launchParams["path"] = "data";
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768});
        host = std::make_unique<tnHost>(*runtime);
        zv::runtime().supportsTouch = false;
        app = zv::init<zvApp>();
        flow = zv::create<zvElement>();  // the screen controller
        booted = bootGame(clock, *host);
        flow->screen()->change(GameScreen::staticClass());
        zv::List seats;
        for (int i = 0; i < 6; ++i) {
            PlayerSlot s;
            s.slotStatus = i == 0 ? "player" : i == 1 ? "bot" : "empty";
            s.slotIndex = i;
            s.playerId = 100 + i;
            s.dreamId = 0;
            s.playerName = "Ann";
            seats.push(zv::Value(s.toRecord()));
        }
        zv::shout(ZV_MSG("PartySet"), seats);
    }
    ~Table() {
        delete app;
        host.reset();
        zv::resetForTests();
        zv::runtime().launchParams.clear();
        zv::setClock(nullptr);
        zvLog::setTrace(true);
        std::filesystem::current_path(cwd);
    }
    bool ready() const { return booted && PlayerFactory::current(); }
    /// One card shown to the local player and hidden again, then the end of the tick.
    void card(const char* kind) {
        zv::shout(ZV_MSG("ShowCard"), kind, PlayerFactory::current()->playerAt(0));
        zv::shout(ZV_MSG("HideCard"));
        zvFactory::poolRecycledObjects();
        zvFactory::collectGarbage();
    }
    zv::ManualClock clock;
    std::filesystem::path cwd;
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    std::unique_ptr<tnHost> host;
    zvApp* app = nullptr;
    zvElement* flow = nullptr;
    bool booted = false;
};

/// A thousand cards of the kinds in turn, after one of each has filled the pools and caches.
void showAndHide(benchmark::State& state, const std::vector<const char*>& kinds) {
    Table table;
    if (!table.ready()) {
        state.SkipWithError("the shipped data and atlases did not load");
        return;
    }
    for (const char* k : kinds) table.card(k);  // pools and caches filled once
    for (int i = 0; i < 300; ++i) zv::MainLoop::advance(table.clock, 1000.0 / 30, [&] { table.host->pumpEvents(); });
    // A thousand cards in a burst play hundreds of sounds at once: their pool then holds that many
    // sounds with the tools each keeps. It is emptied on both sides of the count.
    const auto emptySoundPool = [] {
        zvFactory::poolRecycledObjects();
        zvFactory::flush(zvSound::staticClass());
    };
    emptySoundPool();
    const int64_t before = liveObjects();
    double seconds = 0;
    int64_t cards = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < 1000; ++i) table.card(kinds[i % kinds.size()]);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cards += 1000;
    }
    // The effects the cards played end on the clock; then everything a card made must be gone.
    for (int i = 0; i < 300; ++i) zv::MainLoop::advance(table.clock, 1000.0 / 30, [&] { table.host->pumpEvents(); });
    emptySoundPool();
    const int64_t growth = liveObjects() - before;
    state.counters["ms/card"] = 1000.0 * seconds / static_cast<double>(cards);
    state.counters["liveGrowth"] = static_cast<double>(growth);
    if (growth > 0) state.SkipWithError("live objects grew over the run");
}

void BM_ShowAndHide1000Cards(benchmark::State& state) { showAndHide(state, {"endcard", "baby", "tax", "skip"}); }
BENCHMARK(BM_ShowAndHide1000Cards)->Unit(benchmark::kMillisecond);

// Deal and market cards drawn from the shipped decks: share, property and sale faces.
void BM_ShowAndHide1000DealCards(benchmark::State& state) {
    showAndHide(state, {"deal", "smalldeal", "bigdeal", "market"});
}
BENCHMARK(BM_ShowAndHide1000DealCards)->Unit(benchmark::kMillisecond);
}  // namespace

