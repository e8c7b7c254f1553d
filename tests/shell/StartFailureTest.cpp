// A start-up load that fails: a data file, the texture pipeline or a texture group. The game says
// what failed instead of waiting under its loading picture, and the player can quit.
#include <gmock/gmock.h>

#include <unistd.h>

#include "ShellFixture.h"
#include "app/Flow.h"
#include "app/Launcher.h"
#include "widgets/LoadFailedWidget.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvScreenT.h"

namespace {

namespace fs = std::filesystem;

class StartFailureTest : public ShellFixture {
protected:
    // The base fixture is torn down before the folder its game was booted from is removed. A test
    // that made no folder leaves game_ empty, and nothing is deleted.
    void TearDown() override {
        ShellFixture::TearDown();
        if (!game_.empty()) fs::remove_all(game_);
    }
    /// A game folder with a copy of the shipped data, less one file.
    fs::path gameWithout(const std::string& file) {
        // The folder name depends only on the process id, so the cases of one test share it. The
        // old copy must go first, since a recursive copy without an overwrite option fails on
        // files that already exist.
        if (!game_.empty()) fs::remove_all(game_);
        game_ = fs::temp_directory_path() / ("zv_shell_" + std::to_string(getpid()));
        fs::create_directories(game_);
        fs::copy(buildFolder() / "data", game_ / "data", fs::copy_options::recursive);
        // remove gives false when there was no such file, so a data file that has moved is
        // reported here by name, not as a start-up that oddly succeeds.
        EXPECT_TRUE(fs::remove(game_ / "data" / file)) << file;
        return game_;
    }
    static Flow* flow() { return live<Flow>(); }
    static LoadFailedWidget* failedWidget() { return live<LoadFailedWidget>(); }
    fs::path game_;
};

TEST_F(StartFailureTest, EachFailedLoadIsNamedOnScreenInsteadOfTheLoadingPicture) {
    const struct {
        const char* broken;
        const char* removed;
        // Matched as a substring: the third text stops at "data/", leaving the rest of the path
        // and the reason open.
        const char* shown;
    } cases[] = {
        {"a data file", "gamedata/careers.json", "data/./gamedata/careers.json: no such file"},
        {"the texture pipeline", "gamedata/pipeline.xml", "data/./gamedata/pipeline.xml: cannot open"},
        {"a texture group", "textures/png/ui-sd.png", "the pictures \"ui\" of the group \"menu\": data/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.broken);
        bootGame(gameWithout(c.removed), "data");
        // Fatal on a timeout, because the later steps use the widget without checking it again.
        ASSERT_TRUE(runUntil([] { return failedWidget() != nullptr; }));
        // The rest of start-up has its time; nothing goes on past the failure.
        runUntil([] { return false; }, 1500);
        EXPECT_EQ(zvScreenT::current()->classInfo().name(), "LoadFailedScreen");
        EXPECT_FALSE(Launcher::loading()) << "the picture would cover the screen that says it";
        // No such line in the journal means the flow never announced that the next screen was
        // ready.
        EXPECT_EQ(bus->count("NextScreenReady"), 0u);
        ASSERT_NE(flow(), nullptr);
        ASSERT_FALSE(flow()->failures().empty());
        EXPECT_THAT(flow()->failures().front(), testing::HasSubstr(c.shown));
        EXPECT_THAT(failedWidget()->failuresText(), testing::HasSubstr(c.shown));
        EXPECT_TRUE(logged("[Flow] start-up cannot go on: " + flow()->failures().front()));

        const auto [x, y] = centreOfInput(failedWidget(), "quitBtn");
        // Zeroed before the click, so that the 1 below counts this case's click alone.
        quits = 0;
        click(x, y);
        EXPECT_EQ(quits, 1);
        // The host's quit flag is read only after its events have been pumped once more.
        host->pumpEvents();
        EXPECT_TRUE(host->quitRequested()) << "the runtime was asked to end the app";
    }
}

TEST_F(StartFailureTest, WhereThePlatformCannotQuitTheScreenSaysSo) {
    bootGame(gameWithout("gamedata/vocab_en_us.json"), "data");
    ASSERT_TRUE(runUntil([] { return failedWidget() != nullptr; }));
    // Switched off after the boot and before the click, so only the answer to the quit button
    // changes.
    runtime->setCanQuit(false);
    const auto [x, y] = centreOfInput(failedWidget(), "quitBtn");
    click(x, y);
    // The attempt is still counted when the platform refuses it; the widget stays up to show the
    // hint.
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(host->quitRequested());
    ASSERT_NE(failedWidget(), nullptr);
    EXPECT_TRUE(logged("[LoadFailed] the player quits"));
    EXPECT_EQ(failedWidget()->hintText(), LoadFailedWidget::kCannotQuit);
}

}  // namespace
