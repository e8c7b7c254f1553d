// Whole six-bot games through the real card dialog on the game screen, headless with zero waits:
// every card is answered by the dialog's own bot decision and press (faces the game has not built
// yet stand in, as in the tests). Reports games per second and the process's peak memory.
// Targets: at least 50 games a second, under 60 MB.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/widgets/game/DialogGame.h"
#include "../tests/widgets/game/GameBoot.h"
#include "platform/HeadlessRuntime.h"
#include "screens/GameScreen.h"
#include "tarnelle/tnHost.h"
#include "widgets/game/CardWidget.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvScreenT.h"

namespace {

double peakMegabytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_SixBotGameThroughTheCardDialog(benchmark::State& state) {
    zvLog::setTrace(false);
    zv::resetForTests();
    zv::ManualClock clock;
    zv::setClock(&clock);
    const auto root = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(root);
    zvURLLoader::setDataRoot(root.string());
    zv::runtime().launchParams["path"] = "data";
    auto runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768});
    auto host = std::make_unique<tnHost>(*runtime);
    zv::runtime().supportsTouch = false;
    zvApp* app = zv::init<zvApp>();
    zvElement* flow = zv::create<zvElement>();  // the screen controller
    const bool booted = bootGame(clock, *host);
    if (booted) flow->screen()->change(GameScreen::staticClass());
    CardWidget::setBotDelayMS(0);
    {
        standin::Faces faces;
        uint64_t seed = 0;
        int64_t turns = 0, unfinished = 0;
        std::string firstFault;  // the first game that went wrong, and how
        const auto step = [&](double ms) { zv::MainLoop::advance(clock, ms, [&] { host->pumpEvents(); }); };
        for (auto _ : state) {
            if (!booted) break;
            // The players are checked at each game's end; the soak test checks them after every turn.
            DialogGameTable* t = dialoggame::play(flow, ++seed, 3000, step, [] {}, false);
            turns += t->turns;
            if (t->ending.empty() || !t->faults.empty()) {
                if (!unfinished++)
                    firstFault = "seed " + std::to_string(seed) + ": " +
                                 (t->faults.empty() ? "no end after " + std::to_string(t->turns) + " turns" : t->faults.front());
            }
            t->release();
            zvFactory::poolRecycledObjects();
            zvFactory::collectGarbage();
        }
        state.SetItemsProcessed(state.iterations());
        state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["turns/game"] = static_cast<double>(turns) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
        state.counters["peakMB"] = peakMegabytes();
        if (!booted) state.SkipWithError("the shipped data and atlases did not load");
        else if (unfinished) {
            const std::string error = std::to_string(unfinished) + " games did not end, or broke an invariant; " + firstFault;
            state.SkipWithError(error.c_str());
        }
    }
    CardWidget::setBotDelayMS(CardWidget::kBotDelayS * 1000);
    delete app;
    host.reset();
    runtime.reset();
    zv::resetForTests();
    zv::runtime().launchParams.clear();
    zv::setClock(nullptr);
    zvLog::setTrace(true);
    std::filesystem::current_path(cwd);
}
BENCHMARK(BM_SixBotGameThroughTheCardDialog)->Unit(benchmark::kMillisecond);

}  // namespace
