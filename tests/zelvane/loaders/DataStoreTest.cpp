/*
 * Checks the named stores that keep a record in memory and save it as a JSON file, then the JSON
 * codec by itself. Tests change the record from get(), call save(), and use newRun() to forget the
 * open stores, so that the next get() has to read the file. Crashes and concurrent saves are
 * played with forked child processes, which report to the parent through their exit status.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LoaderTestSupport.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/tools/zvDataT.h"

namespace fs = std::filesystem;

// Stores live in a scratch folder for each test and are reached through data() of one owner
// object. The owner survives newRun(); only the open stores are dropped.
class DataStoreTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Set before the application is created, so that nothing is opened in the user's real data
        // folder.
        zvDataT::setStorageRoot((dir.path / "store").string());
        root = std::make_unique<zvApp>();
        owner = zvApp::create<LoadRecorder>();
    }
    void TearDown() override {
        root.reset();
        FrameworkTest::TearDown();
    }
    /// What a new run of the game sees: the open stores are forgotten, the files stay.
    void newRun() {
        // The folder is read before the reset and set again after it, so the new run looks at the
        // same files.
        const std::string folder = zvDataT::storageRoot();
        zvDataT::resetForTests();
        zvDataT::setStorageRoot(folder);
    }
    ScratchDir dir;
    std::unique_ptr<zvApp> root;
    LoadRecorder* owner = nullptr;
};

TEST_F(DataStoreTest, StoreRoundTripsAcrossRuns) {
    zv::Record s = owner->data()->get("skelvin");
    s.set("session", zv::Value("abc"));
    s.set("count", zv::Value(int32_t(3)));
    s.set("ratio", zv::Value(0.25));
    // A whole number held as a real: the file has to keep the difference from an integer, or it
    // would come back as Int.
    s.set("whole", zv::Value(2.0));
    s.set("flag", zv::Value(false));
    zv::List queue;
    queue.push(zv::Value(zv::Record{{"event", zv::Value("gameStarted")}}));
    s.set("queue", zv::Value(queue));
    // get() hands out the same record each time, so the changes above need no call to put them
    // back before save().
    EXPECT_TRUE(owner->data()->get("skelvin").sameAs(s)) << "one record per store and process";
    ASSERT_TRUE(owner->data()->save("skelvin"));

    newRun();
    const zv::Record back = owner->data()->get("skelvin");
    // A different record object shows that the values below were read from the file, not left over
    // in memory.
    EXPECT_FALSE(back.sameAs(s));
    EXPECT_EQ(back.get("session").toString(), "abc");
    EXPECT_EQ(back.get("count").type(), zv::Type::Int);
    EXPECT_EQ(back.get("ratio").toNumber(), 0.25);
    EXPECT_EQ(back.get("whole").type(), zv::Type::Real) << "a real stays a real";
    EXPECT_EQ(back.get("flag").type(), zv::Type::Bool);
    EXPECT_EQ(back.get("queue")[size_t(0)]["event"].toString(), "gameStarted");
    // Six entries were set, and the first one set is still first: the order of insertion survives
    // the file.
    ASSERT_EQ(back.entries().size(), 6u);
    EXPECT_EQ(back.entries()[0].first, "session");
}

TEST_F(DataStoreTest, FileIsPrivateAndNamedSafely) {
    owner->data()->get("a/../b c").set("k", zv::Value(1));
    ASSERT_TRUE(owner->data()->save("a/../b c"));
    const fs::path file = zvDataT::pathFor("a/../b c");
    EXPECT_EQ(file.parent_path(), fs::path(zvDataT::storageRoot()));
    // The slash, the dots and the space become %2F, %2E and %20, so a store name cannot form a
    // path and the file stays directly in the storage root.
    EXPECT_EQ(file.filename(), "a%2F%2E%2E%2Fb%20c.json");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits; what remains is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Distinct names never share a file, however they are spelled.
    const char* names[] = {"", "%", "a.b", "a_b", "a%2Eb", "x"};
    std::set<std::string> files;
    // The percent sign has to be escaped as well: "a.b" becomes a%2Eb, which the name "a%2Eb"
    // would otherwise share.
    for (const char* n : names) files.insert(zvDataT::fileNameFor(n));
    EXPECT_EQ(files.size(), std::size(names));
    const std::string longName(500, 'q');
    EXPECT_LT(zvDataT::fileNameFor(longName).size(), 130u);
    // The long names differ only in their last character, so simply cutting them to length would
    // give both the same file.
    EXPECT_NE(zvDataT::fileNameFor(longName), zvDataT::fileNameFor(longName + "r"));
}

TEST_F(DataStoreTest, DefaultFolderFollowsXdg) {
    zvDataT::setStorageRoot("");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-here", 1);
    EXPECT_EQ(zvDataT::storageRoot(), "/tmp/xdg-here/zelvane");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // The XDG rules accept only absolute paths, so a relative value counts as unset and the folder
    // under HOME is used.
    EXPECT_EQ(zvDataT::storageRoot(), std::string(std::getenv("HOME")) + "/.local/share/zelvane");
    if (oldXdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST_F(DataStoreTest, CrashMidSaveLeavesTheLastSavedCopy) {
    owner->data()->get("queue").set("v", zv::Value("first"));
    ASSERT_TRUE(owner->data()->save("queue"));
    for (const char* step : {"temp-written-partly", "temp-written"}) {
        SCOPED_TRACE(step);
        owner->data()->get("queue").set("v", zv::Value(std::string("second ") + step));
        // The child inherits the open store with its unsaved change, so its save starts from the
        // same state as the parent's would.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The process dies at that step of the save, as in a crash.
            const std::string at = step;
            // _exit ends the child in the middle of the save without destructors or buffered
            // writes, so nothing tidies up after it. Reaching the step gives status 0; a save that
            // never passes it runs on to the exit with 1, which the parent reports.
            zvDataT::setSaveProbe([at](const char* s) {
                if (at == s) ::_exit(0);
            });
            owner->data()->save("queue");
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the child stopped at the step";
        // The parent still has the "second" value in memory; forgetting it makes the next get()
        // read what the dead child left on disk.
        newRun();
        EXPECT_EQ(owner->data()->get("queue").get("v").toString(), "first");
        // The half-written temporary file was cleared away when the store was opened (the dead
        // process holds the store's lock no more).
        for (const auto& e : fs::directory_iterator(zvDataT::storageRoot()))
            EXPECT_THAT(e.path().filename().string(), ::testing::AnyOf("queue.json", "queue.json.lock")) << e.path();
    }
}

TEST_F(DataStoreTest, RefusedSaveIsReportedAndLogged) {
    // A folder that cannot be made: its parent is a file (this holds even for root).
    dir.write("plainfile", "x");
    zvDataT::setStorageRoot((dir.path / "plainfile" / "store").string());
    owner->data()->get("s").set("k", zv::Value(1));
    // The caller learns of the failure from the result, and the log line names the store.
    EXPECT_FALSE(owner->data()->save("s"));
    EXPECT_TRUE(logged("zvDataT save error s"));
}

TEST_F(DataStoreTest, RecordThatHoldsItselfIsRefusedNotLooped) {
    zv::Record s = owner->data()->get("loop");
    // Records are handles, so this stores a reference to the record within itself. Writing it has
    // no natural end; a limit on nesting depth stops it and turns it into an ordinary save error.
    s.set("self", zv::Value(s));
    EXPECT_FALSE(owner->data()->save("loop"));
    EXPECT_TRUE(logged("zvDataT save error loop nesting deeper than"));
    s.remove("self");  // break the cycle so the record can be freed
}

TEST_F(DataStoreTest, ClearAndSaveOfStoresNotOpenedYet) {
    owner->data()->get("a").set("k", zv::Value(1));
    ASSERT_TRUE(owner->data()->save("a"));
    newRun();
    // save of a store never opened in this run writes nothing.
    EXPECT_TRUE(owner->data()->save("never"));
    EXPECT_FALSE(fs::exists(zvDataT::pathFor("never")));
    // clear opens it, empties it and writes it.
    EXPECT_TRUE(owner->data()->clear("a"));
    EXPECT_EQ(owner->data()->get("a").size(), 0u);
    // Without a new run the empty record could come from memory alone; this proves that clear()
    // wrote it.
    newRun();
    EXPECT_EQ(owner->data()->get("a").size(), 0u);
}

TEST_F(DataStoreTest, BrokenFileStartsEmptyWithALogLineAndIsKeptAside) {
    fs::create_directories(zvDataT::storageRoot());
    const std::string broken = "{\"k\": ";
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before get() opens it.
    std::ofstream(zvDataT::pathFor("bad")) << broken;
    EXPECT_EQ(owner->data()->get("bad").size(), 0u);
    EXPECT_TRUE(logged("zvDataT load error bad"));
    // More follows the last dot in the real file name, so the test searches for the common part
    // instead of a fixed name.
    EXPECT_TRUE(logged("kept as " + zvDataT::pathFor("bad") + ".unreadable."));
    owner->data()->get("bad").set("k", 2);
    ASSERT_TRUE(owner->data()->save("bad"));
    // The save replaced the store; the unreadable bytes are still there to rescue.
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(zvDataT::storageRoot()))
        if (e.path().filename().string().find(".unreadable.") != std::string::npos) {
            std::ifstream in(e.path());
            kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    // Exactly one file was set aside, with its bytes unchanged.
    EXPECT_THAT(kept, ::testing::ElementsAre(broken));
    newRun();
    EXPECT_EQ(owner->data()->get("bad").get("k").toInt(), 2);
}

TEST_F(DataStoreTest, TwoProcessesSavingAndOpeningOneStoreLoseNoSave) {
    // Each process opens the store afresh (as a new run would), changes its own entry and saves,
    // 300 times, while the other does the same: no save may fail and no open may find the store
    // unreadable.
    auto work = [&](const char* key) {
        // Becomes the child's exit status, capped at 99. A status keeps only eight bits, so 256
        // failures would otherwise read as success, and 100 is kept for a logged error.
        int failures = 0;
        for (int i = 0; i < 300; ++i) {
            newRun();
            zv::Record r = owner->data()->get("shared");
            r.set(key, i);
            if (!owner->data()->save("shared")) ++failures;
        }
        return failures;
    };
    // Made before the fork, so both children start with the folder in place.
    fs::create_directories(zvDataT::storageRoot());
    pid_t kids[2];
    const char* keys[2] = {"a", "b"};
    for (int k = 0; k < 2; ++k) {
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            zvLog::setTrace(false);
            // Ends the child at the first store message, so an unreadable file counts as a failure
            // even if the saves after it succeed.
            zvLog::setObserver([](const std::string& line) {
                if (line.find("zvDataT") != std::string::npos) ::_exit(100);
            });
            ::_exit(std::min(work(keys[k]), 99));
        }
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(kid, &status, 0), kid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves lost (100: a load or save error was logged)";
    }
    newRun();
    const zv::Record last = owner->data()->get("shared");
    // One entry is enough here: the check is that the final file can be read and holds the work of
    // at least one process.
    EXPECT_TRUE(last.has("a") || last.has("b"));
    EXPECT_FALSE(logged("zvDataT load error"));
}

TEST(JSONCodecTest, WritesWhatReadsBack) {
    zv::Record r;
    r.set("quote\"back\\slash", zv::Value("line\nbreak\ttab\x01"));
    r.set("cyrillic", zv::Value("Мечта"));
    // The literal is split because "b" is a hex digit and would be taken into the \xff escape.
    // Both bytes are invalid UTF-8: 0xff never occurs in it, and 0xc3 lacks its second byte.
    r.set("broken", zv::Value(std::string("a\xff" "b\xc3")));
    // JSON has no NaN, so it is written as null and reads back as null.
    r.set("nan", zv::Value(std::nan("")));
    r.set("neg", zv::Value(-0.5));
    r.set("big", zv::Value(1e300));
    // Above 2147483647, the largest 32-bit signed value, so it has to come back as UInt.
    r.set("u", zv::Value(uint32_t(4000000000u)));
    r.set("obj", zv::Value(nullptr));
    std::string text, error;
    ASSERT_TRUE(zvJSONCodec::stringify(zv::Value(r), text, error));
    zv::Value back;
    ASSERT_TRUE(zvJSONCodec::parse(text, back, error)) << error << " in " << text;
    EXPECT_EQ(back["quote\"back\\slash"].toString(), "line\nbreak\ttab\x01");
    EXPECT_EQ(back["cyrillic"].toString(), "Мечта");
    EXPECT_EQ(back["broken"].toString(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD") << "bad bytes become U+FFFD";
    EXPECT_TRUE(back["nan"].isNull());
    EXPECT_EQ(back["neg"].toNumber(), -0.5);
    EXPECT_EQ(back["big"].toNumber(), 1e300);
    EXPECT_EQ(back["u"].type(), zv::Type::UInt);
    EXPECT_TRUE(back["obj"].isNull());
    // 300 open brackets go past the depth limit, so the parser stops with an error instead of
    // recursing as deep as the input asks.
    EXPECT_FALSE(zvJSONCodec::parse(std::string(300, '['), back, error));
    EXPECT_NE(error.find("nesting"), std::string::npos);
    // A complete value followed by other text is refused as a whole, not read up to the point
    // where it ends.
    EXPECT_FALSE(zvJSONCodec::parse("[1] trailing", back, error));
}
