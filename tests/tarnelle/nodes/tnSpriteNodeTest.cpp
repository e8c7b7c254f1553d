/*
 * Covers the contents a sprite node can take: a ready clip, a bitmap, or an image loaded from a
 * URL. A load hands over its result through the main loop's posted work, so the tests write files
 * into a private folder, start a load and then pump the loop until the result shows. The loader
 * sprite is the node's content from the start and receives the picture as a child later. Failures
 * are seen through the log, and a release before delivery must leave it silent.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "../ClassicFixture.h"
#include "platform/Image.h"
#include "tarnelle/nodes/tnSpriteNode.h"
#include "zelvane/core/zvMainLoop.h"

namespace {
// Drains the posted work until done() holds, for at most two seconds, so a load that never
// finishes fails the test instead of hanging it. The short sleep leaves the load time to run, and
// the last call of done() catches a result from the final round.
bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        zv::MainLoop::drainPosted();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}
}  // namespace

class SpriteNodeTest : public ClassicFixture {
protected:
    void SetUp() override {
        ClassicFixture::SetUp();
        // The process id keeps test programs that run at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("classicnodes_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // Relative URLs such as "pic.png" are looked up from here.
        zvURLLoader::setDataRoot(dir.string());
    }
    void TearDown() override {
        // The fixture is taken down before its files are removed, so the folder still exists while
        // nodes and loaders go away.
        ClassicFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    // Counts the reports instead of looking for one, so that a failure logged twice is noticed.
    size_t ioErrors() const {
        return static_cast<size_t>(std::count_if(logLines.begin(), logLines.end(), [](const std::string& l) {
            return l.find("ioError on zvSpriteNode: ") != std::string::npos;
        }));
    }
    std::filesystem::path dir;
};

TEST_F(SpriteNodeTest, AClipKeepsItsPlaceAndTheNodeTakesIt) {
    auto clip = std::make_shared<zvp::Sprite>();
    clip->x = 30;
    clip->y = 40;
    tnSpriteNode* n = widget->scene->createSpriteNode("clip");
    EXPECT_FALSE(n->hasContent());
    // A clip brings its own position and the node adopts it, whereas a bitmap further down is
    // moved to where the node already is.
    n->usingClip(clip);
    EXPECT_EQ(n->content(), clip);
    EXPECT_DOUBLE_EQ(n->x(), 30);
    EXPECT_DOUBLE_EQ(n->y(), 40);
    EXPECT_FLOAT_EQ(clip->x, 30) << "the clip is not moved";

    auto bmp = std::make_shared<zvp::Sprite>();
    bmp->x = 99;
    tnSpriteNode* b = widget->scene->createSpriteNode("bmp");
    b->setX(5)->setY(6);
    b->usingBitmap(bmp);
    EXPECT_FLOAT_EQ(bmp->x, 5) << "a bitmap takes the node's position";
    EXPECT_DOUBLE_EQ(b->x(), 5);
}

TEST_F(SpriteNodeTest, AnImageURLFillsInAndCentresWhenItArrives) {
    zvp::Image img;
    img.width = 8;
    img.height = 4;
    // Four bytes for each pixel, all 255: an opaque white picture.
    img.rgba.assign(8 * 4 * 4, 255);
    ASSERT_TRUE(zvp::writePng((dir / "pic.png").string(), img));
    tnSpriteNode* n = widget->scene->createSpriteNode("pic");
    // Centred before any size is known, so the position has to be worked out again on arrival: 100
    // - 8 / 2 = 96 across and 100 - 4 / 2 = 98 down.
    n->center()->setX(100)->setY(100);
    n->usingImageURL("pic.png");
    // This shared pointer keeps the loader alive after the node's release, so its children can
    // still be counted at the end.
    auto loader = std::dynamic_pointer_cast<tnSpriteNode::ImageLoader>(n->content());  // held past the release
    ASSERT_TRUE(loader) << "the loader is the content at once";
    EXPECT_EQ(loader->numChildren(), 0u);
    ASSERT_TRUE(pumpUntil([&] { return loader->numChildren() > 0; }));
    EXPECT_DOUBLE_EQ(n->width(), 8);
    EXPECT_FLOAT_EQ(loader->x, 96) << "refreshed: centred on its real size";
    EXPECT_FLOAT_EQ(loader->y, 98);
    EXPECT_EQ(ioErrors(), 0u);
    n->release();
    EXPECT_EQ(loader->numChildren(), 0u) << "unloaded with the node";
}

TEST_F(SpriteNodeTest, AFailedLoadIsLoggedOnceAndLeavesTheEmptyLoader) {
    std::ofstream(dir / "bad.png") << "not a picture";
    // One file does not exist and the other exists but cannot be decoded; both have to end in the
    // same report.
    for (const char* url : {"missing.png", "bad.png"}) {
        SCOPED_TRACE(url);
        logLines.clear();
        tnSpriteNode* n = widget->scene->createSpriteNode(url);
        n->usingImageURL(url);
        ASSERT_TRUE(pumpUntil([&] { return ioErrors() > 0; }));
        // More rounds after the first report give a second one the chance to appear before the
        // count is checked.
        for (int i = 0; i < 20; ++i) zv::MainLoop::drainPosted();
        EXPECT_EQ(ioErrors(), 1u);
        auto* loader = dynamic_cast<tnSpriteNode::ImageLoader*>(n->content().get());
        ASSERT_TRUE(loader);
        EXPECT_EQ(loader->numChildren(), 0u);
        EXPECT_DOUBLE_EQ(n->width(), 0);
    }
}

TEST_F(SpriteNodeTest, ReleasedBeforeTheImageArrivesNothingIsDelivered) {
    tnSpriteNode* n = widget->scene->createSpriteNode("gone");
    n->usingImageURL("missing.png");
    // Released before the loop was pumped, so no result can have been delivered yet.
    n->release();
    zv::MainLoop::drainPosted();
    // Time for the load to fail in the background; the second drain would then deliver the error
    // if the node were still listening.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    zv::MainLoop::drainPosted();
    EXPECT_EQ(ioErrors(), 0u);
}
