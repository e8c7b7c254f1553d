// Loads, the throttle, reports, failures, groups, unloading, frame sequences and the memory estimate.
#include <climits>
#include <functional>

#include "support/TextureFixture.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "zelvane/core/zvFactory.h"
#include "tarnelle/tools/helpers/zvTextureAtlasLoader.h"
#include "zelvane/zvApp.h"

namespace {

// Adds a listener to the texture fixture. The fake reader holds file requests until a test
// delivers them, so the counts can be checked between a load's start and its arrival, and the
// listener's record shows in which order the library announced things.
class LibraryTest : public TextureTest {
protected:
    void SetUp() override {
        // The base set-up runs before the listener is made, and the listener exists before a test
        // starts its first load or report, so no announcement is missed.
        TextureTest::SetUp();
        events = zvApp::create<TextureEvents>();
    }
    TextureEvents* events = nullptr;
};

// With nothing to wait for, the confirmation is sent before reportOnComplete returns. No clock is
// advanced here. The pending id is empty again afterwards, which leaves room for the next report.
TEST_F(LibraryTest, ReportWithNothingLoadingIsConfirmedInsideTheCall) {
    tnGpuTextureLibrary::reportOnComplete("now");
    EXPECT_EQ(events->events, (std::vector<std::string>{"confirmed:now"}));
    EXPECT_EQ(tnGpuTextureLibrary::pendingReport(), "");
}

// Covers the throttle and the report together. Eleven atlases are asked for, ten run and one
// waits; the waiting one counts as loading too, so a report cannot complete ahead of it.
TEST_F(LibraryTest, ElevenAtlasesRunTenAtOnceAndReportAfterTheLast) {
    for (int i = 0; i < 11; ++i) atlas("a" + std::to_string(i));
    for (int i = 0; i < 11; ++i) tnGpuTextureLibrary::loadTexture("a" + std::to_string(i));
    EXPECT_EQ(tnGpuTextureLibrary::activeLoaderCount(), 10);
    EXPECT_EQ(tnGpuTextureLibrary::waitingCount(), 1u);
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 11);
    EXPECT_EQ(reader.pending.size(), 20u);  // page and description of each running load
    tnGpuTextureLibrary::reportOnComplete("all");
    EXPECT_TRUE(events->events.empty());

    // The eleventh starts when the first running load arrives, not before.
    ASSERT_TRUE(reader.deliver("./a3."));
    // One of a3's two files has come, so 20 - 1 = 19 are left. The load still holds its place, and
    // the eleventh has not asked for anything.
    EXPECT_EQ(reader.pending.size(), 19u);
    ASSERT_TRUE(reader.deliver("./a3."));
    EXPECT_TRUE(tnGpuTextureLibrary::isLoaded("a3"));
    EXPECT_EQ(tnGpuTextureLibrary::waitingCount(), 0u);
    // Still ten: nine of the first ten are running, and a10 has taken the place that a3 gave up.
    EXPECT_EQ(tnGpuTextureLibrary::activeLoaderCount(), 10);
    // The description is asked for after the page, so the .xml is the last request.
    EXPECT_EQ(reader.requested.back(), "./a10.xml");

    // Arrivals in any order; the report once, after the last.
    for (int i = 10; i >= 0; --i) {
        // Checked before each delivery, down to the last atlas, a0. For a3 nothing is left to
        // deliver, so its inner loop ends at once.
        EXPECT_TRUE(events->events.empty()) << i;
        while (reader.deliver("./a" + std::to_string(i) + ".")) {
        }
    }
    EXPECT_EQ(events->events, (std::vector<std::string>{"confirmed:all"}));
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 11);
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 0);
    EXPECT_EQ(tnGpuTextureLibrary::activeLoaderCount(), 0);
    EXPECT_EQ(gpu.live(), 11u);
    // Loaders count as alive until they are collected. A count of zero afterwards shows that
    // nothing still holds on to a finished one.
    zvFactory::collectGarbage();
    EXPECT_EQ(zvFactory::aliveCount(zvTextureAtlasLoader::staticClass()), 0);
}

// Between a report being accepted and its confirmation the set of loads is closed: a second report
// and further loads are logged and dropped, and the first report stays in force.
TEST_F(LibraryTest, PendingReportRefusesLoadsAndSecondReports) {
    atlas("ui");
    atlas("ui2");
    tnGpuTextureLibrary::loadTexture("ui");
    tnGpuTextureLibrary::reportOnComplete("menu");
    tnGpuTextureLibrary::reportOnComplete("other");
    EXPECT_TRUE(logged("menu is already requested so you cannot request other"));
    tnGpuTextureLibrary::loadTexture("ui2");
    EXPECT_TRUE(logged("attempting to load a texture: ui2 after complete report requested: menu"));
    // The refused load was not counted, so the report waits for ui alone.
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 1);

    reader.deliverAll();
    EXPECT_EQ(events->events, (std::vector<std::string>{"confirmed:menu"}));
    EXPECT_FALSE(tnGpuTextureLibrary::isLoaded("ui2"));

    // A confirmation handler may load and ask the next report at once.
    events->onConfirmed = [](const std::string& id) {
        // The handler asks for a report itself, and that confirmation comes back here as "game".
        // Without this test it would ask for another report each time.
        if (id != "menu2") return;
        tnGpuTextureLibrary::loadTexture("ui2");
        tnGpuTextureLibrary::reportOnComplete("game");
    };
    // Nothing is loading, so the handler runs inside this call. Its load is accepted only because
    // the pending report is cleared before the confirmation goes out; otherwise ui2 would be
    // refused as above.
    tnGpuTextureLibrary::reportOnComplete("menu2");
    reader.deliverAll();
    EXPECT_EQ(events->events, (std::vector<std::string>{"confirmed:menu", "confirmed:menu2", "confirmed:game"}));
    EXPECT_TRUE(tnGpuTextureLibrary::isLoaded("ui2"));
}

TEST_F(LibraryTest, HeldOrLoadingIdsAreNotLoadedAgainAndUnknownIdsAreLogged) {
    atlas("ui");
    tnGpuTextureLibrary::loadTexture("ui");
    tnGpuTextureLibrary::loadTexture("ui");
    // Two requests, page and description, belong to one load. A second loader would have made it
    // four.
    EXPECT_EQ(reader.pending.size(), 2u);
    reader.deliverAll();
    tnGpuTextureLibrary::loadTexture("ui");
    EXPECT_TRUE(reader.pending.empty());
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 1);

    tnGpuTextureLibrary::loadTexture("ghost");
    EXPECT_TRUE(logged("Texture not found ghost"));
    // An unknown id must not be counted, or a later report would wait for a file that was not
    // asked for.
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 0);
}

// A load that fails must still count as finished. Each row breaks one file of an atlas, loads it
// beside a good one, and expects the report, the good atlas and counters back at zero.
TEST_F(LibraryTest, FailedLoadsCountAsArrivedAndTheReportComes) {
    struct Case {
        const char* what;
        // Runs after the good files have been written, and then removes or overwrites one of them.
        std::function<void(FakeReader&)> spoil;
        // Null for rows where the page is fine and just the description is bad, since the image
        // loader then has nothing to complain about.
        const char* ioError;  // the image loader's own line, when the page failed
    };
    const Case cases[] = {
        {"missing page", [](FakeReader& r) { r.files.erase("./bad.png"); }, "ioError on loading asset -> "},
        {"broken page", [](FakeReader& r) { r.put("./bad.png", "not a png"); }, "ioError on loading asset -> "},
        {"missing description", [](FakeReader& r) { r.files.erase("./bad.xml"); }, nullptr},
        {"malformed description", [](FakeReader& r) { r.put("./bad.xml", "<atlas><image"); }, nullptr},
        {"not a description", [](FakeReader& r) { r.put("./bad.xml", "<other/>"); }, nullptr},
    };
    for (const auto& c : cases) {
        // Every row starts from an empty library. The reader and the uploader are given again
        // after the reset, before the first load needs them.
        tnGpuTextureLibrary::resetForTests();
        tnGpuTextureLibrary::setFileReader(&reader);
        tnGpuTextureLibrary::setUploader(&gpu);
        events->events.clear();
        logLines.clear();
        atlas("bad");
        atlas("good");
        c.spoil(reader);
        tnGpuTextureLibrary::loadTexture("bad");
        tnGpuTextureLibrary::loadTexture("good");
        tnGpuTextureLibrary::reportOnComplete("initial_assets");
        reader.deliverAll();
        EXPECT_EQ(events->events, (std::vector<std::string>{"confirmed:initial_assets"})) << c.what;
        EXPECT_FALSE(tnGpuTextureLibrary::isLoaded("bad")) << c.what;
        EXPECT_TRUE(tnGpuTextureLibrary::isLoaded("good")) << c.what;
        // Only the good atlas is counted as loaded; the bad one leaves the loading count without
        // entering this one.
        EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 1) << c.what;
        EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 0) << c.what;
        // A failed load must give up its place in the throttle, or loads waiting behind it could
        // not start.
        EXPECT_EQ(tnGpuTextureLibrary::activeLoaderCount(), 0) << c.what;
        EXPECT_TRUE(logged("[Tarnelle] texture load failed: bad ./bad")) << c.what;
        if (c.ioError) {
            EXPECT_TRUE(logged(c.ioError)) << c.what;
        }
        // A failed id may be loaded again once its file is mended.
        putAtlas("./bad");
        // Works because the failure left no loading mark and the path is still registered; with a
        // mark left behind, this call would be ignored as a repeat.
        tnGpuTextureLibrary::loadTexture("bad");
        reader.deliverAll();
        EXPECT_TRUE(tnGpuTextureLibrary::isLoaded("bad")) << c.what;
    }
}

TEST_F(LibraryTest, FailedSingleTextureAndRefusedCompressedPageDoNotHang) {
    // The path is registered but no file is put in the reader, so the load fails at reading.
    tnGpuTextureLibrary::addTexturePath("icon", "icon");
    // Both files exist for this one. It fails because the fixture's uploader refuses compressed
    // pages, unlike the CompressedUploader used in MemoryEstimate.
    tnGpuTextureLibrary::addTextureAtlasPath("packed", "packed", "", "atf");
    reader.put("./packed.atf", std::vector<uint8_t>(1024, 7));
    reader.put("./packed.xml", "<atlas/>");
    tnGpuTextureLibrary::loadTexture("icon");
    tnGpuTextureLibrary::loadTexture("packed");
    tnGpuTextureLibrary::reportOnComplete("r");
    reader.deliverAll();
    EXPECT_EQ(events->events, (std::vector<std::string>{"confirmed:r"}));
    EXPECT_TRUE(logged("ioError on loading asset -> no such file ./icon.png"));
    EXPECT_TRUE(logged("ATF Texture Error packed"));
    EXPECT_FALSE(tnGpuTextureLibrary::isLoaded("icon"));
    EXPECT_FALSE(tnGpuTextureLibrary::isLoaded("packed"));
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 0);
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 0);
}

TEST_F(LibraryTest, SingleTexturesAreNeverThrottled) {
    // With a limit of 1, atlases would go one at a time. The three single textures all ask for
    // their file at once, so the limit does not apply to them.
    tnGpuTextureLibrary::queueLoadTextureLimit = 1;
    for (int i = 0; i < 3; ++i) {
        tnGpuTextureLibrary::addTexturePath("t" + std::to_string(i), "t" + std::to_string(i));
        reader.put("./t" + std::to_string(i) + ".png", zvp::encodePng(picture(16, 16)));
        tnGpuTextureLibrary::loadTexture("t" + std::to_string(i));
    }
    EXPECT_EQ(reader.pending.size(), 3u);
    reader.deliverAll();
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 3);
    ASSERT_NE(tnGpuTextureLibrary::getTexture("t1"), nullptr);
    EXPECT_EQ(tnGpuTextureLibrary::getTexture("t1")->width, 16);
    // A single texture has no description, so asking for it as an atlas gives null even though it
    // is loaded.
    EXPECT_EQ(tnGpuTextureLibrary::getTextureAtlas("t1"), nullptr);
}

// Group members are loaded in the order in which they joined: b joined first, so its page is the
// first request although a sorts before it.
TEST_F(LibraryTest, GroupsLoadInJoinOrderAndAnnounceBeforeArrival) {
    atlas("b");
    atlas("a");
    tnGpuTextureLibrary::addTextureToGroup("b", "menu");
    tnGpuTextureLibrary::addTextureToGroup("a", "menu");
    tnGpuTextureLibrary::loadTextureGroup("menu");
    // Checked before anything is delivered: the group is announced when its loads have been
    // started, not when they are done.
    EXPECT_EQ(events->events, (std::vector<std::string>{"group:menu"}));
    EXPECT_EQ(reader.requested.front(), "./b.png");
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 2);
    reader.deliverAll();
    // Unloads every member, so both the loaded count and the live GPU textures return to zero.
    tnGpuTextureLibrary::unloadTextureGroup("menu");
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 0);
    EXPECT_EQ(gpu.live(), 0u);

    events->events.clear();
    tnGpuTextureLibrary::loadTextureGroup("nosuch");
    tnGpuTextureLibrary::unloadTextureGroup("nosuch");
    // One line from the load and one from the unload. An unknown group is not announced either.
    EXPECT_EQ(countLogged("[tnGpuTextureLibrary] group not found: nosuch"), 2u);
    EXPECT_TRUE(events->events.empty());
}

// The early unload takes away the loading mark but does not stop the loader, so the next load
// starts a second one. Both arrive, and the later arrival must replace the earlier without leaking
// its GPU texture or counting it twice.
TEST_F(LibraryTest, UnloadDuringLoadThenLoadAgainHoldsOneTexture) {
    atlas("ui", 512, 512);
    tnGpuTextureLibrary::loadTexture("ui");
    tnGpuTextureLibrary::unloadTexture("ui");
    tnGpuTextureLibrary::loadTexture("ui");  // a second loader: the first one's mark was dropped
    // Two loaders with a page and a description each.
    EXPECT_EQ(reader.pending.size(), 4u);
    tnGpuTextureLibrary::reportOnComplete("r");
    reader.deliverAll();
    EXPECT_EQ(events->events, (std::vector<std::string>{"confirmed:r"}));
    EXPECT_EQ(gpu.live(), 1u);
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 1);
    // A single 512 x 512 page: 1 x 1 x 1.5. Counting both arrivals would give 3.
    EXPECT_DOUBLE_EQ(tnGpuTextureLibrary::loadedTexturesMB(), 1.5);
    // The texture and the atlas must name the same surviving page. The next line checks that the
    // uploader still has it, so neither points at the replaced one.
    EXPECT_EQ(tnGpuTextureLibrary::getTexture("ui")->handle, tnGpuTextureLibrary::getTextureAtlas("ui")->texture().handle);
    EXPECT_NE(gpu.find(tnGpuTextureLibrary::getTexture("ui")->handle), nullptr);

    // Unload of a held atlas: counts, estimate and the GPU texture go; it can come back.
    tnGpuTextureLibrary::unloadTexture("ui");
    EXPECT_EQ(gpu.live(), 0u);
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 0);
    EXPECT_DOUBLE_EQ(tnGpuTextureLibrary::loadedTexturesMB(), 0);
    EXPECT_EQ(tnGpuTextureLibrary::vram(), 0);
    tnGpuTextureLibrary::loadTexture("ui");
    reader.deliverAll();
    EXPECT_TRUE(tnGpuTextureLibrary::isLoaded("ui"));
}

// Without a second load, the unload still does not cancel the first: its files arrive and are held
// as usual. The loading count ends at 0 and not at -1, so the arrival must not take off a mark
// that the unload has already taken.
TEST_F(LibraryTest, UnloadDuringLoadStillHoldsWhatArrives) {
    atlas("ui");
    tnGpuTextureLibrary::loadTexture("ui");
    tnGpuTextureLibrary::unloadTexture("ui");
    reader.deliverAll();
    EXPECT_TRUE(tnGpuTextureLibrary::isLoaded("ui"));
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 1);
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 0);
}

TEST_F(LibraryTest, MemoryEstimate) {
    atlas("wide", 1000, 500);
    tnGpuTextureLibrary::loadTexture("wide");
    reader.deliverAll();
    EXPECT_DOUBLE_EQ(tnGpuTextureLibrary::textureMB("wide"), 3.0);  // (1024 / 512) x (512 / 512) x 1.5
    EXPECT_TRUE(logged("[Tarnelle] Non power of 2 texture found: wide - 1000x500"));
    EXPECT_TRUE(tnGpuTextureLibrary::isLoaded("wide"));  // made all the same

    // Takes compressed pages, which the fixture's own uploader refuses. It is local to this test,
    // so the library must be given the other one back before the end.
    CompressedUploader compressedGpu;
    tnGpuTextureLibrary::setUploader(&compressedGpu);
    tnGpuTextureLibrary::addTextureAtlasPath("packed", "packed", "", "atf");
    // For a compressed page the estimate goes by the number of bytes: 1048576 is 1024 x 1024, so 1
    // x 1.5 = 1.5.
    reader.put("./packed.atf", std::vector<uint8_t>(1048576, 1));
    reader.put("./packed.xml", R"(<atlas><image name="x" x="0" y="0" w="4" h="4"/></atlas>)");
    tnGpuTextureLibrary::loadTexture("packed");
    reader.deliverAll();
    EXPECT_DOUBLE_EQ(tnGpuTextureLibrary::textureMB("packed"), 1.5);
    // The sum of both pages: 3.0 + 1.5.
    EXPECT_DOUBLE_EQ(tnGpuTextureLibrary::loadedTexturesMB(), 4.5);
    EXPECT_EQ(tnGpuTextureLibrary::vram(), 5);  // halves round upward
    ASSERT_NE(tnGpuTextureLibrary::getTextureAtlas("packed"), nullptr);
    EXPECT_NE(tnGpuTextureLibrary::getTextureAtlas("packed")->find("x"), nullptr);
    // Unloaded while the uploader that made it is still set; only then is the fixture's put back.
    tnGpuTextureLibrary::unloadTexture("packed");
    tnGpuTextureLibrary::setUploader(&gpu);
    EXPECT_DOUBLE_EQ(tnGpuTextureLibrary::loadedTexturesMB(), 3.0);
}

// Values of 1 and below, negatives included, give 1, and exact powers stay as they are. The top is
// 1 << 30, the largest power of two an int32_t can hold, so everything above it is held there
// instead of overflowing.
TEST_F(LibraryTest, NextPowerOfTwo) {
    const std::pair<int32_t, int32_t> cases[] = {
        {INT_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {512, 512}, {513, 1024},
        {1 << 29, 1 << 29}, {(1 << 29) + 1, 1 << 30}, {1 << 30, 1 << 30}, {(1 << 30) + 1, 1 << 30}, {INT_MAX, 1 << 30},
    };
    for (auto [n, want] : cases) EXPECT_EQ(tnGpuTextureLibrary::getNextPowerOfTwo(n), want) << n;
}

TEST_F(LibraryTest, FrameSequencesByPrefixAreOrderedCachedAndDroppedOnUnload) {
    // The names are listed out of order, and walker is there to show what a shorter prefix picks
    // up. The place in this list also decides where a picture lies on the page.
    atlas("ui", 128, 64, {"walk_10", "walk_02", "run_01", "walk_01", "walker"});
    tnGpuTextureLibrary::loadTexture("ui");
    reader.deliverAll();
    // Picks the pictures whose names begin with the prefix and sorts them by name, so the number
    // at the end gives the playing order.
    const auto walk = tnGpuTextureLibrary::getAnimationSequence("ui", "walk_");
    ASSERT_NE(walk, nullptr);
    std::vector<std::string> names;
    for (const auto& f : *walk) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"walk_01", "walk_02", "walk_10"}));
    EXPECT_EQ(tnGpuTextureLibrary::getAnimationSequence("ui", "walk_"), walk);  // the same list
    // Without the underscore walker matches too, which makes four. The list kept for "walk_" must
    // not be returned for this prefix.
    EXPECT_EQ(tnGpuTextureLibrary::getAnimationSequence("ui", "walk")->size(), 4u);
    // Each frame knows its page and rectangle.
    const auto& first = walk->front();
    EXPECT_EQ(first.texture, tnGpuTextureLibrary::getTexture("ui")->handle);
    // walk_01 is the fourth picture in the description, and pictures are 8 wide: 3 x 8 = 24.
    EXPECT_EQ(first.region, (tn::PixelRect{24, 0, 8, 8}));
    const tn::Texture* page = tnGpuTextureLibrary::getTexture("ui");
    // Divided by the width the texture really has, not by the 128 of the file, because a page may
    // go up smaller than its file.
    EXPECT_FLOAT_EQ(first.u0(), 24.0f / page->width);
    EXPECT_FLOAT_EQ(first.v1(), 8.0f / page->height);

    // A prefix that matches nothing gives null and a log line, not an empty list.
    EXPECT_EQ(tnGpuTextureLibrary::getAnimationSequence("ui", "jump"), nullptr);
    EXPECT_TRUE(logged("animation jump not found in ui"));

    tnGpuTextureLibrary::unloadTexture("ui");
    // The kept lists go with the atlas. One that outlived it would hand out frames naming a GPU
    // texture that is gone.
    EXPECT_EQ(tnGpuTextureLibrary::getAnimationSequence("ui", "walk_"), nullptr);
    tnGpuTextureLibrary::loadTexture("ui");
    reader.deliverAll();
    const auto again = tnGpuTextureLibrary::getAnimationSequence("ui", "walk_");
    ASSERT_NE(again, nullptr);
    // The test still holds the old list through walk, so a new list cannot sit at the same
    // address, and different pointers do mean that it was built afresh.
    EXPECT_NE(again, walk);
    EXPECT_EQ(again->size(), 3u);
    EXPECT_EQ(walk->size(), 3u);  // a node's list stays intact
}

// An entry must lie wholly on the 32 x 32 page. "in" reaches the edge exactly and is kept; "out"
// ends at 16 + 32 = 48 and "neg" starts at -1, so both are left out while the rest of the atlas
// still loads.
TEST_F(LibraryTest, DescriptionEntriesOutsideThePageAreLeftOut) {
    tnGpuTextureLibrary::addTextureAtlasPath("ui", "ui");
    reader.put("./ui.png", zvp::encodePng(picture(32, 32)));
    reader.put("./ui.xml", R"(<atlas><image name="in" x="0" y="0" w="32" h="32"/>
        <image name="out" x="16" y="16" w="32" h="8"/><image name="neg" x="-1" y="0" w="2" h="2"/>
        <image name="framed" x="0" y="0" w="8" h="8" fx="-2" fy="-3" fw="12" fh="14"/></atlas>)");
    tnGpuTextureLibrary::loadTexture("ui");
    reader.deliverAll();
    const auto atlas = tnGpuTextureLibrary::getTextureAtlas("ui");
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas->find("in"), nullptr);
    EXPECT_EQ(atlas->find("out"), nullptr);
    EXPECT_EQ(atlas->find("neg"), nullptr);
    EXPECT_TRUE(logged("image \"out\" lies outside"));
    const auto* framed = atlas->find("framed");
    ASSERT_NE(framed, nullptr);
    EXPECT_TRUE(framed->hasFrame);
    // With a frame, the size reported is the frame's 12 x 14 and not the 8 x 8 region on the page.
    EXPECT_EQ(framed->width(), 12);
    EXPECT_EQ(framed->height(), 14);
}

TEST_F(LibraryTest, ProgressSumsInSixtyFourBitsAndSkipsAZeroTotal) {
    // A total of zero would mean dividing by zero, so no progress is announced.
    tnGpuTextureLibrary::onFileProgress(1, 0, 0);
    EXPECT_TRUE(events->progress.empty());
    // The sums over both calls are 3,000,000,000 of 4,000,000,000, or 0.75. Neither fits a signed
    // 32-bit integer, whose largest value is 2,147,483,647.
    tnGpuTextureLibrary::onFileProgress(1, 1'500'000'000, 2'000'000'000);
    tnGpuTextureLibrary::onFileProgress(2, 1'500'000'000, 2'000'000'000);
    ASSERT_EQ(events->progress.size(), 2u);
    EXPECT_DOUBLE_EQ(events->progress.back(), 0.75);
    // An accepted report starts the sums afresh.
    tnGpuTextureLibrary::reportOnComplete("r");
    // With fresh sums this is 1 / 4. Had the old ones stayed, the result would still be about
    // 0.75.
    tnGpuTextureLibrary::onFileProgress(3, 1, 4);
    EXPECT_DOUBLE_EQ(events->progress.back(), 0.25);
}

// Embedded textures come from functions and not from files, so they are complete when loadTexture
// returns: nothing is requested from the reader, and nothing is left loading.
TEST_F(LibraryTest, EmbeddedAndDrawnTextures) {
    tnGpuTextureLibrary::addEmbededTextureAtlas([] { return picture(64, 32); },
                                                [] { return std::string(R"(<atlas><image name="e" x="0" y="0" w="4" h="4"/></atlas>)"); },
                                                "emb", 2, true);
    tnGpuTextureLibrary::addEmbededTexture([] { return picture(16, 16); }, "pic");
    tnGpuTextureLibrary::loadTexture("emb");
    tnGpuTextureLibrary::loadTexture("pic");
    EXPECT_TRUE(reader.requested.empty());
    ASSERT_NE(tnGpuTextureLibrary::getTextureAtlas("emb"), nullptr);
    EXPECT_EQ(tnGpuTextureLibrary::getTextureAtlas("emb")->find("e")->scale, 2);
    // The picture is 4 pixels wide at scale 2, so it measures 4 / 2 = 2.
    EXPECT_EQ(tnGpuTextureLibrary::getTextureAtlas("emb")->find("e")->width(), 2);
    EXPECT_TRUE(tnGpuTextureLibrary::shouldSmooth("emb"));
    EXPECT_TRUE(tnGpuTextureLibrary::isLoaded("pic"));
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 2);
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 0);

    // A drawn texture needs neither a registered path nor a load. It is held at once and counts
    // like the others, which makes three.
    tnGpuTextureLibrary::createTextureFromDrawable(picture(100, 20), "drawn", false);
    ASSERT_NE(tnGpuTextureLibrary::getTexture("drawn"), nullptr);
    EXPECT_FALSE(tnGpuTextureLibrary::getTexture("drawn")->smooth);
    EXPECT_EQ(tnGpuTextureLibrary::getTexture("drawn")->scale, 1);
    EXPECT_EQ(tnGpuTextureLibrary::loadedCount(), 3);
    EXPECT_EQ(gpu.live(), 3u);
}

// The scene's factor is a fallback: it applies where a path was registered without a scale, and to
// drawn textures made without one.
TEST_F(LibraryTest, TexturesWithoutAScaleOfTheirOwnTakeTheScenesFactor) {
    tnGpuScene::setTextureScaleFactor(2);
    atlas("plain");
    tnGpuTextureLibrary::addTextureAtlasPath("sharp", "sharp", "", "png", 4);
    putAtlas("./sharp");
    tnGpuTextureLibrary::loadTexture("plain");
    tnGpuTextureLibrary::loadTexture("sharp");
    // Each prefix stands twice, once for the page and once for the description.
    for (const char* f : {"./plain.", "./plain.", "./sharp.", "./sharp."}) ASSERT_TRUE(reader.deliver(f));
    ASSERT_TRUE(tnGpuTextureLibrary::getTextureAtlas("plain"));
    EXPECT_EQ(tnGpuTextureLibrary::getTextureAtlas("plain")->texture().scale, 2);
    EXPECT_EQ(tnGpuTextureLibrary::getTextureAtlas("sharp")->texture().scale, 4) << "a scale of its own wins";
    tnGpuTextureLibrary::createTextureFromDrawable(picture(8, 8), "drawn");
    EXPECT_EQ(tnGpuTextureLibrary::getTexture("drawn")->scale, 2);
    // The factor is static and would carry over into later tests, so it is set back.
    tnGpuScene::setTextureScaleFactor(1);
}

}  // namespace

// Space beyond the pictures is cut off before upload, with a margin of 2 kept. The checks cover
// the smaller size, the pixels themselves and the texture coordinates, which must be based on the
// cut page.
TEST_F(LibraryTest, APageGoesUpOnlyAsFarAsItsPicturesReach) {
    // This uploader lets the test read the uploaded pixels back. It is local, so the fixture's
    // must be set again before the test ends.
    tn::MemoryTextureUploader keeping(true);
    tnGpuTextureLibrary::setUploader(&keeping);
    atlas("ui", 128, 64, {"a", "b", "c"});  // three 8 x 8 pictures along the top: 24 x 8 of the page
    tnGpuTextureLibrary::loadTexture("ui");
    reader.deliverAll();
    const tn::Texture* page = tnGpuTextureLibrary::getTexture("ui");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, 24 + 2) << "with the packer's padding";
    EXPECT_EQ(page->height, 8 + 2);
    const auto* up = keeping.find(page->handle);
    ASSERT_NE(up, nullptr);
    // 26 x 10 pixels of four bytes each, 1040 in all. An assertion, because the loop below indexes
    // into this buffer.
    ASSERT_EQ(up->rgba.size(), size_t(26) * 10 * 4);
    const zvp::Image original = picture(128, 64);
    // The uploaded rows are 26 pixels long while the source rows are 128. Copying with the wrong
    // row length would still match in the first row, so all ten rows are compared.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 26; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(up->rgba[(size_t(y) * 26 + x) * 4 + c], original.pixel(x, y)[c]) << x << "," << y;
    const auto* b = tnGpuTextureLibrary::getTextureAtlas("ui")->find("b");
    // b is the second picture, from x = 8 to 16. Dividing by the file's 128 would stretch the
    // wrong part of the cut page over it.
    EXPECT_FLOAT_EQ(b->u0(), 8.0f / 26);
    EXPECT_FLOAT_EQ(b->u1(), 16.0f / 26);
    tnGpuTextureLibrary::unloadTexture("ui");
    tnGpuTextureLibrary::setUploader(&gpu);
}

// The generation lets a holder of looked-up textures notice that the held set has changed by
// comparing one number. It must move on an arrival, an unload, a replacement and a reset, and stay
// still for questions and for loads under way.
TEST_F(LibraryTest, TheHeldGenerationMovesOnEveryChangeOfWhatIsHeldAndOnlyThen) {
    atlas("ui");
    atlas("board");
    struct Step {
        const char* name;
        std::function<void()> run;
        // Whether the step changes what is held, and so whether the generation must grow.
        bool moves;
    };
    // The steps build on each other and their order matters: the second delivers what the first
    // asked for, the unload needs ui to be held, and the second drawing replaces the first.
    const Step steps[] = {
        {"a load that has not arrived", [] { tnGpuTextureLibrary::loadTexture("ui"); }, false},
        {"its arrival", [this] { reader.deliverAll(); }, true},
        {"a question", [] { (void)tnGpuTextureLibrary::isLoaded("ui"); }, false},
        {"a second atlas arrives", [this] {
             tnGpuTextureLibrary::loadTexture("board");
             reader.deliverAll();
         }, true},
        {"an unload of one not held", [] { tnGpuTextureLibrary::unloadTexture("nosuch"); }, false},
        {"an unload", [] { tnGpuTextureLibrary::unloadTexture("ui"); }, true},
        {"a drawn texture", [] { tnGpuTextureLibrary::createTextureFromDrawable(picture(8, 8), "drawn"); }, true},
        {"the same id drawn again (replaced)", [] { tnGpuTextureLibrary::createTextureFromDrawable(picture(4, 4), "drawn"); }, true},
        {"a reset", [] { tnGpuTextureLibrary::resetForTests(); }, true},
    };
    uint64_t seen = tnGpuTextureLibrary::heldGeneration();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        const uint64_t now = tnGpuTextureLibrary::heldGeneration();
        // The amount is left open, as a step may change more than one thing. After the reset the
        // number must still be higher than before: starting again from zero could bring back a
        // value that somebody has remembered.
        if (s.moves) EXPECT_GT(now, seen);
        else EXPECT_EQ(now, seen);
        seen = now;
    }
}
