// The start-up and menu screens drawn offscreen (Mesa llvmpipe) on the shipped content, each reached
// as a player reaches it, saved as pictures in the build folder and checked where they must show
// something: the loading picture, the splash with its load bar, the mode and the login screens,
// and the screen of a failed start.
#include <gtest/gtest.h>

#include <unistd.h>

#include "ShellFixture.h"
#include "app/Flow.h"
#include "app/Launcher.h"
#include "app/Scene.h"
#include "platform/Image.h"
#include "platform/Screenshot.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "widgets/LoadFailedWidget.h"
#include "widgets/ModeSelectionWidget.h"
#include "widgets/PartyManipulatorWidget.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "platform/display/NativeTextField.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvScreenT.h"

namespace {

namespace fs = std::filesystem;

class ShellPicturesTest : public ShellFixture {
protected:
    /// How many of the pixels of a rectangle differ from the colour by more than `tolerance` per channel.
    static int differing(const zvp::Image& a, const zvp::Image& b, int x0, int y0, int w, int h, int tolerance = 24) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c])) > tolerance) {
                        ++n;
                        break;
                    }
        return n;
    }
    static bool flowReady() {
        auto* f = live<Flow>();
        return f && f->loadCount() == 3;
    }
};

TEST_F(ShellPicturesTest, TheStartAndTheMenuScreensAsAPlayerSeesThem) {
    bootGame(buildFolder(), "data", 1024, 768, true);
    if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();

    // The loading picture covers everything until the loads are in: the game's mark in the middle.
    const zvp::Image loading = shoot("shell_loading");
    ASSERT_TRUE(Launcher::loading());
    const uint32_t coin = rgb(loading, 435, 290);
    EXPECT_GT((coin >> 16) & 0xFF, 0xC0) << std::hex << coin << ": the brass coin";
    const zvp::Image expected = Launcher::standardPicture();
    EXPECT_LT(differing(loading, expected, 0, 0, 1024, 768, 12), 1024 * 768 / 100) << "the picture itself, unscaled";

    ASSERT_TRUE(runUntil(flowReady)) << "start-up did not finish";
    EXPECT_FALSE(live<Flow>()->startFailed());
    EXPECT_FALSE(logged("[Vocab] missing"));
    runUntil([] { return false; }, 2200);  // the slides
    const zvp::Image splash = shoot("shell_splash");
    // The load bar at the bottom right, over the splash's dark band.
    EXPECT_GT(differing(splash, loading, 624, 728, 400, 24), 400 * 24 / 2);
    EXPECT_EQ(zvScreenT::current()->classInfo().name(), "SplashScreen");

    // The mode screen, as after a connection lost in the background; the dream cards land.
    zv::shout("ConnectionLostBackground");
    runUntil([] { return false; }, 2500);
    const zvp::Image mode = shoot("shell_mode");
    EXPECT_EQ(zvScreenT::current()->classInfo().name(), "ModeScreen");
    // The paper card in the middle of the screen.
    const uint32_t paper = rgb(mode, 512, 250);
    EXPECT_GT(paper & 0xFF, 0xB0) << std::hex << paper;

    // The online button's place on screen, clicked as a player clicks.
    const auto [x, y] = centreOfInput(live<ModeSelectionWidget>(), "onlineBtn");
    click(x, y);
    EXPECT_EQ(zvScreenT::current()->classInfo().name(), "LogInScreen");
    runUntil([] { return false; }, 2500);
    const zvp::Image login = shoot("shell_login");
    EXPECT_GT(differing(login, mode, 382, 248, 260, 48), 260 * 48 / 4) << "the register button";
}

TEST_F(ShellPicturesTest, TheSplashTapLeadsToThePartySetUpWhoseSeatsAndNamesAreSetByClicksAndKeys) {
    bootGame(buildFolder(), "data", 1024, 768, true);
    if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
    ASSERT_TRUE(runUntil(flowReady)) << "start-up did not finish";
    click(512, 384);
    ASSERT_EQ(zvScreenT::current()->classInfo().name(), "PartySetupScreen");
    runUntil([] { return false; }, 2500);  // the dream cards land
    const zvp::Image defaults = shoot("shell_party_setup");
    // The paper card, and the next tab under its lower right corner.
    EXPECT_GT(rgb(defaults, 512, 250) & 0xFF, 0xB0) << std::hex << rgb(defaults, 512, 250);
    EXPECT_GT((rgb(defaults, 800, 670) >> 16) & 0xFF, 0xC0) << std::hex << rgb(defaults, 800, 670);

    auto* party = live<PartyManipulatorWidget>();
    ASSERT_NE(party, nullptr);
    const auto pressNode = [&](const std::string& id) {
        const auto [x, y] = centreOfInput(party, id);
        click(x, y);
    };
    pressNode("p2Frame");  // a second human
    pressNode("p4Frame");
    pressNode("p4Frame");  // a bot
    const zvp::Rect r = party->nameField(1)->field()->viewPort;
    click(r.x + r.width / 2, r.y + r.height / 2);
    hitKey('A', 2);  // Ctrl+A
    type("Beatrix");
    runUntil([] { return false; }, 300);
    const zvp::Image seats = shoot("shell_party_setup_seats");
    EXPECT_GT(differing(seats, defaults, 762, 242, 180, 40), 180 * 40 / 4) << "seat 2's name box and name";
    EXPECT_GT(differing(seats, defaults, 762, 322, 180, 40), 0) << "seat 4's number gives way to the bot's name";

    pressNode("nextBtn");
    EXPECT_EQ(zvScreenT::current()->classInfo().name(), "GameScreen");
    runUntil([] { return false; }, 1500);
    shoot("shell_party_game");
}

TEST_F(ShellPicturesTest, EveryWindowShapeShowsTheSplashAcrossTheStageWithItsBarAtTheRightEdge) {
    const struct {
        const char* name;
        int w, h;
    } shapes[] = {{"4x3", 1024, 768}, {"16x9", 1366, 768}, {"21x9", 1792, 768}, {"3x4", 768, 1024}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        bootGame(buildFolder(), "data", shape.w, shape.h, true);
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        ASSERT_TRUE(runUntil(flowReady));
        runUntil([] { return false; }, 2200);
        const zvp::Image shot = shoot(std::string("shell_splash_") + shape.name);
        // The design fits the height, or on a narrow stage the width, centred in the height.
        const double s = std::min(shape.h / 768.0, shape.w / 1024.0);
        const int top = static_cast<int>((shape.h - 768 * s) / 2);
        const int barRow = static_cast<int>(top + 740 * s);
        EXPECT_NE(rgb(shot, shape.w - 3, barRow), Scene::BACKDROP_COLOR) << "the bar reaches the right edge";
        EXPECT_NE(rgb(shot, 3, static_cast<int>(top + 300 * s)), Scene::BACKDROP_COLOR) << "the splash, from the left edge";
        for (int y = 0; y < top - 1; y += 8)
            ASSERT_EQ(rgb(shot, shape.w / 2, y), Scene::BACKDROP_COLOR) << "above the design only the backdrop, row " << y;
    }
}

TEST_F(ShellPicturesTest, AFailedStartShowsWhatFailedAndAQuitButton) {
    const fs::path game = fs::temp_directory_path() / ("zv_shell_pictures_" + std::to_string(getpid()));
    fs::create_directories(game);
    fs::copy(buildFolder() / "data", game / "data", fs::copy_options::recursive);
    fs::remove(game / "data" / "gamedata" / "careers.json");
    bootGame(game, "data", 1024, 768, true);
    if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
    ASSERT_TRUE(runUntil([] { return live<LoadFailedWidget>() != nullptr; }));
    runUntil([] { return false; }, 500);
    const zvp::Image shot = shoot("shell_load_failed");
    const uint32_t button = rgb(shot, 440, 536);
    EXPECT_GT((button >> 16) & 0xFF, 0xC0) << std::hex << button << ": the brass button";
    fs::remove_all(game);
}

}  // namespace
