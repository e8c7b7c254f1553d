// Boots the app with the game's layers on a window (or the headless EGL runtime), presses the
// backquote key, types console commands (debug fps, memory, objects and stats, and conheight) as
// key and text events through the runtime, and saves the frame: zv_console_demo [--headless]
// --shot a.png [--shot2 b.png] [--check]
// (the second shot after closing the console again).
#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "FrameGrab.h"
#include "app/Scene.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Image.h"
#include "platform/SdlRuntime.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnHost.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/debug/zvFPS.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/debug/zvMemory.h"
#include "zelvane/debug/zvObjectList.h"
#include "zelvane/externals/stats/zvStats.h"
#include "zelvane/zv.h"

namespace {

class DemoApp : public zvApp {
public:
    using zvApp::zvApp;
    void onCreate() override { zv::create<Scene>(); }
};

// Input as the platform delivers it: SDL events on a window, injected runtime events headless.
struct Keyboard {
    zvp::SdlRuntime* window = nullptr;
    zvp::HeadlessRuntime* headless = nullptr;

    void key(SDL_Scancode sc, int code) {
        if (window) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = sc;
            e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
            SDL_PushEvent(&e);
            e.type = SDL_KEYUP;
            SDL_PushEvent(&e);
        } else {
            zvp::Event e;
            e.type = zvp::EventType::KeyDown;
            e.keyCode = code;
            headless->inject(e);
        }
    }
    void text(const std::string& t) {
        if (window) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            std::snprintf(e.text.text, sizeof e.text.text, "%s", t.c_str());
            SDL_PushEvent(&e);
        } else {
            zvp::Event e;
            e.type = zvp::EventType::TextInput;
            e.text = t;
            headless->inject(e);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    bool headless = false, checkShot = false;
    std::string shotPath, shot2Path;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--headless") headless = true;
        else if (a == "--check") checkShot = true;
        else if (a == "--shot" && i + 1 < argc) shotPath = argv[++i];
        else if (a == "--shot2" && i + 1 < argc) shot2Path = argv[++i];
        else {
            std::fprintf(stderr, "usage: zv_console_demo [--headless] --shot a.png [--shot2 b.png] [--check]\n");
            return 2;
        }
    }
    zvLog::setTrace(false);
    std::unique_ptr<zvp::IRuntime> runtime;
    Keyboard kb;
    if (headless) {
        auto rt = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = true});
        if (!rt->hasGl()) {
            std::fprintf(stderr, "no offscreen GL: %s\n", rt->glError().c_str());
            return checkShot ? 0 : 1;  // a machine without GL skips the check
        }
        kb.headless = rt.get();
        runtime = std::move(rt);
    } else {
        std::string error;
        zvp::SdlOptions o;
        o.width = 1024;
        o.height = 768;
        o.title = "Console";
        auto rt = zvp::SdlRuntime::create(o, &error);
        if (!rt) {
            std::fprintf(stderr, "no window: %s\n", error.c_str());
            return 1;
        }
        kb.window = rt.get();
        runtime = std::move(rt);
    }
    int status = 0;
    {
        tnHost host(*runtime);
        zvApp* app = zv::init<DemoApp>();
        FrameGrab grab(*runtime);
        const zvp::Image& shot = grab.image;
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                host.pumpEvents();
                zv::MainLoop::runOnce();
                host.frame();
                if (kb.window) SDL_Delay(16);
            }
        };
        frames(3);
        kb.key(SDL_SCANCODE_GRAVE, 192);
        kb.text("`");  // the key's own character never reaches the input line
        frames(2);
        for (const char* line : {"debug fps", "debug memory", "debug objects", "debug stats", "conheight 8", "help"}) {
            kb.text(line);
            kb.key(SDL_SCANCODE_RETURN, 13);
            frames(2);
        }
        frames(5);
        grab.arm();
        host.invalidate();  // the shot is taken while a frame is drawn
        frames(1);
        const bool open = zvLog::instance() && zvLog::instance()->isOpen();
        const bool overlays = zvFPS::instance() && zvMemory::instance() && zvObjectList::instance() && zvStats::instance();
        std::printf("console %s, overlays %s\n", open ? "open" : "closed", overlays ? "on" : "off");
        for (size_t i = zvLog::lineCount() > 12 ? zvLog::lineCount() - 12 : 0; i < zvLog::lineCount(); ++i)
            std::printf("%s\n", std::string(zvLog::line(i)).c_str());
        if (!shotPath.empty()) {
            std::string error;
            if (!zvp::writePng(shotPath, shot, &error)) {
                std::fprintf(stderr, "cannot save %s: %s\n", shotPath.c_str(), error.c_str());
                status = 1;
            } else {
                std::printf("saved %s (%d x %d)\n", shotPath.c_str(), shot.width, shot.height);
            }
        }
        if (checkShot) {
            if (!open || !overlays) status = 1;
            // The console's dark log band across the top, over the game's backdrop.
            if (shot.width != 1024 || shot.rgba.empty()) status = 1;
            else {
                const uint8_t* p = shot.pixel(900, 20);
                if (p[0] > 80 || p[1] > 80 || p[2] > 80) {
                    std::fprintf(stderr, "no console band: %d %d %d\n", p[0], p[1], p[2]);
                    status = 1;
                }
            }
        }
        if (!shot2Path.empty()) {
            // Closed again: the overlays alone.
            kb.key(SDL_SCANCODE_GRAVE, 192);
            frames(3);
            grab.arm();
            host.invalidate();  // the shot is taken while a frame is drawn
            frames(1);
            std::string error;
            if (zvp::writePng(shot2Path, shot, &error)) std::printf("saved %s\n", shot2Path.c_str());
            else status = 1;
        }
        delete app;
        zv::resetForTests();
    }
    return status;
}
