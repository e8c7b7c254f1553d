// The game's start-up on the atlases the build packed: pipeline file, the embedded library, the
// reports "initial_assets", "menu" and "game", and every picture the game names.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "TextureTest.h"
#include "app/TextureLoader.h"
#include "app/Utilities.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/zvApp.h"

namespace {

// The recorder has to exist before the loader, because its onConfirmed handler drives the flow:
// each confirmed report loads the next group and asks for that group's report. SetUp wires the
// handler, start() creates the loader and turns the loop, and the tests then read the recorded
// events, the log and the library's counters.
class StartupTest : public RootedTest {
protected:
    void SetUp() override {
        RootedTest::SetUp();
        events = zvApp::create<TextureEvents>();
        // The start-up flow: each report's handler loads the next group and asks its report.
        events->onConfirmed = [](const std::string& id) {
            // The chain is initial_assets, then menu, then game. For "game" or any other id, next
            // is null and the handler returns, which ends the chain.
            const char* next = id == "initial_assets" ? "menu" : id == "menu" ? "game" : nullptr;
            if (!next) return;
            tnGpuTextureLibrary::loadTextureGroup(next);
            tnGpuTextureLibrary::reportOnComplete(next);
        };
    }
    void TearDown() override {
        // dataPath is static, so a folder set by one test would otherwise still be there for the
        // next.
        TextureLoader::dataPath.clear();
        RootedTest::TearDown();
    }
    // The data path and the input kind are set before the loader is created, so it finds both in
    // place from its first step. dataPath must end in a slash, since file names are appended to it
    // as they stand.
    void start(const std::string& dataPath, bool mouse) {
        TextureLoader::dataPath = dataPath;
        zv::Globals::set("MOUSE_INPUT", mouse, nullptr);
        zvApp::create<TextureLoader>();
        // Posted work is drained at most 100 times, and not at all if "game" was already confirmed
        // while the loader was created. A start-up that never gets there leaves the loop and fails
        // in the expectations instead of hanging the run.
        for (int i = 0; i < 100 && events->count("confirmed:game") == 0; ++i) zv::MainLoop::drainPosted();
    }
    size_t countLoggedFailures() const {
        size_t n = 0;
        // The comparison adds 1 or 0, so this counts log lines that hold the text, not the times
        // it occurs.
        for (const auto& l : logLines) n += l.find("[Tarnelle] texture load failed:") != std::string::npos;
        return n;
    }
    TextureEvents* events = nullptr;
};

// These names are looked up in the atlas "ui", and a missing one is printed with the failure.
const std::vector<std::string> kUiPictures = {
    "card_btn_back_full", "popup_bk", "txtbox_xs", "txtbox_xxs", "txtbox_lg", "popup_btn_bk2", "popbtn_smgld_nrm",
    "popbtn_smgld_nrmR", "play_white", "play_whiteUP", "bank_gld_btn_nrm", "plr_current_bk", "off_tbl", "menu_nrm",
    "soundOn_nrm", "soundOff_nrm", "chk_circle", "chk_gcircle", "dream_backs", "logo", "lg_button_nrm",
    "lg_button_down", "gameMode_passAndPlay_on", "gameMode_passAndPlay_off", "gameMode_online_on",
    "gameMode_online_off", "create_tab", "box", "player_male_white", "player_bot_white", "plus", "X_closed", "Menu",
    "icon_beginturn", "icon_popup_charity", "icon_popup_bgDeal", "icon_popup_divorce", "icon_popup_dodad",
    "icon_popup_payday", "icon_popup_bankrupt", "icon_popup_baby", "icon_popup_repay", "icon_popup_tax_audit",
    "icon_popup_borrow", "icon_popup_downsizing", "icon_popup_endturn", "icon_popup_lawsuit", "icon_popup_mrkt",
    "icon_popup_fasttrack", "icon_popup_deal", "icon_popup_skipturn", "icon_popup_smDeal"};

TEST_F(StartupTest, ShippedAtlasesLoadInThreeReportsWithEveryPictureTheGameNames) {
    start(std::string(ZV_DATA_DIR) + "/", true);
    // The whole list is compared, so an extra, missing or reordered event fails. Menu and game
    // each have a group event before their confirmation; initial_assets is expected without one.
    EXPECT_EQ(events->events, (std::vector<std::string>{"confirmed:initial_assets", "group:menu", "confirmed:menu",
                                                        "group:game", "confirmed:game"}));
    EXPECT_TRUE(logged("[TextureLoader] pipeline loaded"));
    EXPECT_TRUE(logged("[Device] desktop"));
    EXPECT_FALSE(logged("failed"));
    EXPECT_FALSE(logged("Non power of 2"));
    // Eight is one for each atlas in the budget table of the next test.
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 8);

    // A missing atlas gives false through the null check, so the failure names the picture instead
    // of crashing the test.
    auto has = [](const std::string& atlas, const std::string& name) {
        const auto a = tnGpuTextureLibrary::getTextureAtlas(atlas);
        return a && a->find(name) != nullptr;
    };
    EXPECT_TRUE(has("loadingscreen", "loadingscreen"));
    EXPECT_TRUE(has("loadingscreen", "loadBar"));
    EXPECT_TRUE(has("background_01", "bkg_01"));
    EXPECT_TRUE(has("ui2", "main_sheet"));
    EXPECT_TRUE(has("board", "board"));
    EXPECT_TRUE(has("chat", "msg_bk"));
    EXPECT_TRUE(has("statement", "sheet_bk"));
    for (const auto& name : kUiPictures) EXPECT_TRUE(has("ui", name)) << name;
    // The names come from the game's own colour function, so the pictures are looked up as the
    // game would name them: 6 colours with 4 prefixes make 24 pictures.
    for (uint32_t colour : {0x775478u, 0xA8B240u, 0xDB753Cu, 0x769BA3u, 0xEE4136u, 0x81888Fu}) {
        const std::string c = Utilities::GetColorName(colour);
        for (const char* prefix : {"plyr_", "plyrActive_", "cheese_", "plr_bk_"}) EXPECT_TRUE(has("ui", prefix + c)) << prefix << c;
        // The pieces are shown as frame sequences by prefix.
        ASSERT_NE(tnGpuTextureLibrary::getAnimationSequence("ui", "plyr_" + c), nullptr) << c;
        // The assertion above guards this dereference. Exactly one frame also shows that the
        // prefix "plyr_" does not pick up the "plyrActive_" picture of the same colour.
        EXPECT_EQ(tnGpuTextureLibrary::getAnimationSequence("ui", "plyr_" + c)->size(), 1u) << c;
    }
    // Every icon the fast-track data names.
    std::ifstream in(std::string(ZV_ASSETS_DIR) + "/gamedata/fasttrack.json");
    // If the file cannot be opened, parse throws on the empty input and the test fails here.
    const auto data = nlohmann::json::parse(in);
    size_t icons = 0;
    for (const auto& space : data["fasttrack"]["spaces"]) {
        // A space without an icon is passed over and not counted.
        if (!space.contains("icon")) continue;
        ++icons;
        EXPECT_TRUE(has("fasttrack", space["icon"].get<std::string>())) << space["icon"];
    }
    // Without this, data with few or no icons would pass, since the loop above would have next to
    // nothing to check.
    EXPECT_GT(icons, 20u);
    // The card dialog's icon frames also name investments the shipped data does not use.
    for (const char* name : {"software_co._ipo", "t_shirt_stores", "russian_oil_deal", "auto_repair_shop",
                             "beauty_salons", "chicken_franchise", "buy_a_gold_mine", "truck_parts_maker",
                             "heat_and_a_c_service", "quick_food_marts", "burger_franchise", "family_restaurant_chain",
                             "cookware_infomercial", "dry_cleaner", "bio_tech_co._ipo", "200_unit_mini_storage",
                             "pizza_franchise", "60_unit_apartment_building"})
        EXPECT_TRUE(has("fasttrack", name)) << name;
}

// Each page is no larger than the art direction allots its atlas (assets/art/README.md), so a new
// picture that grows a page is caught here with the atlas named; together they stay under 40 MiB.
TEST_F(StartupTest, AtlasPagesStayWithinTheirBudget) {
    start(std::string(ZV_DATA_DIR) + "/", true);
    // The limits add up to 37.5 MiB: five atlases at 6, two at 3 and one at 1.5. A new atlas needs
    // its own row here, and the sum must stay under 40.
    const struct {
        const char* atlas;
        double mib;
    } budget[] = {{"loadingscreen", 6}, {"background_01", 6}, {"board", 6}, {"ui", 6},
                  {"ui2", 3},           {"fasttrack", 3},     {"statement", 6}, {"chat", 1.5}};
    double total = 0;
    for (const auto& b : budget) {
        SCOPED_TRACE(b.atlas);
        EXPECT_LE(tnGpuTextureLibrary::textureMB(b.atlas), b.mib);
        // A size of zero would pass any upper limit, so this catches an atlas that was never
        // measured.
        EXPECT_GT(tnGpuTextureLibrary::textureMB(b.atlas), 0);
        total += b.mib;
    }
    // This checks the table itself, and the next line checks the total the library reports.
    // Raising a limit too far fails even when the pages are small.
    EXPECT_LT(total, 40);
    EXPECT_LT(tnGpuTextureLibrary::vram(), 40);
}

TEST_F(StartupTest, TouchDevicesChooseTheAndroidPlatform) {
    // Without mouse input the platform is android, yet the same eight atlases must load.
    start(std::string(ZV_DATA_DIR) + "/", false);
    EXPECT_TRUE(logged("[Device] android"));
    EXPECT_EQ(events->count("confirmed:game"), 1u);
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 8);
}

TEST_F(StartupTest, MissingPipelineIsLoggedAndStartUpGoesOn) {
    start("/nonexistent/folder/", true);
    // The expected path shows how it is built: the data folder is put straight in front of
    // "./gamedata/pipeline.xml".
    EXPECT_TRUE(logged("[TextureLoader] pipeline load failed: /nonexistent/folder/./gamedata/pipeline.xml"));
    EXPECT_EQ(events->count("confirmed:initial_assets"), 1u);
    EXPECT_EQ(events->count("confirmed:game"), 1u);  // empty groups confirm at once
    EXPECT_TRUE(logged("group not found: menu"));
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 0);
}

TEST_F(StartupTest, MissingAtlasFilesDoNotHoldUpTheReports) {
    // A data folder with the pipeline but no textures at all.
    const std::string dir = ::testing::TempDir() + "zv_textures_empty/";
    std::filesystem::create_directories(dir + "gamedata");
    // The folder stays in the temp directory after the test, so the copy must overwrite the one an
    // earlier run left; without that option copy_file fails on an existing file.
    std::filesystem::copy_file(std::string(ZV_DATA_DIR) + "/gamedata/pipeline.xml", dir + "gamedata/pipeline.xml",
                               std::filesystem::copy_options::overwrite_existing);
    start(dir, true);
    EXPECT_EQ(events->count("confirmed:game"), 1u);
    // One failure is logged for each of the eight atlases, and nothing is left loading below, so a
    // failed atlas counts as finished for its report.
    EXPECT_EQ(countLoggedFailures(), 8u);
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 0);
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 0);
}

}  // namespace
