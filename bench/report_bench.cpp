// The report client's own cost, without the network: queueing one report (stamped, written as
// JSON, the store saved) and one send of 100 queued reports (the batch moved in flight, the body
// written, the store saved, the answer handled and the batch moved on). The store lies on a memory
// file system where there is one, so the figures are the client's CPU, not the disk's flush.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "zelvane/core/zvSettings.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/externals/kw/KWCredentials.h"
#include "zelvane/externals/kw/Skelvin.h"
#include "zelvane/tools/zvDataT.h"
#include "zelvane/zv.h"

namespace {

struct Client {
    Client() {
        zv::resetForTests();
        zvLog::setTrace(false);
        zvLog::setObserver(nullptr);
        KWCredentials::useKeyring(false);
        const std::filesystem::path memory = "/dev/shm";
        folder = (std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path()) /
                 ("zv-bench-reports-" + std::to_string(::getpid()));
        zvDataT::setStorageRoot(folder.string());
        root = std::make_unique<zvApp>();
        // No https address: a send ends where the request would go out, so no network is measured.
        zvSettings::set(Skelvin::kUrlSetting, "none");
        skelvin = zvApp::create<Skelvin>();
        skelvin->setup("ZELVANE-BENCH-000001");
        skelvin->setSessionToken("kept");
    }
    ~Client() {
        root.reset();
        zv::resetForTests();
        std::filesystem::remove_all(folder);
    }
    void report() {
        static const zv::Record fields{{"game", zv::Value("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0")},
                                       {"id", zv::Value("0123")},
                                       {"name", zv::Value("Player 1")},
                                       {"dream", zv::Value("7")},
                                       {"version", zv::Value("0.1.17")}};
        zv::shout(ZV_MSG("Report"), int32_t{1102}, fields);
    }
    std::filesystem::path folder;
    std::unique_ptr<zvApp> root;
    Skelvin* skelvin = nullptr;
};

// One report queued behind `range(0)` waiting ones.
void BM_ReportQueued(benchmark::State& state) {
    Client c;
    const size_t base = static_cast<size_t>(state.range(0));
    for (size_t i = 0; i < base; ++i) c.report();
    for (auto _ : state) {
        c.report();
        state.PauseTiming();
        c.skelvin->getArray(Skelvin::kReportQueue).items().resize(base);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReportQueued)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

// One send of 100 queued reports; the batch comes back to the queue, ready for the next round.
void BM_SendOf100Reports(benchmark::State& state) {
    Client c;
    for (int i = 0; i < 100; ++i) c.report();
    for (auto _ : state) {
        c.skelvin->sendReports();
        if (c.skelvin->_reporting || c.skelvin->getArray(Skelvin::kReportQueue).size() != 100) {
            state.SkipWithError("the send did not end with its batch back in the queue");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_SendOf100Reports)->Unit(benchmark::kMicrosecond);

}  // namespace
