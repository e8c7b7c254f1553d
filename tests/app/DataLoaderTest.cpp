#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "../zelvane/FrameworkTest.h"
#include "app/DataLoader.h"
#include "app/SoundLibrary.h"
#include "app/Vocab.h"
#include "platform/audio/FakeAudio.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvSoundT.h"

namespace fs = std::filesystem;

namespace {
/// Hears what the loader announces.
class LoadWatcher : public zvElement {
    ZV_CLASS(LoadWatcher, zvElement)
public:
    void onDataLoaded() { ++loaded; }
    void onDataLoadFailed(const std::string& file) { failedFile = file; }
    int loaded = 0;
    std::string failedFile;
};
}  // namespace
ZV_REGISTER(LoadWatcher, "tests", zv::IListener)
void LoadWatcher::bind(zv::Binder<LoadWatcher>& b) {
    b.ZV_METHOD(LoadWatcher, onDataLoaded).ZV_METHOD(LoadWatcher, onDataLoadFailed);
}

class DataLoaderTest : public RootedTest {
protected:
    void SetUp() override {
        RootedTest::SetUp();
        zvTime::start();
        watcher = zvApp::create<LoadWatcher>();
    }
    void TearDown() override {
        zv::runtime().launchParams.clear();
        std::error_code ec;
        if (!scratch.empty()) fs::remove_all(scratch, ec);
        RootedTest::TearDown();
    }
    /// The build's data folder sits beside the tests folder.
    static fs::path buildRoot() { return fs::canonical("/proc/self/exe").parent_path().parent_path(); }
    /// Runs the loader until it announces something (file loads finish on worker threads).
    void runLoader() {
        zvApp::create<DataLoader>();
        for (int i = 0; i < 2000 && watcher->loaded == 0 && watcher->failedFile.empty(); ++i) {
            zv::MainLoop::advance(clock, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    /// A data folder of our own with the seven files, each overridable.
    void writeData(std::map<std::string, std::string> files) {
        scratch = fs::temp_directory_path() / ("zv-data-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(scratch, ec);
        fs::create_directories(scratch / "d" / "gamedata");
        const std::map<std::string, std::string> defaults = {
            {"vocab_en_us", R"({"vocab": {"turn": {"copy": "Turn"}}})"},
            {"careers", R"({"careers": {"careerData": []}, "extra": 7})"},
            {"bigdeal", R"({"bigdealDeck": {"cards": []}})"},
            {"smalldeal", R"({"smalldealDeck": {"cards": []}})"},
            {"market", R"({"marketDeck": {"cards": []}})"},
            {"doodads", R"({"doodadDeck": {"cards": []}, "extra": null})"},
            {"fasttrack", R"({"fasttrack": {"spaces": [{"id": 9, "type": "dream"}, {"id": 2, "type": "investment"},
                                                        {"id": 4, "type": "dream"}]}})"},
        };
        for (auto [name, text] : defaults) {
            if (files.count(name)) text = files[name];
            if (text == "missing") continue;
            std::ofstream(scratch / "d" / "gamedata" / (name + ".json")) << text;
        }
        zvURLLoader::setDataRoot(scratch.string());
        zv::runtime().launchParams["path"] = "d/";
    }
    LoadWatcher* watcher = nullptr;
    fs::path scratch;
};

TEST_F(DataLoaderTest, LoadsTheShippedContent) {
    zvURLLoader::setDataRoot(buildRoot().string());
    zv::runtime().launchParams["path"] = "data";
    runLoader();
    ASSERT_EQ(watcher->loaded, 1) << watcher->failedFile;
    EXPECT_EQ(DataLoader::path, "data/");
    EXPECT_EQ(zv::Globals::get("careers")["careerData"].asList().size(), 12u);
    for (const char* deck : {"bigdealDeck", "smalldealDeck", "marketDeck", "doodadDeck"})
        EXPECT_GT(zv::Globals::get(deck)["cards"].asList().size(), 10u) << deck;
    EXPECT_GT(zv::Globals::get("dreams").asList().size(), 0u);
    EXPECT_EQ(Vocab::copy("turn"), Vocab::copy("turn", "copy"));
    EXPECT_EQ(Vocab::copy("dollar"), "$");
    EXPECT_EQ(DataLoader::fontFile("helvetica_regular"), "data/./fonts/helvetica_regular.ttf");
}

TEST_F(DataLoaderTest, EntriesDreamsAndNulls) {
    writeData({});
    zv::Globals::set("extra", 1, nullptr);
    runLoader();
    ASSERT_EQ(watcher->loaded, 1);
    EXPECT_TRUE(zv::Globals::get("extra").isAbsent()) << "a later null removes the entry";
    const zv::List dreams = zv::Globals::get("dreams").asList();
    ASSERT_EQ(dreams.size(), 2u);
    EXPECT_EQ(dreams[0]["id"].toInt(), 9) << "file order, not id order";
    EXPECT_EQ(dreams[1]["id"].toInt(), 4);
}

TEST_F(DataLoaderTest, ABrokenOrMissingFileStopsTheChainAndSaysSo) {
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {{"market", "{ not json"}, {"careers", "missing"}, {"fasttrack", "[1, 2]"}};
    for (const Case& c : cases) {
        writeData({{c.file, c.text}});
        watcher->loaded = 0;
        watcher->failedFile.clear();
        runLoader();
        EXPECT_EQ(watcher->loaded, 0) << c.file;
        EXPECT_EQ(watcher->failedFile, std::string("d/./gamedata/") + c.file + ".json");
        EXPECT_TRUE(logged("[DataLoader] cannot load"));
        for (auto* a : std::vector<zvAttachable*>(root->_createdObjects))
            if (auto* o = a->asAttachedObject(); o && o->classInfo().isA(DataLoader::staticClass())) o->release();
    }
}

TEST(DataPath, OnlyRelativeFoldersInsideTheDataFolder) {
    struct Case {
        const char* given;
        bool ok;
        const char* out;
    } cases[] = {{"", true, ""},           {"data", true, "data/"},       {"data/", true, "data/"},
                 {"./a//b/", true, "a/b/"}, {"../up", false, ""},          {"a/../../b", false, ""},
                 {"/etc", false, ""},       {"http://x/", false, ""},      {"C:\\d", false, ""}};
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(DataLoader::acceptPath(c.given, out), c.ok) << c.given;
        EXPECT_EQ(out, c.out) << c.given;
    }
}

class VocabTest : public RootedTest {};

TEST_F(VocabTest, MissingTextsShowAPlaceholderAndAreLoggedOnce) {
    zv::Globals::set("vocab", zv::Record{{"turn", zv::Record{{"copy", "Turn"}}}}, nullptr);
    EXPECT_EQ(Vocab::copy("turn"), "Turn");
    EXPECT_EQ(Vocab::copy("turn", "nope"), "[turn.nope]");
    EXPECT_EQ(Vocab::copy("nogroup", "k"), "[nogroup.k]");
    Vocab::copy("nogroup", "k");
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.find("nogroup.k") != std::string::npos; }),
              1);
}

TEST_F(VocabTest, LaunchIdentity) {
    struct Case {
        const char* handle;  // null: not given
        const char* expect;
    } cases[] = {{nullptr, "Player"}, {"", "Player"}, {"Katherine12", "Katherin"}, {"Exactly8", "Exactly8"},
                 {"Владимирович", "Владимир"}};
    for (const Case& c : cases) {
        Vocab::resetStatics();
        zv::runtime().launchParams.clear();
        if (c.handle) zv::runtime().launchParams["gameHandle"] = c.handle;
        auto* v = zvApp::create<Vocab>();
        EXPECT_EQ(Vocab::gameHandle, c.expect);
        EXPECT_EQ(Vocab::userID, "0123");
        v->release();
    }
    zv::runtime().launchParams.clear();
}

class SoundLibraryTest : public RootedTest {
protected:
    void SetUp() override {
        RootedTest::SetUp();
        zvSoundT::setAudio(&audio);
        zvURLLoader::setDataRoot(
            (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path()).string());
        DataLoader::path = "data/";
        lib = zvApp::create<SoundLibrary>();
    }
    void TearDown() override {
        zvSoundT::setAudio(nullptr);
        RootedTest::TearDown();
    }
    zvp::FakeAudio audio;
    SoundLibrary* lib = nullptr;
};

TEST_F(SoundLibraryTest, PlaySoundNamesMapToTheirEffects) {
    ASSERT_EQ(audio.started().size(), 1u) << "the silent warm-up play";
    EXPECT_EQ(audio.started()[0].volume, 0);
    EXPECT_EQ(zv::Globals::get("sounds").asObject(), lib);
    struct Case {
        const char* name;
        const char* id;
    } cases[] = {{"dice_roll_single", "dice_roll_single"}, {"click2", "button_selection"}, {"charity_land", "charity_land_rev"}};
    for (const Case& c : cases) {
        const size_t before = audio.started().size();
        zv::shout("PlaySound", c.name);
        ASSERT_EQ(audio.started().size(), before + 1) << c.name;
        EXPECT_EQ(audio.started().back().clip, zvSoundT::registered(c.id)) << c.name;
    }
    zv::shout("PlaySound", "click", 0.5);
    EXPECT_EQ(audio.started().back().volume, 0.5);
    const size_t before = audio.started().size();
    zv::shout("PlaySound", "unknown");
    EXPECT_EQ(audio.started().size(), before);
}

TEST_F(SoundLibraryTest, MuteSilencesOnlyTheEffectsLayer) {
    lib->setMute(true);
    EXPECT_TRUE(zvSoundT::layer("fx").muted());
    EXPECT_FALSE(zvSoundT::layer("music").muted());
    lib->setMute(false);
    EXPECT_FALSE(zvSoundT::layer("fx").muted());
}
