// The game screen as a player sees it at 1024 x 768: the board with six pieces, the headers, the
// log footer with a screenful of lines, the open statement sheet and a card up for the human.
// - a drawn frame on the offscreen GL runtime (Mesa llvmpipe here): target under 8 ms of CPU and
//   under 60 draw calls ("batches");
// - the CPU the game takes in a real window while nothing moves (run under Xvfb when there is no
//   display): target under 2 % of one core, since a still frame is not drawn again.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "TextureGroupLoads.h"
#include "../tests/widgets/game/GameBoot.h"
#include "gamedata/Constants.h"
#include "models/BoardTracks.h"
#include "models/Player.h"
#include "models/PlayerSlot.h"
#include "platform/HeadlessRuntime.h"
#include "platform/SdlRuntime.h"
#include "platform/gpu2d/Framework.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "widgets/game/CardWidget.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvScreenT.h"
#include "zelvane/zvElement.h"

namespace {

/// CPU seconds of the whole process (every thread), or of the calling thread alone.
double cpuSeconds(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}


/// In a window the game's parts come once the GPU scene is ready, as in the game.
class WindowApp : public zvApp {
public:
    using zvApp::zvApp;
    void onCreate() override {
        TextureGroupLoads::ready = false;
        zv::create<TextureGroupLoads>();
        createGameParts();
    }
};

/// The game booted on a runtime, the game screen current, one human and five bots at the table,
/// the human's first card up, the sheet open and the log filled.
struct GameTable {
    explicit GameTable(zvp::IRuntime& runtime, zv::ManualClock* manual) {
        zvLog::setTrace(false);
        zv::resetForTests();
        if (manual) zv::setClock(manual);
        const auto root = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(root);
        zvURLLoader::setDataRoot(root.string());
        zv::runtime().launchParams["path"] = "data";
        zv::runtime().supportsTouch = false;
        host = std::make_unique<tnHost>(runtime);
        if (manual) {
            app = zv::init<zvApp>();
            booted = bootGame(*manual, *host);
        } else {
            app = zv::init<WindowApp>();
            booted = bootInRealTime();
        }
        flow = zv::create<zvElement>();  // the screen controller
        if (!booted) return;
        const BoardTracks& board = BoardTracks::game();
        zv::shout(ZV_MSG("BoardsPopulated"), board.size(false), board.size(true));
        flow->screen()->change(GameScreen::staticClass());
        zv::List seats;
        for (int i = 0; i < 6; ++i) {
            PlayerSlot s;
            s.slotStatus = i == 0 ? "player" : "bot";
            s.color = static_cast<int32_t>(Constants::COLORARRAY[static_cast<size_t>(i)]);
            s.slotIndex = i;
            s.playerId = 100 + i;
            s.dreamId = i;
            s.dream = zv::Globals::get("dreams")[static_cast<size_t>(i)]["id"].toString();
            s.playerName = i == 0 ? "Ann" : "";
            seats.push(zv::Value(s.toRecord()));
        }
        zv::shout(ZV_MSG("PartySet"), seats);
        zv::shout(ZV_MSG("BeginGame"), false);
        for (int i = 0; i < 12; ++i)
            zv::shout(ZV_MSG("LogAction"), "Line " + std::to_string(i) + ": Ann bought 100 shares of OK4U at 5 each.");
        zv::shout(ZV_MSG("ShowSheet"));
    }
    /// The same start-up as bootGame, once the window's GPU scene is up, on the real clock.
    bool bootInRealTime() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto loaded = [] { return zv::Globals::get("dreams").isList() && TextureGroupLoads::ready; };
        host->run([&] { return !loaded() && std::chrono::steady_clock::now() < end; });
        return loaded();
    }
    ~GameTable() {
        delete app;
        host.reset();
        zv::resetForTests();
        zv::runtime().launchParams.clear();
        zv::setClock(nullptr);
        zvLog::setTrace(true);
        std::filesystem::current_path(cwd);
    }
    bool ready() const { return booted && GameScreen::card() && tnGpuScene::framework() && tnGpuScene::framework()->renderer(); }

    std::filesystem::path cwd;
    std::unique_ptr<tnHost> host;
    zvApp* app = nullptr;
    zvElement* flow = nullptr;
    bool booted = false;
};

/// The table on the offscreen GL runtime and the manual clock, its slides ended; null (the
/// benchmark skipped) when there is no GL context or the game did not come up.
struct OffscreenTable {
    zv::ManualClock clock;
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    std::unique_ptr<GameTable> table;
    bool start(benchmark::State& state) {
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = true});
        if (!runtime->hasGl()) {
            state.SkipWithError("no offscreen GL context");
            return false;
        }
        table = std::make_unique<GameTable>(*runtime, &clock);
        if (!table->ready()) {
            state.SkipWithError("the game did not boot to a card on the game screen");
            return false;
        }
        for (int i = 0; i < 120; ++i) tick();  // the card's and the sheet's slides end
        return true;
    }
    void tick() { zv::MainLoop::advance(clock, 1000.0 / 30, [this] { table->host->pumpEvents(); }); }
    ~OffscreenTable() { table.reset(); }  // before the runtime
};

void BM_FrameOfTheGameScreenWithACardUp(benchmark::State& state) {
    OffscreenTable t;
    if (!t.start(state)) return;
    zvp::Renderer2D* r = tnGpuScene::framework()->renderer();
    for (auto _ : state) {
        if (tn3DScene::scene()) tn3DScene::drawFrame();
        else tnGpuScene::nextFrame();
        benchmark::DoNotOptimize(r->readPixel(0, 0));  // waits for the frame to finish
    }
    state.counters["batches"] = tnGpuScene::framework()->lastStats().batches;
    state.counters["vertices"] = tnGpuScene::framework()->lastStats().vertices;
    state.counters["textureBinds"] = tnGpuScene::framework()->lastStats().textureBinds;
}
BENCHMARK(BM_FrameOfTheGameScreenWithACardUp)->Unit(benchmark::kMillisecond);
// The same with the CPU time of every thread, llvmpipe's rasterisers included.
BENCHMARK(BM_FrameOfTheGameScreenWithACardUp)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Name("BM_FrameOfTheGameScreenWithACardUp/allThreads");

// One tick of the frame clock and one display frame found unchanged, as the window's loop runs
// them 30 times a second while nothing moves.
void BM_IdleTickOfTheGameScreen(benchmark::State& state) {
    OffscreenTable t;
    if (!t.start(state)) return;
    tnHost& host = *t.table->host;
    host.frame();
    const int drawn = host.framesDrawn();
    for (auto _ : state) {
        t.tick();
        host.frame();
    }
    state.counters["framesDrawn"] = host.framesDrawn() - drawn;
}
BENCHMARK(BM_IdleTickOfTheGameScreen)->Unit(benchmark::kMicrosecond);

void BM_IdleGameScreenInAWindow(benchmark::State& state) {
    std::string why;
    if (!zvp::SdlRuntime::displayAvailable(&why)) {
        state.SkipWithError(("no display: " + why).c_str());
        return;
    }
    std::string error;
    auto runtime = zvp::SdlRuntime::create({}, &error);
    if (!runtime) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    GameTable table(*runtime, nullptr);
    if (!table.ready()) {
        state.SkipWithError(table.booted ? "no card on the game screen" : "the game did not boot in 30 s");
        return;
    }
    const auto runFor = [&](double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        table.host->run([&] { return std::chrono::steady_clock::now() < end; });
    };
    runFor(2);  // the slides end and the last loads are drawn
    double cpu = 0, loop = 0, wall = 0;
    int drawn = 0;
    for (auto _ : state) {
        const int frames0 = table.host->framesDrawn();
        const double cpu0 = cpuSeconds(), loop0 = cpuSeconds(RUSAGE_THREAD);
        const auto t0 = std::chrono::steady_clock::now();
        runFor(5);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += cpuSeconds() - cpu0;
        loop += cpuSeconds(RUSAGE_THREAD) - loop0;
        drawn += table.host->framesDrawn() - frames0;
    }
    state.counters["cpuPercentOfACore"] = wall > 0 ? 100 * cpu / wall : 0;
    state.counters["mainLoopPercent"] = wall > 0 ? 100 * loop / wall : 0;
    state.counters["framesDrawn"] = drawn;
    state.counters["cardUp"] = GameScreen::card() ? 1 : 0;
}
BENCHMARK(BM_IdleGameScreenInAWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

