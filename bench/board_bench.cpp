// The game screen's board and headers: one 1024 x 768 frame on the offscreen GL runtime with the
// board picture and its space faces, six pieces, six badges with the header buttons, six dream
// markers and two taken investments, on the game's own data and atlases: the game's CPU time per
// frame (and, as "allThreads", with the CPU time of llvmpipe's rasterising threads, most of it the
// fill of the board picture), and the frame's draw calls as the counter "batches".
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "TextureGroupLoads.h"
#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/TextureLoader.h"
#include "app/Vocab.h"
#include "gamedata/Constants.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "platform/HeadlessRuntime.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnHost.h"
#include "widgets/game/BoardWidget.h"
#include "widgets/game/HeaderWidget.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/zv.h"

namespace {


class BoardBenchApp : public zvApp {
public:
    using zvApp::zvApp;
    void onCreate() override {
        zv::create<TextureGroupLoads>();
        zv::create<Scene>();
        zv::create<DataLoader>();
        zv::create<TextureLoader>();
        zv::create<Vocab>();
        zv::create<GameSession>();
        zv::create<PlayerFactory>();
    }
};

/// The game's start-up on the build's data folder, then a party of six on the board.
struct BoardBench {
    BoardBench() {
        zvLog::setTrace(false);
        zv::resetForTests();
        zv::setClock(&clock);
        TextureGroupLoads::ready = false;
        cwd = std::filesystem::current_path();
        const auto build = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
        std::filesystem::current_path(build);
        zvURLLoader::setDataRoot(build.string());
        zv::runtime().launchParams["path"] = "data";
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = true});
        if (!runtime->hasGl()) return;
        host = std::make_unique<tnHost>(*runtime);
        app = zv::init<BoardBenchApp>();
        for (int i = 0; i < 3000 && !(TextureGroupLoads::ready && !zv::Globals::get("fasttrack").isNothing()); ++i) {
            zv::MainLoop::advance(clock, 1000.0 / 30, [this] { host->pumpEvents(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!TextureGroupLoads::ready) return;
        zv::create<BoardWidget>();
        zv::create<HeaderWidget>();
        zv::List seats;
        for (size_t i = 0; i < 6; ++i) {
            PlayerSlot s;
            s.slotStatus = i == 0 ? "player" : "bot";
            s.color = static_cast<int32_t>(Constants::COLORARRAY[i]);
            s.slotIndex = static_cast<int32_t>(i);
            s.playerId = 100 + static_cast<int32_t>(i);
            s.dreamId = static_cast<int32_t>(i * 2);
            s.dream = zv::Globals::get("dreams")[i * 2]["id"].toString();
            s.playerName = "Player";
            seats.push(zv::Value(s.toRecord()));
        }
        zv::shout(ZV_MSG("PartySet"), seats);
        PlayerFactory* f = PlayerFactory::current();
        zv::shout(ZV_MSG("SetupHeader"), f->players);
        zv::shout(ZV_MSG("CreatePlayerPieces"), f->players);
        for (size_t i = 0; i < f->count(); ++i) {
            Player* p = f->playerAt(i);
            p->setBoardPosition(static_cast<double>(i * 4));
            zv::shout(ZV_MSG("AttachPlayer"), p);
            zv::shout(ZV_MSG("DreamUpdated"), p, true);
        }
        for (int32_t id : {23, 43}) zv::shout(ZV_MSG("MarkInvestmentPurchased"), id);
        zv::MainLoop::advance(clock, 3000);
        ok = true;
    }
    ~BoardBench() {
        delete app;
        host.reset();
        runtime.reset();
        zv::runtime().launchParams.clear();
        std::filesystem::current_path(cwd);
        zv::resetForTests();
        zv::setClock(nullptr);
        zvLog::setTrace(true);
    }

    zv::ManualClock clock;
    std::filesystem::path cwd;
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    std::unique_ptr<tnHost> host;
    zvApp* app = nullptr;
    bool ok = false;
};

void BM_FrameOfTheBoardWithSixPiecesAndBadges(benchmark::State& state) {
    BoardBench bench;
    if (!bench.ok || !tnGpuScene::framework() || !tnGpuScene::framework()->renderer()) {
        state.SkipWithError("no offscreen GL context or no game data");
        return;
    }
    zvp::Renderer2D* r = tnGpuScene::framework()->renderer();
    for (auto _ : state) {
        tnGpuScene::nextFrame();
        benchmark::DoNotOptimize(r->readPixel(0, 0));  // waits for the frame to finish
    }
    state.counters["batches"] = tnGpuScene::framework()->lastStats().batches;
    state.counters["vertices"] = tnGpuScene::framework()->lastStats().vertices;
}
BENCHMARK(BM_FrameOfTheBoardWithSixPiecesAndBadges)->Unit(benchmark::kMillisecond);
// The same with the CPU time of every thread, llvmpipe's rasterisers included.
BENCHMARK(BM_FrameOfTheBoardWithSixPiecesAndBadges)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Name("BM_FrameOfTheBoardWithSixPiecesAndBadges/allThreads");

}  // namespace

