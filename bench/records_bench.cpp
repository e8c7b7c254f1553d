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
#include <thread>

#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvJSONT.h"
#include "zelvane/tools/helpers/zvXMLDoc.h"
#include "zelvane/tools/zvDataT.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"

namespace {

// Feeds generated input of a chosen size to the JSON parser, the XML document, the console and an
// element's store, and adds a small record and a large text load beside them. Input is prepared
// outside the timed work, and where items are counted they are iterations times size, so rates at
// different sizes compare directly. The cases that create a root application reset the framework's
// global state before it exists and again after it is gone.
std::string manyKeys(int64_t n) {
    std::string text = "{";
    for (int64_t i = 0; i < n; ++i) {
        // The comma goes before each member but the first: n = 2 gives {"key0":0,"key1":1} and n =
        // 0 gives {}. The keys are distinct, which the key count checked in BM_StoreOpen relies
        // on.
        if (i) text += ',';
        text += "\"key" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}";
}

void BM_JSONObjectKeys(benchmark::State& state) {
    const std::string text = manyKeys(state.range(0));
    for (auto _ : state) {
        // The value lives for one pass, so freeing the parsed tree is part of the measured time.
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
            // Leaves the loop instead of the function: doc is null here, and the clean-up below
            // must still run.
            break;
        }
        benchmark::DoNotOptimize(doc->toValue());
        // Released inside the timed loop, so the figure covers parsing, conversion to a value and
        // release together.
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
    // The command's record is expected to hold two entries more than the tokens appended above, so
    // 40,000 tokens must arrive as 40,002. got holds the count of the last pass.
    if (got != static_cast<size_t>(state.range(0)) + 2) state.SkipWithError("tokens went missing");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConsoleTokens)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_StoreOpen(benchmark::State& state) {
    zvLog::setTrace(false);
    // The process id in the name keeps benchmarks running at the same time out of each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zv-bench-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    zvDataT::setStorageRoot(folder.string());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a pass reads it.
    std::ofstream(zvDataT::pathFor("big")) << manyKeys(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from reset globals, a storage root set anew and a new application and
        // element, so the timed get is a first access and not a repeat on the same element.
        zv::resetForTests();
        zvDataT::setStorageRoot(folder.string());
        auto root = std::make_unique<zvApp>();
        zvElement* e = zvApp::create<zvElement>();
        state.ResumeTiming();
        if (e->data()->get("big").size() != static_cast<size_t>(state.range(0))) state.SkipWithError("store lost keys");
        state.PauseTiming();
        root.reset();
        // The timer must be running again when the pass ends, because the benchmark library stops
        // it itself after the last one.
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
        // Uses the sum, so that the compiler cannot drop the reads.
        benchmark::DoNotOptimize(sum);
    }
    // 12 is the length of keys and must change with it; one item is one key set and read back.
    state.SetItemsProcessed(state.iterations() * 12);
}
BENCHMARK(BM_SmallRecord);

}  // namespace

namespace {

// Resident memory of the process now, in bytes.
double residentBytes() {
    std::ifstream in("/proc/self/statm");
    double pages = 0, resident = 0;
    in >> pages >> resident;
    // statm counts in pages, total size first and resident size second, hence the page size as
    // factor. If the file cannot be read both stay 0 and so does the result.
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Takes the answer of one load. size doubles as the "still waiting" mark: it starts at the largest
// size_t, and either handler replaces it, which ends the wait in BM_LargeTextLoad. The growth is
// taken inside onURLLoad, while the text is still alive.
class TextSink : public zvElement {
    ZV_CLASS(TextSink, zvElement)
public:
    void onURLLoad(const zv::Value& text, const zv::Value&) {
        size = text.text().size();
        grown = residentBytes() - before;
    }
    // A size of 0 ends the wait and then fails the comparison with the expected length, so a
    // failed load is reported as an error.
    void onError(const zv::Value&) { size = 0; grown = -1; }
    double before = 0, grown = 0;
    size_t size = static_cast<size_t>(-1);
};

// A 64 MB file loaded as text: the resident memory it adds when it arrives, as a counter (the
// text itself is 64 MB; every extra copy on the way shows).
void BM_LargeTextLoad(benchmark::State& state) {
    zv::resetForTests();
    zvLog::setTrace(false);
    const auto folder = std::filesystem::temp_directory_path() / ("zv-bench-large-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const size_t bytes = 64u << 20;
    {
        // 64 blocks of 1 MiB give the 67,108,864 bytes. The enclosing braces close the stream
        // before the loader opens the file.
        std::ofstream out(folder / "large.txt", std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (size_t i = 0; i < bytes / block.size(); ++i) out << block;
    }
    zvURLLoader::setDataRoot(folder.string());
    auto root = std::make_unique<zvApp>();
    double grownMB = 0;
    for (auto _ : state) {
        auto* sink = zvApp::create<TextSink>();
        // The baseline is read just before the request, so memory kept from earlier passes is not
        // counted as growth.
        sink->before = residentBytes();
        sink->json()->loadURL("large.txt");
        while (sink->size == static_cast<size_t>(-1)) {
            // No main loop runs here, so posted work has to be drained by hand for the answer to
            // arrive. The sleep makes the measured time coarse by about a millisecond.
            zv::MainLoop::drainPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (sink->size != bytes) state.SkipWithError("the text did not arrive whole");
        grownMB = sink->grown / (1 << 20);
        sink->release();
        // Collects the released sink now, so it does not linger into the next pass's baseline.
        zvFactory::collectGarbage();
    }
    // The growth of the last pass, not an average of the three.
    state.counters["resident_growth_MB"] = grownMB;
    root.reset();
    zv::resetForTests();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LargeTextLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
// The benchmark never calls the two handlers itself; the binding below exposes them by name. One
// of them has to run, or the wait loop would not end.
ZV_REGISTER(TextSink, "bench", 0)
void TextSink::bind(zv::Binder<TextSink>& b) { b.ZV_METHOD(TextSink, onURLLoad).ZV_METHOD(TextSink, onError); }
