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
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/helpers/zvURLLoader.h"

class StartupScreenTest : public FrameworkTest {};

TEST_F(StartupScreenTest, ReportsDataAndTextureGroupsThenReady) {
    const auto buildRoot = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(buildRoot);  // the texture files are read from the app folder
    zvURLLoader::setDataRoot(buildRoot.string());
    zv::runtime().launchParams["path"] = "data";
    zvApp* app = zv::init<zvApp>();
    zv::create<Scene>();
    zv::create<DataLoader>();
    zv::create<TextureLoader>();
    auto* screen = zv::create<StartupScreen>();
    for (int i = 0; i < 3000 && !screen->ready(); ++i) {
        zv::MainLoop::advance(clock, 1000.0 / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(screen->ready());
    const auto& lines = screen->lines();
    EXPECT_EQ(lines.front(), "Loading the game data...");
    EXPECT_EQ(lines.back(), "Ready. The game table and menus are not built yet.");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Textures:", 0) == 0; }),
              3);
    delete app;
    zv::runtime().launchParams.clear();
    std::filesystem::current_path(cwd);
}

TEST_F(StartupScreenTest, AFolderWithoutDataShowsWhatFailedAndWhyAndStops) {
    // A data folder that exists and holds nothing.
    const auto root = std::filesystem::temp_directory_path() / ("zv_startup_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "empty");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(root);
    zvURLLoader::setDataRoot(root.string());
    zv::runtime().launchParams["path"] = "empty";
    zvApp* app = zv::init<zvApp>();
    zv::create<Scene>();
    zv::create<DataLoader>();
    zv::create<TextureLoader>();
    zv::create<SoundLibrary>();
    auto* screen = zv::create<StartupScreen>();
    for (int i = 0; i < 300 && screen->lines().size() < 4; ++i) {
        zv::MainLoop::advance(clock, 1000.0 / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(screen->failed());
    EXPECT_FALSE(screen->ready());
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
    EXPECT_FALSE(logged("Textures: game table ready"));
    delete app;
    zv::runtime().launchParams.clear();
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(root);
}
