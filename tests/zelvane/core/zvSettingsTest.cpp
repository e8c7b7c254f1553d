/*
 * Exercises zvSettings against real files: each test writes data/settings.xml into a scratch
 * directory that the fixture has made the data root, then reads keys back. The settings sit behind
 * static calls and a file once read is kept, so a test writes its file before its first get and
 * calls resetForTests before expecting another file to be read.
 */
#include <gmock/gmock.h>

#include "support/FrameworkTest.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/core/zvSettings.h"
#include "zelvane/LoaderFixture.h"
#include "zelvane/tools/helpers/zvURLLoader.h"

class SettingsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        zvURLLoader::setDataRoot(dir.path.string());
        // Joined to the data root set above, this makes the settings file data/settings.xml inside
        // the scratch directory.
        zv::runtime().launchParams["path"] = "data/";
    }
    void TearDown() override {
        zv::runtime().launchParams.erase("path");
        FrameworkTest::TearDown();
    }
    ScratchDir dir;
};

TEST_F(SettingsTest, ReadsTheFileUnderTheDataPathOnce) {
    dir.write("data/settings.xml",
              "<?xml version=\"1.0\"?><Settings><consoleAccessCode>2514</consoleAccessCode><reportServiceUrl> "
              "https://r.example </reportServiceUrl><!-- a note --></Settings>");
    EXPECT_EQ(zvSettings::get("consoleAccessCode"), "2514");
    EXPECT_EQ(zvSettings::get("reportServiceUrl"), " https://r.example ") << "taken as written";
    EXPECT_EQ(zvSettings::get("missing"), "");
    EXPECT_EQ(zvSettings::get("missing", "2514"), "2514") << "a key the file lacks takes its default";
    // The default gives way to a value the file holds.
    EXPECT_EQ(zvSettings::get("consoleAccessCode", "0000"), "2514");
    dir.write("data/settings.xml", "<Settings><consoleAccessCode>9</consoleAccessCode></Settings>");
    EXPECT_EQ(zvSettings::get("consoleAccessCode"), "2514") << "read once per run";
    zvSettings::set("consoleAccessCode", "1111");
    EXPECT_EQ(zvSettings::get("consoleAccessCode"), "1111");
}

TEST_F(SettingsTest, AFileOfAnotherShapeLeavesEverySettingEmpty) {
    for (const char* text : {"<Other><consoleAccessCode>1</consoleAccessCode></Other>", "<Settings><a>1</b>", "plain"}) {
        SCOPED_TRACE(text);
        // Without the reset the second and third texts would never be read; clearing the log ties
        // the check below to the current text.
        zvSettings::resetForTests();
        logLines.clear();
        dir.write("data/settings.xml", text);
        EXPECT_EQ(zvSettings::get("consoleAccessCode"), "");
        EXPECT_EQ(zvSettings::get("consoleAccessCode", "2514"), "2514");
        EXPECT_TRUE(logged("[Settings] data/settings.xml"));
    }
    zvSettings::resetForTests();
    std::filesystem::remove(dir.path / "data/settings.xml");
    EXPECT_EQ(zvSettings::get("consoleAccessCode"), "");
}
