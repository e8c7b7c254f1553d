#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/FrameworkTest.h"
#include "app/DataLoader.h"
#include "app/Scene.h"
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
