/*
 * Tests how the game loads its content and reads it back: the JSON files, the texts and the
 * sounds. The loader tests point the data root at a folder, shipped or written by the test, then
 * turn the main loop until a listener hears success or failure and check the shared entries and
 * the log. The text tests put a vocabulary straight into those entries, and the sound tests play
 * into a fake device. Data root, launch parameters, entries and some static fields are shared
 * between tests, so the order of setting, running and clearing them matters.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "support/FrameworkTest.h"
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
    // A count and not a flag, so that a second announcement for one load would show; runLoader()
    // also stops on it.
    int loaded = 0;
    std::string failedFile;
};
}  // namespace
ZV_REGISTER(LoadWatcher, "tests", zv::IListener)
void LoadWatcher::bind(zv::Binder<LoadWatcher>& b) {
    b.ZV_METHOD(LoadWatcher, onDataLoaded).ZV_METHOD(LoadWatcher, onDataLoadFailed);
}

/// A career as the rules need it: every figure a whole amount.
const std::string kCareer = R"({"title": "Teacher", "salary": 3300, "taxes": 630, "mortgagePayment": 500,
    "schoolLoanPayment": 60, "carLoanPayment": 100, "creditCardPayment": 90, "retailPayment": 50,
    "otherExpenses": 760, "savings": 400, "childPerExpense": 180, "mortgageLiability": 50000,
    "schoolLoanLiability": 12000, "carLoanLiability": 5000, "creditCardLiability": 3000,
    "retailDebtLiability": 1000})";

/// The career above with one key's value replaced (or the key dropped, for "missing").
std::string careerWith(const std::string& key, const std::string& value) {
    std::string c = kCareer;
    const size_t at = c.find("\"" + key + "\": ");
    // Skips two quotes, a colon and a space: for salary, 6 + 4 puts from on the first 3 of 3300.
    // The key must be in kCareer, spelled with exactly that spacing.
    const size_t from = at + key.size() + 4;
    const size_t to = c.find_first_of(",}", from);
    // Takes the comma along with the pair, so dropping otherExpenses leaves valid JSON.
    if (value == "missing") return c.erase(at, to + (c[to] == ',' ? 1 : 0) - at);
    // The value goes in as raw JSON: 12 makes the title a number, while "3000" with its own quotes
    // makes the salary a text.
    return c.replace(from, to - from, value);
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
        // Empty in a test that wrote no folder; the error code keeps a failed removal from
        // throwing out of the teardown.
        if (!scratch.empty()) fs::remove_all(scratch, ec);
        RootedTest::TearDown();
    }
    /// The build's data folder sits beside the tests folder.
    static fs::path buildRoot() { return fs::canonical("/proc/self/exe").parent_path().parent_path(); }
    /// Runs the loader until it announces something (file loads finish on worker threads).
    void runLoader() {
        zvApp::create<DataLoader>();
        // Each turn moves the test clock by 5 and sleeps a real millisecond for the workers, so
        // the loop gives up after at least two real seconds. It then returns without a word, and
        // the caller's checks must notice. loaded and failedFile must be reset before another run,
        // or the loop ends at once with the old result.
        for (int i = 0; i < 2000 && watcher->loaded == 0 && watcher->failedFile.empty(); ++i) {
            zv::MainLoop::advance(clock, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    /// A data folder of our own with the seven files, each overridable.
    void writeData(std::map<std::string, std::string> files) {
        scratch = fs::temp_directory_path() / ("zv-data-" + std::to_string(::getpid()));
        std::error_code ec;
        // Files of an earlier case would otherwise stay behind, and a file meant to be missing
        // would be found.
        fs::remove_all(scratch, ec);
        fs::create_directories(scratch / "d" / "gamedata");
        // The loader accepts every file here, so a failure comes from the one a test overrides.
        // Some entries serve as samples: extra is a second entry in one file, unset is null, and
        // the fasttrack spaces hold two dreams around an investment.
        const std::map<std::string, std::string> defaults = {
            {"vocab_en_us", R"({"vocab": {"turn": {"copy": "Turn"}}})"},
            {"careers", R"({"careers": {"careerData": [)" + kCareer + R"(]}, "extra": 7})"},
            {"bigdeal", R"({"bigdealDeck": {"cards": [{"title": "Duplex", "cost": 60000, "downpay": 6000}]}})"},
            {"smalldeal", R"({"smalldealDeck": {"cards": [{"title": "Split", "type": "stock", "key": "OK4U", "cost": -1}]}})"},
            {"market", R"({"marketDeck": {"cards": [{"title": "Buyer", "type": "sell", "key": "duplex", "cost": 90000}]}})"},
            {"doodads", R"({"doodadDeck": {"cards": [{"title": "Golf", "cost": 200}]}, "unset": null})"},
            {"fasttrack", R"({"fasttrack": {"spaces": [{"id": 9, "type": "dream", "title": "Yacht", "cost": 100000},
                                                        {"id": 2, "type": "investment", "title": "Mall", "cost": 50000,
                                                         "moneyflux": 2500, "rollmin": 4},
                                                        {"id": 4, "type": "dream", "title": "Tour", "cost": 80000}]}})"},
        };
        for (auto [name, text] : defaults) {
            if (files.count(name)) text = files[name];
            if (text == "missing") continue;
            // The stream is a temporary and closes at the end of the statement, so the file is
            // complete before the loader reads it.
            std::ofstream(scratch / "d" / "gamedata" / (name + ".json")) << text;
        }
        zvURLLoader::setDataRoot(scratch.string());
        zv::runtime().launchParams["path"] = "d/";
    }
    // Releases the loaders a finished case left under the root, so that none is still around when
    // the next case starts its own.
    void releaseLoaders() {
        for (auto* a : std::vector<zvAttachable*>(root->_createdObjects))
            if (auto* o = a->asAttachedObject(); o && o->classInfo().isA(DataLoader::staticClass())) o->release();
        zv::MainLoop::advance(clock, 5);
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
    runLoader();
    ASSERT_EQ(watcher->loaded, 1) << watcher->failedFile;
    EXPECT_EQ(zv::Globals::get("extra").toInt(), 7) << "a second top-level key is an entry of its own";
    EXPECT_FALSE(zv::Globals::has("unset")) << "a null entry sets nothing";
    // No file holds dreams: the loader collects it from the fasttrack spaces of type dream. Ids 9,
    // 2 and 4 come in that order and 2 is an investment, so 9 and 4 remain.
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
        // runLoader() reads these two as its stop signal, so they go back to their start for each
        // case.
        watcher->loaded = 0;
        watcher->failedFile.clear();
        runLoader();
        EXPECT_EQ(watcher->loaded, 0) << c.file;
        EXPECT_EQ(watcher->failedFile, std::string("d/./gamedata/") + c.file + ".json");
        EXPECT_TRUE(logged("[DataLoader] cannot load"));
        releaseLoaders();
    }
}

TEST_F(DataLoaderTest, DataTheRulesCannotPlayIsRefusedWithTheFileEntryAndProblem) {
    // Each corrupted folder stops the chain at the broken file with one line naming the file, the
    // entry and the problem; DataLoaded never comes, so no game starts on it.
    const std::string space = R"({"id": 9, "type": "dream", "title": "Yacht", "cost": 100000})";
    const std::string spaces = R"({"fasttrack": {"spaces": [)";
    // Numbers must be in range, such as 0 to 999 for an id, and an id must be whole, so 1065515645
    // and 2.5 both fail. A negative cost is reserved for share events: the default stock card at
    // -1 loads, while -2 on a property and -4 on a stock card without a key are refused. An entry
    // also belongs to the file that set it first, so extra is refused in doodads even as null.
    struct Case {
        std::string file, text, entryAndProblem;
    } cases[] = {
        {"fasttrack", R"({"fasttrack": {}})", "fasttrack.spaces: missing"},
        {"fasttrack", R"({"fasttrack": {"spaces": 5}})", "fasttrack.spaces: not a list"},
        {"fasttrack", R"({"fasttrack": 3})", "fasttrack: not a record"},
        {"fasttrack", spaces + "]}}", "fasttrack.spaces: empty"},
        {"fasttrack", spaces + space + "," + space + "]}}", "fasttrack.spaces[1].id: id 9 used twice"},
        {"fasttrack", spaces + R"({"id": 2, "type": "investment", "title": "Mall", "cost": 5})" + "]}}",
         "fasttrack.spaces: no dream space"},
        {"fasttrack", spaces + R"({"id": 2, "type": "castle", "title": "Mall", "cost": 5})" + "]}}",
         "fasttrack.spaces[0].type: neither investment nor dream (castle)"},
        {"fasttrack", spaces + R"({"id": 2, "type": "dream", "title": "Mall", "cost": 5, "rollmin": 9})" + "]}}",
         "fasttrack.spaces[0].rollmin: out of range 1 to 6 (9)"},
        {"fasttrack", spaces + R"({"id": 1065515645, "type": "dream", "title": "Far", "cost": 5})" + "]}}",
         "fasttrack.spaces[0].id: out of range 0 to 999 (1065515645)"},
        {"fasttrack", spaces + R"({"id": 2.5, "type": "dream", "title": "Half", "cost": 5})" + "]}}",
         "fasttrack.spaces[0].id: not a whole number (2.5)"},
        {"careers", R"({"careers": {"careerData": []}})", "careers.careerData: empty"},
        {"careers", R"({"careers": {}})", "careers.careerData: missing"},
        {"careers", R"({"careers": {"careerData": [7]}})", "careers.careerData[0]: not a record"},
        {"careers", R"({"careers": {"careerData": [)" + careerWith("salary", "\"3000\"") + "]}}",
         "careers.careerData[0].salary: not a number"},
        {"careers", R"({"careers": {"careerData": [)" + careerWith("taxes", "-5") + "]}}",
         "careers.careerData[0].taxes: out of range 0 to 10000000 (-5)"},
        {"careers", R"({"careers": {"careerData": [)" + careerWith("savings", "1e300") + "]}}",
         "careers.careerData[0].savings: out of range 0 to 10000000 (1e+300)"},
        {"careers", R"({"careers": {"careerData": [)" + careerWith("otherExpenses", "missing") + "]}}",
         "careers.careerData[0].otherExpenses: missing"},
        {"careers", R"({"careers": {"careerData": [)" + careerWith("title", "12") + "]}}",
         "careers.careerData[0].title: not a text"},
        {"smalldeal", R"({"smalldealDeck": {"cards": []}})", "smalldealDeck.cards: empty"},
        {"smalldeal", R"({"smalldealDeck": {"cards": [{"title": "X", "type": "property", "cost": -2}]}})",
         "smalldealDeck.cards[0].cost: negative (-2) on a card that is no share event"},
        {"smalldeal", R"({"smalldealDeck": {"cards": [{"title": "X", "type": "stock", "cost": -4}]}})",
         "smalldealDeck.cards[0].cost: negative (-4) on a card that is no share event"},
        {"doodads", R"({"doodadDeck": {"cards": [{"title": "Golf"}]}})", "doodadDeck.cards[0].cost: missing"},
        {"doodads", R"({"doodadDeck": {}})", "doodadDeck.cards: missing"},
        {"market", R"({"marketDeck": {"cards": [{"title": "B", "type": "sell", "key": "k", "cost": "abc"}]}})",
         "marketDeck.cards[0].cost: not a number"},
        {"bigdeal", R"({"bigdealDeck": {"cards": [{"title": "D", "cost": 60000}]}})", "bigdealDeck.cards[0].downpay: missing"},
        {"bigdeal", R"({"bigdealDeck": {"cards": [{"title": "D", "cost": 6, "downpay": 1, "units": 1e9}]}})",
         "bigdealDeck.cards[0].units: out of range 0 to 1000 (1000000000)"},
        {"vocab_en_us", R"({"vocab": {"turn": "Turn"}})", "vocab.turn: not a record"},
        {"vocab_en_us", R"({"vocab": {"turn": {"copy": 5}}})", "vocab.turn.copy: not a text"},
        {"vocab_en_us", R"({"words": {}})", "vocab: missing"},
        // One owner per entry: no file takes over what another file or the game itself set.
        {"bigdeal", R"({"bigdealDeck": {"cards": [{"title": "D", "cost": 6, "downpay": 1}]}, "careers": 1})",
         "careers: also set by d/./gamedata/careers.json"},
        {"doodads", R"({"doodadDeck": {"cards": [{"title": "G", "cost": 2}]}, "extra": null})",
         "extra: also set by d/./gamedata/careers.json"},
        {"market", R"({"marketDeck": {"cards": [{"title": "B", "type": "sell", "key": "k", "cost": 1}]}, "MOUSE_INPUT": 0})",
         "MOUSE_INPUT: already set by the game"},
        {"fasttrack", spaces + space + R"(]}, "dreams": []})", "dreams: is built by the loader, not read from a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.entryAndProblem);
        // Plays an entry the game set itself. It is set in each round because the reset at the end
        // of the loop clears it.
        zv::Globals::set("MOUSE_INPUT", true, nullptr);
        writeData({{c.file, c.text}});
        watcher->loaded = 0;
        watcher->failedFile.clear();
        logLines.clear();
        runLoader();
        const std::string file = "d/./gamedata/" + c.file + ".json";
        EXPECT_EQ(watcher->loaded, 0);
        EXPECT_EQ(watcher->failedFile, file);
        EXPECT_TRUE(logged("[DataLoader] cannot load " + file + ": " + c.entryAndProblem))
            << (logLines.empty() ? "" : logLines.back());
        EXPECT_FALSE(zv::Globals::has("dreams"));
        // One market case carries MOUSE_INPUT as 0, so the entry would read false had that part of
        // the file been applied.
        EXPECT_TRUE(zv::Globals::get("MOUSE_INPUT").toBool()) << "a refused file sets nothing";
        releaseLoaders();
        zv::Globals::reset();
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
    // An accepted path comes out with single slashes, no dot parts and a closing slash: "./a//b/"
    // gives "a/b/", while an empty path stays empty. The steps up are refused, as are a path from
    // the root, a web address and a drive letter; out is then still empty.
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
    // The second read of the same missing text adds no log line, so the count below stays 1.
    Vocab::copy("nogroup", "k");
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                            [](const std::string& l) { return l.find("nogroup.k") != std::string::npos; }),
              1);
}

// Texts are looked up once and kept: every way the vocabulary can change after a text was read
// must show on the next read.
TEST_F(VocabTest, AChangedVocabularyIsReadAgain) {
    auto fresh = [] {
        zv::Globals::set("vocab", zv::Record{{"turn", zv::Record{{"copy", "Turn"}, {"copy1", "One"}}},
                                             {"bank", zv::Record{{"copy", "Bank"}}}},
                         nullptr);
    };
    // Gives the stored record and not a copy, so the cases can change it in place after Vocab has
    // kept its texts.
    auto vocab = [] { return zv::Globals::get("vocab").asRecord(); };
    // The changes happen at each level: a text in a group, a group in the vocabulary, and the
    // vocabulary itself. Only the last kind goes through Globals::set, so a kept text cannot rely
    // on that call to learn of a change.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* group;
        const char* key;
        const char* expect;
    } cases[] = {
        {"nothing changed", [] {}, "turn", "copy", "Turn"},
        {"a text changed in its group", [&] { vocab().get("turn").asRecord().set("copy", "Go"); }, "turn", "copy", "Go"},
        {"a text removed from its group", [&] { vocab().get("turn").asRecord().remove("copy"); }, "turn", "copy",
         "[turn.copy]"},
        {"a group replaced", [&] { vocab().set("turn", zv::Record{{"copy", "Next"}}); }, "turn", "copy", "Next"},
        {"a group removed", [&] { vocab().remove("turn"); }, "turn", "copy", "[turn.copy]"},
        {"a key added to a group", [&] { vocab().get("bank").asRecord().set("copy2", "Two"); }, "bank", "copy2", "Two"},
        {"the vocabulary replaced",
         [] { zv::Globals::set("vocab", zv::Record{{"turn", zv::Record{{"copy", "Again"}}}}, nullptr); }, "turn",
         "copy", "Again"},
        {"the vocabulary gone", [] { zv::Globals::set("vocab", zv::Value(), nullptr); }, "turn", "copy",
         "[turn.copy]"},
        {"a group that is not a record", [&] { vocab().set("turn", "Turn"); }, "turn", "copy", "[turn.copy]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Read first, so that what is kept is what the change must replace.
        for (const char* group : {"turn", "bank"})
            for (const char* key : {"copy", "copy1", "copy2"}) Vocab::copy(group, key);
        ASSERT_EQ(Vocab::copy("turn"), "Turn");
        c.change();
        EXPECT_EQ(Vocab::copy(c.group, c.key), c.expect);
        EXPECT_EQ(Vocab::copy(c.group, c.key), c.expect) << "the second read";
    }
    // The last case left turn as a plain text; the reads must recover from that once a record is
    // back.
    fresh();
    EXPECT_EQ(Vocab::copy("turn", "copy1"), "One");
}

TEST_F(VocabTest, LaunchIdentity) {
    struct Case {
        const char* handle;  // null: not given
        const char* expect;
    } cases[] = {{nullptr, "Player"}, {"", "Player"}, {"Katherine12", "Katherin"}, {"Exactly8", "Exactly8"},
                 {"Владимирович", "Владимир"}};
    // A missing or empty handle gives "Player", and a longer one is cut to eight characters.
    // Characters are counted, not bytes: the Cyrillic one keeps eight letters, which take 16 bytes
    // in UTF-8.
    for (const Case& c : cases) {
        // gameHandle is static, so a value from the case before would still be there.
        Vocab::resetStatics();
        zv::runtime().launchParams.clear();
        if (c.handle) zv::runtime().launchParams["gameHandle"] = c.handle;
        // The parameters must be set by now, as creating a Vocab is what reads them.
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
        // The fake device must be in place before the library is created, because creating it
        // already plays one silent sound.
        zvSoundT::setAudio(&audio);
        zvURLLoader::setDataRoot(
            (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path()).string());
        // No DataLoader runs here, so the folder it would have set is given by hand.
        DataLoader::path = "data/";
        lib = zvApp::create<SoundLibrary>();
    }
    void TearDown() override {
        // The fake belongs to the fixture, so the pointer to it is withdrawn before the fixture
        // goes.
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
    // A name may differ from the sound's id: click2 plays button_selection. The count taken before
    // each shout shows that exactly one sound starts.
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
    // Mute works on one layer, so music stays unmuted while the effects are silent.
    lib->setMute(true);
    EXPECT_TRUE(zvSoundT::layer("fx").muted());
    EXPECT_FALSE(zvSoundT::layer("music").muted());
    lib->setMute(false);
    EXPECT_FALSE(zvSoundT::layer("fx").muted());
}
