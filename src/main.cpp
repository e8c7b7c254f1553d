// The game's entry point. It checks the command line first (--help prints the options; any problem
// stops the game with one message per problem). With a display it opens the window and runs the
// real loop; with --headless (or no display) it runs on the headless runtime for ten seconds of a
// manual clock and prints the numbered log.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/LaunchOptions.h"
#include "app/qz_android.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Image.h"
#include "platform/SdlRuntime.h"
#include "platform/audio/SdlAudio.h"
#include "tarnelle/tnHost.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvSoundT.h"
#include "zelvane/zv.h"

namespace {

std::string exeFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "zelvane";
    const LaunchOptions options = LaunchOptions::check(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                                       exeFolder());
    if (options.verdict == LaunchOptions::Verdict::Help) {
        std::fputs(LaunchOptions::usage(program).c_str(), stdout);
        return 0;
    }
    if (options.verdict == LaunchOptions::Verdict::Refused) {
        for (const std::string& p : options.problems) std::fprintf(stderr, "%s: %s\n", program.c_str(), p.c_str());
        std::fprintf(stderr, "Run %s --help for the options.\n", program.c_str());
        return 2;
    }
    const zvp::LaunchParams& params = options.params;
    zv::runtime().launchParams = params.values();
    if (!params.has("path")) zv::runtime().launchParams["path"] = "data";
    // Data paths are relative to the application folder, as on every platform the game runs on.
    std::filesystem::current_path(exeFolder());
    zvURLLoader::setDataRoot(exeFolder());
    const bool headless = params.has("headless");

    std::unique_ptr<zvp::IRuntime> runtime;
    if (!headless) {
        std::string error;
        zvp::SdlOptions window;
        // Below this every screen would still fit, but its smallest type would no longer be legible.
        window.minWidth = 800;
        window.minHeight = 600;
        if (auto rt = zvp::SdlRuntime::create(window, &error)) {
            rt->setIcon(zvp::loadImage(exeFolder() + "/data/icon.png"));
            runtime = std::move(rt);
        } else {
            std::fprintf(stderr, "no window: %s; running headless for ten seconds of game time\n", error.c_str());
        }
    }
    const bool windowed = runtime != nullptr;
    zv::ManualClock manual;
    if (!windowed) {
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = true});
        zv::setClock(&manual);
        zvLog::setTrace(false);
        zvLog::setPanel([](const std::string& line) { std::fputs(line.c_str(), stdout); });
    }
    zv::runtime().supportsTouch = runtime->hasTouch();
    zv::runtime().requestQuit = [&] { return runtime->requestQuit(); };

    zvp::SdlAudio audio;
    std::string audioError;
    if (windowed) {
        if (audio.open(audioError)) zvSoundT::setAudio(&audio);
        else std::fprintf(stderr, "no sound (%s)\n", audioError.c_str());
    }

    {
        tnHost host(*runtime);
        zvApp* app = zv::init<qz_android>();
        if (windowed) {
            host.run();
        } else {
            // Loads finish on worker threads: give them real time between the clock's steps.
            for (int i = 0; i < 300; ++i) {
                host.pumpEvents();
                zv::MainLoop::advance(manual, 1000.0 / 30);
                host.frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::printf("%s", zvFactory::reportString().c_str());
        }
        delete app;
    }
    zv::shutdown();  // what is still alive goes while the GL context exists
    zvSoundT::setAudio(nullptr);
    zv::setClock(nullptr);
    return 0;
}
