/*
 * Runs the start-up chain with real files and checks the lines on the screen, the log and the
 * drawn picture. start() enters a game folder, names the data folder and creates the scene, the
 * loaders and the StartupScreen; runUntil() then steps the main loop until a condition holds, and
 * stop() takes the application down and goes back to the former working directory. The tests read
 * the returned screen only before stop(). They cover a full load, an empty data folder and four
 * window shapes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "../zelvane/FrameworkTest.h"
#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/SoundLibrary.h"
#include "app/StartupScreen.h"
#include "app/TextureLoader.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Screenshot.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnHost.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/helpers/zvURLLoader.h"

// The game's start-up chain run from a game folder and a data folder in it, on the manual clock
// with real time between its steps for the loads.
class StartupScreenTest : public FrameworkTest {
protected:
    // Follows the link to the running test program and goes up two levels, so /b/tests/prog gives
    // /b. The result does not depend on the working directory, which start() changes.
    static std::filesystem::path buildRoot() {
        return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
    }
    StartupScreen* start(const std::filesystem::path& gameFolder, const std::string& dataFolder, bool sounds = false) {
        // Kept for stop(), and so read before the directory changes on the next line.
        cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(gameFolder);  // texture files are read from the app folder
        zvURLLoader::setDataRoot(gameFolder.string());
        // Set before the application and the loaders are created, so that they begin with this
        // run's data folder.
        zv::runtime().launchParams["path"] = dataFolder;
        app_ = zv::init<zvApp>();
        zv::create<Scene>();
        zv::create<DataLoader>();
        zv::create<TextureLoader>();
        if (sounds) zv::create<SoundLibrary>();
        return zv::create<StartupScreen>();
    }
    // Each step moves the manual clock by a thirtieth of a second and sleeps one real millisecond,
    // which gives loads outside the clock time to finish. The default 3000 steps are 100 seconds
    // on the clock but can pass in about 3 real seconds. Reaching the limit is not reported, so
    // callers check the condition again afterwards.
    void runUntil(const std::function<bool()>& done, int steps = 3000) {
        for (int i = 0; i < steps && !done(); ++i) {
            zv::MainLoop::advance(clock, 1000.0 / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void stop() {
        // The application goes first, while its launch parameters and working directory are still
        // in place.
        delete app_;
        app_ = nullptr;
        zv::runtime().launchParams.clear();
        std::filesystem::current_path(cwd_);
    }
    zvApp* app_ = nullptr;
    std::filesystem::path cwd_;
};

TEST_F(StartupScreenTest, ReportsDataAndTextureGroupsThenReady) {
    auto* screen = start(buildRoot(), "data");
    runUntil([&] { return screen->ready(); });
    ASSERT_TRUE(screen->ready());
    const auto& lines = screen->lines();
    EXPECT_EQ(lines.front(), "Loading the game data...");
    EXPECT_EQ(lines.back(), "Ready. The game table and menus are not built yet.");
    // Counts lines that begin with "Textures:", wherever they stand in the list; exactly three are
    // expected.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Textures:", 0) == 0; }),
              3);
    stop();
}

TEST_F(StartupScreenTest, AFolderWithoutDataShowsWhatFailedAndWhyAndStops) {
    // A data folder that exists and holds nothing.
    const auto root = std::filesystem::temp_directory_path() / ("zv_startup_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "empty");
    auto* screen = start(root, "empty", true);
    // ready() stays false in this run, so the wait is for the fourth line instead. The lower limit
    // of 300 steps ends a failing run early.
    runUntil([&] { return screen->lines().size() >= 4; }, 300);
    EXPECT_TRUE(screen->failed());
    EXPECT_FALSE(screen->ready());
    // Looks for a whole line, not a part of one. The expected paths therefore keep the joined form
    // "empty/./gamedata/...", with the "./" left in.
    const auto shows = [&](const std::string& line) {
        return std::find(screen->lines().begin(), screen->lines().end(), line) != screen->lines().end();
    };
    EXPECT_TRUE(shows("Cannot load empty/./gamedata/vocab_en_us.json: no such file.")) << screen->lines().back();
    EXPECT_TRUE(shows("Cannot load empty/./gamedata/pipeline.xml: cannot open empty/./gamedata/pipeline.xml: "
                      "No such file or directory."));
    EXPECT_TRUE(shows("Start-up stopped: the game cannot run without its data."));
    EXPECT_TRUE(logged("[DataLoader] cannot load empty/./gamedata/vocab_en_us.json: no such file"));
    EXPECT_FALSE(logged("[object Object]"));
    EXPECT_TRUE(logged("[SoundLibrary] no sounds: there is no folder empty/./sounds/"));
    EXPECT_FALSE(logged("zvSoundT load error")) << "one line for the missing folder, none per sound";
    EXPECT_FALSE(logged("group not found")) << "no texture group is asked for without the pipeline";
    // The checks for absent text show that the failure stops the chain: later stages must neither
    // report success nor add errors that follow from the missing data.
    EXPECT_FALSE(logged("Textures: game table ready"));
    stop();
    // Follows stop(), which has moved the working directory out of this folder.
    std::filesystem::remove_all(root);
}

TEST_F(StartupScreenTest, EveryWindowShapeShowsTheWholeScreenAndOnlyTheBackdropAroundIt) {
    struct Shape {
        const char* name;
        int w, h;
    } shapes[] = {{"4x3", 1024, 768}, {"16x9", 1366, 768}, {"21x9", 1792, 768}, {"3x4", 768, 1024}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        zv::resetForTests();
        // The clock is given again after the reset, so that the advance in runUntil() drives the
        // new main loop.
        zv::setClock(&clock);
        zvp::HeadlessRuntime rt(zvp::HeadlessOptions{.width = shape.w, .height = shape.h, .gl = true});
        if (!rt.hasGl()) GTEST_SKIP() << "no offscreen GL context: " << rt.glError();
        // Declared outside the block, because the pixels are examined after the host and the
        // application are gone.
        zvp::Image shot;
        {
            tnHost host(rt);
            auto* screen = start(buildRoot(), "data");
            runUntil([&] { return screen->ready(); });
            ASSERT_TRUE(screen->ready());
            // Draws the finished screen once more, so the picture shows the state after ready()
            // and not an earlier step.
            host.frame();
            shot = zvp::captureImage(*tnGpuScene::framework()->renderer());
            stop();
        }
        zvp::writePng((buildRoot() / (std::string("startup_") + shape.name + ".png")).string(), shot);
        // The design area on the stage (the screen centres itself on a wide one), and only the
        // backdrop colour outside it.
        const double s = std::min(shape.h / 768.0, shape.w / 1024.0);
        // For 768 x 1024 the scale is 0.75, which gives top 224 and bottom 800. For 1792 x 768 it
        // is 1, which gives left 384 and right 1408.
        const int top = static_cast<int>((shape.h - 768 * s) / 2), bottom = static_cast<int>(top + 768 * s);
        const int left = static_cast<int>((shape.w - 1024 * s) / 2), right = static_cast<int>(left + 1024 * s);
        int outside = 0, foreign = 0;
        const uint32_t backdrop = Scene::BACKDROP_COLOR;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                // Only pixels outside the design are compared with the backdrop. On the 4:3 shape
                // there are none, so both counts stay 0.
                if (y >= top && y < bottom && x >= left && x < right) continue;
                const uint8_t* p = shot.pixel(x, y);
                ++outside;
                foreign += ((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]) != backdrop;
            }
        EXPECT_EQ(foreign, 0) << "of " << outside << " pixels outside the design";
        // The panel's title ("Zelvane", white) lies inside the design area, whole.
        int white = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) white += shot.pixel(x, y)[0] == 255 && shot.pixel(x, y)[2] == 255;
        EXPECT_GT(white, 100);
        // The panel stands in the middle of the stage, whatever its width.
        const int row = static_cast<int>(top + 600 * s);
        // Takes the first and last pixel of colour 0x573664 in one row. A centred panel leaves
        // equal margins: on a width of 1792, a first pixel at 400 calls for a last one at 1391,
        // within two pixels for rounding.
        int first = -1, last = -1;
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* p = shot.pixel(x, row);
            if (((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]) != 0x573664) continue;
            if (first < 0) first = x;
            last = x;
        }
        // Ends the test if the colour is not in the row at all, since the margins would then be
        // worked out from the starting value -1.
        ASSERT_GE(first, 0);
        EXPECT_NEAR(first, shot.width - 1 - last, 2);
    }
}
