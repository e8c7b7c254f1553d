// Records as outside input makes them: JSON objects with many keys, XML elements with many
// attributes, console lines with many tokens, and a store with many entries. Each must grow in step
// with its size (the target: 100,000 JSON keys parsed in under 100 ms), while a small record keeps
// the speed of a plain scan.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/tools/helpers/zvXMLDoc.h"
#include "zelvane/tools/zvDataT.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"

namespace {

std::string manyKeys(int64_t n) {
    std::string text = "{";
    for (int64_t i = 0; i < n; ++i) {
        if (i) text += ',';
        text += "\"key" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

void BM_JSONObjectKeys(benchmark::State& state) {
    const std::string text = manyKeys(state.range(0));
    for (auto _ : state) {
        zv::Value v;
        std::string error;
        if (!zvJSONCodec::parse(text, v, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JSONObjectKeys)->Arg(16)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_XMLAttributes(benchmark::State& state) {
    zv::resetForTests();
    auto root = std::make_unique<zvApp>();
    std::string text = "<node";
    for (int64_t i = 0; i < state.range(0); ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    text += "/>";
    for (auto _ : state) {
        std::string error;
        zvXMLDoc* doc = zvXMLDoc::parse(root.get(), text, error);
        if (!doc) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(doc->toValue());
        doc->release();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    root.reset();
    zv::resetForTests();
}
BENCHMARK(BM_XMLAttributes)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ConsoleTokens(benchmark::State& state) {
    zvLog::setTrace(false);
    size_t got = 0;
    zvCommandManager::add("benchtokens", [&got](const zv::Record& a) {
        got = a.size();
        return std::string();
    });
    std::string line = "benchtokens";
    for (int64_t i = 0; i < state.range(0); ++i) line += " t" + std::to_string(i);
    for (auto _ : state) benchmark::DoNotOptimize(zvCommandManager::GetInstance().performCommand(line));
    if (got != static_cast<size_t>(state.range(0)) + 2) state.SkipWithError("tokens went missing");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConsoleTokens)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_StoreOpen(benchmark::State& state) {
    zvLog::setTrace(false);
    const auto folder = std::filesystem::temp_directory_path() / ("zv-bench-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    zvDataT::setStorageRoot(folder.string());
    std::ofstream(zvDataT::pathFor("big")) << manyKeys(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        zv::resetForTests();
        zvDataT::setStorageRoot(folder.string());
        auto root = std::make_unique<zvApp>();
        zvElement* e = zvApp::create<zvElement>();
        state.ResumeTiming();
        if (e->data()->get("big").size() != static_cast<size_t>(state.range(0))) state.SkipWithError("store lost keys");
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    zv::resetForTests();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StoreOpen)->Arg(20000)->Unit(benchmark::kMillisecond);

// Sets and reads back every key of a record of a card's size: the small-record path.
void BM_SmallRecord(benchmark::State& state) {
    static const char* const keys[] = {"title", "copy1", "type", "key", "cost", "downpay", "moneyflux", "mortgage",
                                       "units", "queue", "rule", "statement"};
    for (auto _ : state) {
        zv::Record r;
        for (const char* k : keys) r.set(k, zv::Value(1));
        int sum = 0;
        for (const char* k : keys) sum += r.get(k).toInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 12);
}
BENCHMARK(BM_SmallRecord);

}  // namespace
