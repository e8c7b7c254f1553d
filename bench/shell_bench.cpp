// Start-up to a tappable splash: from the document class's construction (the loading picture
// decoded and shown, the services created, the data files and the three texture groups loaded) to
// NextScreenReady, on the shipped content, headless and with an offscreen GL context; and from the
// start of the game's process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Flow.h"
#include "app/qz_android.h"
#include "platform/HeadlessRuntime.h"
#include "tarnelle/tnHost.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/zv.h"

extern char** environ;

namespace {

std::filesystem::path gameFolder() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
}

bool splashReady() {
    auto* flow = dynamic_cast<Flow*>(zvFactory::singletonOf(Flow::staticClass()));
    return flow && flow->loadCount() == 3;
}

void BM_StartToTappableSplash(benchmark::State& state) {
    const bool gl = state.range(0) != 0;
    const std::filesystem::path game = gameFolder();
    if (!std::filesystem::exists(game / "data" / "gamedata" / "pipeline.xml")) {
        state.SkipWithError("no data folder next to the benchmark");
        return;
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(game);
    for (auto _ : state) {
        state.PauseTiming();
        zv::resetForTests();
        zvURLLoader::setDataRoot(game.string());
        zvLog::setTrace(false);
        zv::setClock(nullptr);  // the real clock: the loads' deadlines run in real time
        zv::runtime().launchParams = {{"path", "data"}};
        auto rt = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = gl});
        if (gl && !rt->hasGl()) {
            state.SkipWithError("no offscreen GL context");
            break;
        }
        state.ResumeTiming();
        {
            tnHost host(*rt);
            zvApp* app = zv::init<qz_android>();
            // The main loop's passes, without waiting between them.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!splashReady() && std::chrono::steady_clock::now() < limit) {
                zv::MainLoop::runOnce([&] { host.pumpEvents(); });
                std::this_thread::yield();
            }
            state.PauseTiming();
            const bool ready = splashReady();
            delete app;
            if (!ready) {
                state.SkipWithError("the splash did not become tappable");
                break;
            }
        }
        rt.reset();
        zv::resetForTests();
        state.ResumeTiming();
    }
    zv::runtime().launchParams.clear();
    std::filesystem::current_path(before);
}
BENCHMARK(BM_StartToTappableSplash)->ArgName("gl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same from the process's start: the game's executable in its window on SDL's offscreen video
// driver (the real main loop; its log on its error output, unbuffered), timed until the log says
// the splash takes a tap.
void BM_ProcessStartToTappableSplash(benchmark::State& state) {
    const std::filesystem::path exe = gameFolder() / "zelvane_game";
    if (!std::filesystem::exists(exe)) {
        state.SkipWithError("no game executable next to the benchmark");
        return;
    }
    const std::string ready = "[Flow] everything is loaded: the splash takes a tap";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SDL_VIDEODRIVER=", 0) != 0) env.emplace_back(*e);
    env.emplace_back("SDL_VIDEODRIVER=offscreen");
    std::vector<char*> envp;
    for (std::string& kv : env) envp.push_back(kv.data());
    envp.push_back(nullptr);
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, out[1], 2);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&files, out[0]);
        std::string path = exe.string();
        char* argv[] = {path.data(), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, path.c_str(), &files, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&files);
        close(out[1]);
        std::string text;
        char buf[4096];
        bool seen = false;
        for (ssize_t n; spawned == 0 && !seen && (n = read(out[0], buf, sizeof buf)) > 0;) {
            text.append(buf, static_cast<size_t>(n));
            seen = text.find(ready) != std::string::npos;
        }
        state.PauseTiming();
        close(out[0]);
        if (spawned == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        state.ResumeTiming();
        if (!seen) {
            state.SkipWithError("the game never said the splash takes a tap");
            break;
        }
    }
}
BENCHMARK(BM_ProcessStartToTappableSplash)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
