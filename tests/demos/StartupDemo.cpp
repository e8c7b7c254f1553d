// Boots the game's start-up on the headless EGL runtime (or a window) until the splash takes a tap,
// saves the frame, and with --check holds it to the art: every seat colour drawn on the splash, the
// load bar at the bottom right, and the texture memory held after start-up within the budget.
//   zv_startup_demo [--window] --shot startup.png [--check]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "support/FrameGrab.h"
#include "app/Flow.h"
#include "app/qz_android.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Image.h"
#include "platform/SdlRuntime.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnHost.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/zv.h"

namespace {

// Everything loaded: the splash takes a tap.
bool ready() {
    auto* flow = dynamic_cast<Flow*>(zvFactory::singletonOf(Flow::staticClass()));
    return flow && flow->loadCount() == 3;
}

const uint32_t kSeatColours[6] = {0x775478, 0xA8B240, 0xDB753C, 0x769BA3, 0xEE4136, 0x81888F};

// True when some pixel of the box is within `tolerance` of the colour on every channel.
bool boxHolds(const zvp::Image& img, int x0, int y0, int w, int h, uint32_t rgb, int tolerance) {
    for (int y = y0; y < y0 + h && y < img.height; ++y)
        for (int x = x0; x < x0 + w && x < img.width; ++x) {
            const uint8_t* p = img.pixel(x, y);
            if (std::abs(p[0] - int(rgb >> 16 & 255)) <= tolerance && std::abs(p[1] - int(rgb >> 8 & 255)) <= tolerance &&
                std::abs(p[2] - int(rgb & 255)) <= tolerance)
                return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    bool window = false, check = false;
    std::string shotPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window") window = true;
        else if (a == "--check") check = true;
        else if (a == "--shot" && i + 1 < argc) shotPath = argv[++i];
        else {
            std::fprintf(stderr, "usage: zv_startup_demo [--window] --shot startup.png [--check]\n");
            return 2;
        }
    }
    // The data folder sits two levels up, beside the game, and paths are read from there.
    const auto buildRoot = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path();
    const std::string shotFile = shotPath.empty() ? "" : std::filesystem::absolute(shotPath).string();
    std::filesystem::current_path(buildRoot);
    zvURLLoader::setDataRoot(buildRoot.string());
    zv::runtime().launchParams["path"] = "data";
    zvLog::setTrace(false);

    std::unique_ptr<zvp::IRuntime> runtime;
    zv::ManualClock manual;
    if (window) {
        std::string error;
        zvp::SdlOptions o;
        o.width = 1024;
        o.height = 768;
        o.title = "Start-up";
        runtime = zvp::SdlRuntime::create(o, &error);
        if (!runtime) {
            std::fprintf(stderr, "no window: %s\n", error.c_str());
            return 1;
        }
    } else {
        auto rt = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = true});
        if (!rt->hasGl()) {
            std::fprintf(stderr, "no offscreen GL: %s\n", rt->glError().c_str());
            return check ? 0 : 1;  // a machine without GL skips the check
        }
        runtime = std::move(rt);
        zv::setClock(&manual);
    }
    int status = 0;
    {
        tnHost host(*runtime);
        zvApp* app = zv::init<qz_android>();
        FrameGrab grab(*runtime);
        auto frame = [&] {
            host.pumpEvents();
            if (window) zv::MainLoop::runOnce();
            else zv::MainLoop::advance(manual, 1000.0 / 30);
            host.frame();
            // Loads finish on worker threads: give them real time between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(window ? 16 : 2));
        };
        for (int i = 0; i < 1500 && !ready(); ++i) frame();
        for (int i = 0; i < 75; ++i) frame();  // the load bar's slide
        grab.arm();
        host.invalidate();  // the shot is taken while a frame is drawn
        frame();
        const zvp::Image& shot = grab.image;
        if (!ready()) {
            std::fprintf(stderr, "the splash never took a tap\n");
            status = 1;
        }
        const int mib = ready() ? static_cast<int>(tnGpuTextureLibrary::vram()) : -1;
        std::printf("texture memory after start-up: %d MiB\n", mib);
        if (!shotFile.empty()) {
            std::string error;
            if (zvp::writePng(shotFile, shot, &error)) std::printf("saved %s (%d x %d)\n", shotFile.c_str(), shot.width, shot.height);
            else {
                std::fprintf(stderr, "cannot save %s: %s\n", shotFile.c_str(), error.c_str());
                status = 1;
            }
        }
        if (check) {
            if (mib < 0 || mib >= 40) {
                std::fprintf(stderr, "texture memory after start-up is %d MiB, the budget is under 40\n", mib);
                status = 1;
            }
            if (shot.width != 1024 || shot.height != 768) {
                std::fprintf(stderr, "no frame captured\n");
                status = 1;
            } else {
                // The splash's table shows every seat colour.
                for (int i = 0; i < 6; ++i)
                    if (!boxHolds(shot, 0, 0, 1024, 700, kSeatColours[i], 12)) {
                        std::fprintf(stderr, "seat colour %06X is not drawn on the splash\n", kSeatColours[i]);
                        status = 1;
                    }
                // The load bar keeps to the stage's right edge, in the splash's dark band.
                if (!boxHolds(shot, 1000, 730, 20, 20, 0x573664, 48) && !boxHolds(shot, 1000, 730, 20, 20, 0xE0A92E, 48)) {
                    std::fprintf(stderr, "no load bar at the bottom right\n");
                    status = 1;
                }
            }
        }
        delete app;
        zv::resetForTests();
    }
    zv::setClock(nullptr);
    return status;
}
