// The statement sheet's hot paths on the headless runtime: a list of 1,000 statement rows dragged
// one frame at a time (the pointer move, the scroller, the bar and a tick of the frame clock), and
// opening the sheet for a player holding 50 assets (clearing and building every row, then the
// opening). Targets: a scrolled frame under 1 ms, the opening under 5 ms. On the offscreen GL runtime,
// the frame of the open sheet with those rows (on Mesa llvmpipe: the software rasteriser).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/Scene.h"
#include "app/TextureLoader.h"
#include "models/LocalHumanPlayer.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "platform/HeadlessRuntime.h"
#include "platform/display/Stage.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnScene.h"
#include "views/ScrollableView.h"
#include "views/StatementListItem.h"
#include "widgets/game/StatementSheetWidget.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/zv.h"

namespace {

// Each benchmark function builds one of these on entry, so each run starts from a reset engine.
// Members are destroyed in reverse order, after the destructor body: the clock, declared first,
// outlives the runtime and the app that use it.
struct StatementBench {
    explicit StatementBench(bool gl = false) {
        zvLog::setTrace(false);
        zv::resetForTests();
        // Engine time moves only when a benchmark advances this clock, so real elapsed time never
        // changes how far a frame steps.
        zv::setClock(&clock);
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = gl});
        tnScene::setRuntime(runtime.get());
        app = zv::init<zvApp>();
        zvTime::start();
        zv::create<Scene>();
        std::ifstream in(std::string(ZV_ASSETS_DIR) + "/gamedata/vocab_en_us.json");
        std::stringstream text;
        text << in.rdbuf();
        zv::Value data;
        std::string error;
        // A parse that fails leaves "vocab" unset and the set-up goes on.
        if (zvJSONCodec::parse(text.str(), data, error)) zv::Globals::set("vocab", data["vocab"], this);
        // The rows' and the sheet's pictures from the atlases the build packed, beside this program.
        const auto dataDir = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "data";
        // Two steps up from the executable: a program at /b/bench/run reads /b/data/. The path is
        // static, so it must be set before the loader is created, and the destructor clears it for
        // the next benchmark.
        TextureLoader::dataPath = dataDir.string() + "/";
        zv::create<TextureLoader>();
        // Polls for at most 2,000 passes with a 1 ms sleep in each, handing posted work to this
        // thread so that arriving atlases can register. The loop ends when "ui" is there or the
        // passes run out.
        for (int i = 0; i < 2000 && !tnGpuTextureLibrary::getTextureAtlas("ui"); ++i) {
            zv::MainLoop::drainPosted();
            // Requested once, on pass 50, and only if "ui" has not arrived by then.
            if (i == 50) {
                tnGpuTextureLibrary::loadTextureGroup("menu");
                tnGpuTextureLibrary::loadTextureGroup("game");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 2000 && !tnGpuTextureLibrary::getTextureAtlas("statement"); ++i) {
            zv::MainLoop::drainPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The app goes first, while the runtime and the clock still exist. The observer is removed
    // because it holds a pointer to this object.
    ~StatementBench() {
        TextureLoader::dataPath.clear();
        delete app;
        zv::resetForTests();
        zvLog::setObserver(nullptr);
        zvLog::setTrace(true);
    }
    // Counting starts at the call, so lines logged during the set-up before it are left out.
    void countLog() {
        zvLog::setObserver([this](const std::string&) { ++logged; });
    }
    zv::ManualClock clock;
    double logged = 0;
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    zvApp* app = nullptr;
};

/// A list of 1,000 statement rows in a frame of the sheet's fast-track size.
ScrollableView* thousandRows() {
    auto* owner = zv::create<zvElement>();
    auto* list = owner->create<ScrollableView>();
    list->ConfigureScrollView(zv::Value(), &StatementListItem::staticClass(), 26, 54, {0, 0, 306, 616}, "picked");
    // Titles and amounts differ from row to row: row 3 shows "Row 3" and "3000".
    for (int i = 0; i < 1000; ++i)
        list->addCustomRow(&StatementListItem::staticClass(),
                           zv::Record{{"title", "Row " + std::to_string(i)}, {"amount", std::to_string(i * 1000)}});
    return list;
}

/// Draws frames for the benchmark's iterations, `step` running before each; the draw calls of the
/// last frame become a counter.
template <class Step>
void drawFrames(benchmark::State& state, Step step) {
    // Needs a runtime made with gl set, which is why both callers test hasGl() before they come
    // here.
    zvp::Renderer2D* r = tnGpuScene::framework()->renderer();
    for (auto _ : state) {
        step();
        tnGpuScene::nextFrame();
        benchmark::DoNotOptimize(r->readPixel(0, 0));  // waits for the frame to finish
    }
    state.counters["batches"] = tnGpuScene::framework()->lastStats().batches;
    state.counters["vertices"] = tnGpuScene::framework()->lastStats().vertices;
}

void BM_ScrollAThousandRowsOneFrameAtATime(benchmark::State& state) {
    StatementBench bench;
    ScrollableView* list = thousandRows();
    zvp::Stage& stage = tnScene::stage();
    float y = 400;
    // The button stays down for the whole run, so each move in the loop continues one long drag
    // instead of starting a new one.
    stage.mouseDown(150, y);
    float step = -3;
    for (auto _ : state) {
        y += step;
        // Turns the drag round at the ends of its range. From 400 in steps of 3 the pointer
        // reaches 79 after 107 frames and the step becomes +3; the next value, 82, is back in
        // range, so the sign does not flip twice.
        if (y < 80 || y > 660) step = -step;
        stage.mouseMove(150, y);
        // One frame at 30 per second, about 33.3 ms on the manual clock with no real waiting.
        zv::MainLoop::advance(bench.clock, 1000.0 / 30);
    }
    stage.mouseUp(150, y);
    state.counters["rows"] = static_cast<double>(list->listVector.size());
    // Shows in the report where the drag left the list.
    state.counters["offset"] = list->scrollY();
}
BENCHMARK(BM_ScrollAThousandRowsOneFrameAtATime)->Unit(benchmark::kMicrosecond);

void BM_DrawnFrameOfAThousandRowsScrolling(benchmark::State& state) {
    StatementBench bench(true);
    if (!bench.runtime->hasGl()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    ScrollableView* list = thousandRows();
    double offset = 0;
    drawFrames(state, [&] {
        // The list moves every frame, so no frame repeats the one before. The offset runs -7, -14
        // and so on to -20006, the first value under -20000, then returns to 0.
        offset = offset < -20000 ? 0 : offset - 7;
        list->setScrollY(offset);
    });
}
BENCHMARK(BM_DrawnFrameOfAThousandRowsScrolling)->Unit(benchmark::kMicrosecond);

LocalHumanPlayer* playerWithFiftyAssets() {
    auto* p = zv::create<LocalHumanPlayer>();
    p->SetupPlayer("Ada", zv::Record{{"title", "Engineer"},       {"salary", 4900},          {"taxes", 1050},
                                     {"mortgagePayment", 700},   {"carLoanPayment", 140},   {"creditCardPayment", 120},
                                     {"retailPayment", 50},      {"otherExpenses", 1090},   {"childPerExpense", 250},
                                     {"mortgageLiability", 75000}, {"carLoanLiability", 7000},
                                     {"creditCardLiability", 4000}, {"retailDebtLiability", 1000}, {"savings", 400}});
    // Each pass adds one property and one stock, so 25 passes give the 50 assets.
    for (int i = 0; i < 25; ++i) {
        auto* r = p->create<Property>();
        // Odd passes use a Latin key and even ones a key with Cyrillic letters, so the rows mix
        // both scripts. Costs run from 90000 to 90024.
        r->init(zv::Record{{"type", "property"}, {"key", i % 2 ? "PLEX" : "ДОМ 3/2"}, {"units", 4}, {"cost", 90000 + i},
                           {"downpay", 9000}, {"mortgage", 81000}, {"moneyflux", 400}},
                1);
        p->AddFinancialAsset(r);
        auto* s = p->create<Stocks>();
        s->init(zv::Record{{"type", "stock"}, {"key", "SLV"}, {"cost", 15 + i}, {"moneyflux", 1}}, 100);
        p->AddFinancialAsset(s);
    }
    return p;
}

void BM_OpenTheSheetForAPlayerWithFiftyAssets(benchmark::State& state) {
    StatementBench bench;
    // One sheet serves all iterations, so from the second on, the update starts with the rows of
    // the previous opening in place.
    auto* sheet = zv::create<StatementSheetWidget>();
    LocalHumanPlayer* p = playerWithFiftyAssets();
    bench.countLog();
    for (auto _ : state) {
        sheet->updateStatementSheet(p);
        sheet->showSheet();
        // Hiding the sheet and collecting garbage are needed between openings but are not part of
        // the measured time.
        state.PauseTiming();
        sheet->hideSheet();
        zvFactory::collectGarbage();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(sheet->list("incomeList")->listVector.size() +
                                                 sheet->list("expensesList")->listVector.size() +
                                                 sheet->list("assetList")->listVector.size() +
                                                 sheet->list("liabilitiesList")->listVector.size());
    // The total over all iterations, not a figure per opening; lines logged while timing is paused
    // count too.
    state.counters["logLines"] = bench.logged;
}
BENCHMARK(BM_OpenTheSheetForAPlayerWithFiftyAssets)->Unit(benchmark::kMillisecond);

void BM_FrameOfTheOpenSheetWithFiftyAssets(benchmark::State& state) {
    StatementBench bench(true);
    if (!bench.runtime->hasGl()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    auto* sheet = zv::create<StatementSheetWidget>();
    sheet->updateStatementSheet(playerWithFiftyAssets());
    sheet->showSheet();
    // The step is empty: rows are built once, before timing, and what is measured is drawing an
    // unchanged sheet.
    drawFrames(state, [] {});
}
BENCHMARK(BM_FrameOfTheOpenSheetWithFiftyAssets)->Unit(benchmark::kMillisecond);

}  // namespace
