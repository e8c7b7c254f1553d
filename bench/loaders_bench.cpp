// The log sink as the log grows, a local store save, JSON parsing into values, and amounts as text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/tools/zvDataT.h"
#include "zelvane/utils/zvNumbers.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"

namespace {

// Adds N lines to an empty log; items per second stays flat when the cost per line does not grow
// with the log.
void BM_AddLine(benchmark::State& state) {
    zvLog::setTrace(false);
    zvLog::setObserver(nullptr);
    const int64_t n = state.range(0);
    const std::string text = "[GameSession] player 3 rolled 4 and moved to space 17";
    for (auto _ : state) {
        state.PauseTiming();
        zvLog::reset();
        state.ResumeTiming();
        for (int64_t i = 0; i < n; ++i) zvLog::addLine(text);
    }
    state.SetItemsProcessed(state.iterations() * n);
    zvLog::reset();
}
BENCHMARK(BM_AddLine)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Saves a store of 10,000 entries: serialising, writing a temporary file, flushing it to disk, renaming.
void BM_StoreSave10k(benchmark::State& state) {
    zv::resetForTests();
    zvLog::setTrace(false);
    const auto folder = std::filesystem::temp_directory_path() / ("zv-bench-store-" + std::to_string(::getpid()));
    zvDataT::setStorageRoot(folder.string());
    auto root = std::make_unique<zvApp>();
    zvElement* e = zvApp::create<zvElement>();
    zv::Record r = e->data()->get("bench");
    for (int i = 0; i < 10000; ++i) {
        zv::Record entry{{"event", zv::Value("cardShown")}, {"turn", zv::Value(int32_t(i))}, {"cash", zv::Value(1234.5 + i)}};
        r.set("e" + std::to_string(i), zv::Value(entry));
    }
    for (auto _ : state) benchmark::DoNotOptimize(e->data()->save("bench"));
    state.SetItemsProcessed(state.iterations() * 10000);
    root.reset();
    zv::resetForTests();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StoreSave10k)->Unit(benchmark::kMillisecond);

// Parses a deck-sized JSON text into values.
void BM_ParseJSON(benchmark::State& state) {
    std::string text = "{\"cards\":[";
    for (int i = 0; i < 1000; ++i) {
        if (i) text += ',';
        text += "{\"title\":\"Condo 2/1\",\"cost\":" + std::to_string(50000 + i) + ",\"downpay\":5000,\"moneyflux\":200}";
    }
    text += "]}";
    for (auto _ : state) {
        zv::Value v;
        std::string error;
        benchmark::DoNotOptimize(zvJSONCodec::parse(text, v, error));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseJSON)->Unit(benchmark::kMicrosecond);

void BM_FormatNumber(benchmark::State& state) {
    const double values[] = {0, 7, -1234, 56789.4, 1234567.5, -98765432.1};
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(zvNumbers::formatNumber(values[i++ % 6]));
}
BENCHMARK(BM_FormatNumber);

}  // namespace
