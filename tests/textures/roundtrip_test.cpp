// The atlas packer and the library end to end: pack pictures, load the atlas through the library
// onto a GL texture, draw each sub-texture offscreen without smoothing and compare with its source.
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TextureTest.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Renderer2D.h"
#include "zelvane/core/zvMainLoop.h"

namespace fs = std::filesystem;

namespace {

// A picture's index in kSources is also its index in the fixture's sources, which hold the
// generated pixels. One name contains an apostrophe, which has to survive the XML description for
// the lookups by name to work.
struct Source {
    const char* name;
    int w, h;
};
// Odd sizes, a single pixel, and names that sort differently from their sizes.
const Source kSources[] = {{"b_dot", 1, 1},      {"a_strip", 64, 5}, {"c_block", 33, 20},
                           {"icon_07", 16, 16},  {"icon_03", 7, 3},  {"zz_large", 100, 100},
                           {"capitalists'_peace_corps", 12, 9}};

// Binary mode keeps the bytes as they are for the comparison of two packer runs. A file that
// cannot be opened gives an empty string, so callers check the packer's exit status first.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class RoundTripTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders. Remains of an earlier run with the same id are removed, since the packer would
        // pick up stray pictures.
        dir = fs::path(::testing::TempDir()) / ("zv_atlas_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "src");
        for (size_t i = 0; i < std::size(kSources); ++i) {
            const auto& s = kSources[i];
            // The seed depends on the index, and sources keeps the exact pixels for the later
            // comparisons.
            sources.push_back(picture(s.w, s.h, uint32_t(i + 3)));
            ASSERT_TRUE(zvp::writePng((dir / "src" / (std::string(s.name) + ".png")).string(), sources.back()));
        }
    }
    void TearDown() override {
        fs::remove_all(dir);
        TextureTest::TearDown();
    }
    // Returns the status from std::system, 0 for success. The out argument is a path without
    // extension, to which the packer adds .png and .xml. Paths are in single quotes for the shell,
    // while options are left unquoted so that they can carry redirections. The apostrophe in a
    // picture's name does no harm, as only the folder is passed.
    int pack(const std::string& out, const std::string& options = "") {
        const std::string cmd = std::string("'") + ZV_ATLAS_PACKER + "' '" + (dir / "src").string() + "' '" +
                                (dir / out).string() + "' " + options;
        return std::system(cmd.c_str());
    }
    fs::path dir;
    std::vector<zvp::Image> sources;
};

TEST_F(RoundTripTest, PackerIsDeterministicSortedPaddedAndExtruded) {
    // Same input, two output folders: any dependence on directory order, time or the output path
    // would show up as a difference in the bytes.
    ASSERT_EQ(pack("one/rt-sd"), 0);
    ASSERT_EQ(pack("two/rt-sd"), 0);
    EXPECT_EQ(readAll(dir / "one/rt-sd.png"), readAll(dir / "two/rt-sd.png"));
    EXPECT_EQ(readAll(dir / "one/rt-sd.xml"), readAll(dir / "two/rt-sd.xml"));

    const auto page = zvp::loadImage((dir / "one/rt-sd.png").string());
    ASSERT_FALSE(page.empty());
    // A size that is its own next power of two is already one.
    EXPECT_EQ(tnGpuTextureLibrary::getNextPowerOfTwo(page.width), page.width);
    EXPECT_EQ(tnGpuTextureLibrary::getNextPowerOfTwo(page.height), page.height);

    tn::SubTextureList subs;
    std::string error;
    ASSERT_TRUE(tn::TextureAtlas::parseDescription(readAll(dir / "one/rt-sd.xml"), page.width, page.height, subs, error))
        << error;
    ASSERT_EQ(subs.size(), std::size(kSources));
    // Strictly rising names also rule out duplicates.
    for (size_t i = 1; i < subs.size(); ++i) EXPECT_LT(subs[i - 1].name, subs[i].name);  // listed by name

    for (size_t i = 0; i < std::size(kSources); ++i) {
        const auto& src = kSources[i];
        // The description is sorted by name and kSources is not (b_dot comes before a_strip), so
        // indices cannot be matched directly.
        const auto it = std::find_if(subs.begin(), subs.end(), [&](const auto& s) { return s.name == src.name; });
        ASSERT_NE(it, subs.end()) << src.name;
        const auto r = it->region;
        EXPECT_EQ(r.width, src.w);
        EXPECT_EQ(r.height, src.h);
        // One extruded pixel copies the edge on every side, then the padding is transparent.
        auto same = [&](int px, int py, int sx, int sy) {
            return std::equal(page.pixel(px, py), page.pixel(px, py) + 4, sources[i].pixel(sx, sy));
        };
        // One extruded pixel and at least one transparent pixel lie before the picture. This must
        // stop the test when it fails, because the checks below read the page at r.x - 2 and r.y -
        // 1.
        ASSERT_GE(r.x, 2);
        ASSERT_GE(r.y, 2);
        // The four checks take a left, a right, a diagonal and a bottom neighbour, and compare
        // each with the nearest pixel of the source.
        EXPECT_TRUE(same(r.x - 1, r.y, 0, 0)) << src.name;
        EXPECT_TRUE(same(r.x + r.width, r.y + r.height - 1, src.w - 1, src.h - 1)) << src.name;
        EXPECT_TRUE(same(r.x - 1, r.y - 1, 0, 0)) << src.name;  // corner
        EXPECT_TRUE(same(r.x + r.width - 1, r.y + r.height, src.w - 1, src.h - 1)) << src.name;
        EXPECT_EQ(page.pixel(r.x - 2, r.y)[3], 0) << src.name;
    }

    // Pictures that cannot fit the largest page are an error, not a silent cut.
    EXPECT_NE(pack("small/rt-sd", "--max 64 >/dev/null 2>&1"), 0);
}

// A picture as large as a page side takes a page of that size: it may touch the page's edge, while
// every other picture keeps its extruded border and padding against it. Many pictures of mixed sizes
// never overlap and stay on the page.
TEST_F(RoundTripTest, PagesAreTightAndPicturesNeverOverlap) {
    // Besides the absence of overlap, the exact page size is expected, so a change in the packing
    // that wastes space fails here. The 59 icons cover 59 * 6400 = 377600 pixels, too many for 512
    // x 512 (262144). At a pitch of 84, a page of 1024 x 512 holds 12 columns and 6 rows, which is
    // room for 72.
    struct Case {
        const char* label;
        std::vector<std::pair<int, int>> sizes;
        int pageW, pageH;
    };
    const Case cases[] = {
        {"full-screen picture and a bar", {{1024, 768}, {400, 24}}, 1024, 1024},
        {"a strip as large as its page", {{64, 8}}, 64, 8},
        {"59 icons of 80", std::vector<std::pair<int, int>>(59, {80, 80}), 1024, 512},
        {"mixed", {{440, 500}, {420, 110}, {300, 90}, {300, 90}, {240, 64}, {140, 180}, {152, 56}, {152, 56},
                   {152, 80}, {80, 80}, {80, 80}, {80, 80}, {48, 48}, {36, 44}, {32, 32}, {24, 28}},
         1024, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path src = dir / "tight";
        // The packer takes the whole folder, so pictures left from the previous case would be
        // packed again and spoil the count and the page size.
        fs::remove_all(src);
        fs::create_directories(src);
        std::vector<zvp::Image> pics;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            pics.push_back(picture(c.sizes[i].first, c.sizes[i].second, uint32_t(i + 11)));
            char name[32];
            // The number in the name is the index into pics and is read back below: "p007" gives
            // 7.
            std::snprintf(name, sizeof name, "p%03zu", i);
            ASSERT_TRUE(zvp::writePng((src / (std::string(name) + ".png")).string(), pics.back()));
        }
        // Built by hand because pack() reads from the src folder of the fixture.
        const std::string cmd = std::string("'") + ZV_ATLAS_PACKER + "' '" + src.string() + "' '" +
                                (dir / "tight-out/t-sd").string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const auto page = zvp::loadImage((dir / "tight-out/t-sd.png").string());
        EXPECT_EQ(page.width, c.pageW);
        EXPECT_EQ(page.height, c.pageH);
        tn::SubTextureList subs;
        std::string error;
        ASSERT_TRUE(tn::TextureAtlas::parseDescription(readAll(dir / "tight-out/t-sd.xml"), page.width, page.height,
                                                       subs, error)) << error;
        ASSERT_EQ(subs.size(), pics.size());
        for (size_t i = 0; i < subs.size(); ++i) {
            const auto a = subs[i].region;
            const zvp::Image& pic = pics[std::stoi(subs[i].name.substr(1))];
            ASSERT_EQ(a.width, pic.width);
            ASSERT_EQ(a.height, pic.height);
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= page.width && a.y + a.height <= page.height)
                << subs[i].name;
            // Inside the page each side is extruded (one copied pixel), unless the picture touches the edge.
            if (a.x > 0) {
                // At x = 0 there is no column to the left to read, hence the condition.
                EXPECT_TRUE(std::equal(page.pixel(a.x - 1, a.y), page.pixel(a.x - 1, a.y) + 4, pic.pixel(0, 0)));
            }
            EXPECT_TRUE(std::equal(page.pixel(a.x, a.y), page.pixel(a.x, a.y) + 4, pic.pixel(0, 0))) << subs[i].name;
            // Starting at i + 1 visits each pair once. A gap along one axis is enough. The 4
            // pixels are 2 for each picture: one that starts at x = 2 and is 80 wide ends at 82,
            // so its neighbour may start at 86.
            for (size_t j = i + 1; j < subs.size(); ++j) {
                const auto b = subs[j].region;
                // Two pictures stay at least the border of each (extrusion and half the padding) apart.
                const bool apart = a.x + a.width + 4 <= b.x || b.x + b.width + 4 <= a.x || a.y + a.height + 4 <= b.y ||
                                   b.y + b.height + 4 <= a.y;
                EXPECT_TRUE(apart) << subs[i].name << " and " << subs[j].name;
            }
        }
    }
}

TEST_F(RoundTripTest, EachSubTextureDrawsItsSourcePixels) {
    ASSERT_EQ(pack("textures/rt-sd"), 0);
    auto rt = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 128, .height = 128, .gl = true});
    // A machine without offscreen GL skips the test instead of failing it. The packer has already
    // been checked by then.
    if (!rt->hasGl()) GTEST_SKIP() << "no offscreen GL context can be made here: " << rt->glError();
    {
        // Lives in an inner block so that it is destroyed before the runtime, whose GL context it
        // draws with.
        zvp::Renderer2D renderer;
        std::string error;
        ASSERT_TRUE(renderer.init(&error)) << error;
        tn::RendererTextureUploader uploader(renderer);
        tn::LocalFileReader files;
        tnGpuTextureLibrary::setUploader(&uploader);
        tnGpuTextureLibrary::setFileReader(&files);
        // Ends with a slash because the atlas path is appended to it: together with "./textures/"
        // it leads to the folder that pack() wrote above.
        tnGpuTextureLibrary::absolutePath = dir.string() + "/";
        tnGpuTextureLibrary::addTextureAtlasPath("rt-sd", "rt", "./textures/", "png", 1, false);
        tnGpuTextureLibrary::loadTexture("rt");
        // Loading completes through work posted to the main loop, which nobody else runs here. The
        // limit of ten rounds makes a load that never finishes end in a failed assertion and not
        // in a hang.
        for (int i = 0; i < 10 && !tnGpuTextureLibrary::isLoaded("rt"); ++i) zv::MainLoop::drainPosted();
        const auto atlas = tnGpuTextureLibrary::getTextureAtlas("rt");
        ASSERT_NE(atlas, nullptr);
        EXPECT_TRUE(renderer.isTexture(atlas->texture().handle));

        for (size_t i = 0; i < std::size(kSources); ++i) {
            const auto* sub = atlas->find(kSources[i].name);
            ASSERT_NE(sub, nullptr) << kSources[i].name;
            renderer.beginFrame(128, 128, rt->screenFramebuffer());
            renderer.clear({0, 0, 0, 255});
            // The target is given in pixels at the sub-texture's own size, the source as u, v,
            // width and height in texture coordinates. One source pixel thus covers one screen
            // pixel, and the bytes can be compared directly.
            renderer.drawImage(sub->texture, {0, 0, float(sub->width()), float(sub->height())},
                               {sub->u0(), sub->v0(), sub->u1() - sub->u0(), sub->v1() - sub->v0()});
            // Queued drawing has to be carried out before the pixels are read, and the reading
            // happens before the frame ends.
            renderer.flush();
            const auto px = renderer.readPixels(0, 0, kSources[i].w, kSources[i].h);
            renderer.endFrame();
            EXPECT_EQ(px, sources[i].rgba) << kSources[i].name;
        }
        // Twice the size: with smoothing off every source pixel becomes a clean 2 x 2 block, and the
        // neighbours in the page never bleed in at the edges.
        for (size_t i = 0; i < std::size(kSources); ++i) {
            const auto* sub = atlas->find(kSources[i].name);
            const int w = kSources[i].w, h = kSources[i].h;
            // Doubled pictures must fit the 128 x 128 target. This leaves out only zz_large, which
            // would need 200; a_strip just fits at 128.
            if (w * 2 > 128 || h * 2 > 128) continue;
            renderer.beginFrame(128, 128, rt->screenFramebuffer());
            renderer.clear({0, 0, 0, 255});
            renderer.drawImage(sub->texture, {0, 0, float(w * 2), float(h * 2)},
                               {sub->u0(), sub->v0(), sub->u1() - sub->u0(), sub->v1() - sub->v0()});
            renderer.flush();
            const auto px = renderer.readPixels(0, 0, w * 2, h * 2);
            renderer.endFrame();
            // Counts wrong pixels and reports once per picture, which keeps a failure readable.
            // Halving the position finds the source pixel: (5, 3) on the screen comes from (2, 1).
            int wrong = 0;
            for (int y = 0; y < h * 2; ++y)
                for (int x = 0; x < w * 2; ++x)
                    wrong += !std::equal(&px[(size_t(y) * w * 2 + x) * 4], &px[(size_t(y) * w * 2 + x) * 4] + 4,
                                         sources[i].pixel(x / 2, y / 2));
            EXPECT_EQ(wrong, 0) << kSources[i].name;
        }
        tnGpuTextureLibrary::unloadTexture("rt");
        // Unloading must free the texture at once, even though the local atlas is still in scope.
        EXPECT_EQ(renderer.liveTextures(), 0);
        // The uploader is a local that the library knows by address, so it is detached before the
        // block ends and destroys it.
        tnGpuTextureLibrary::setUploader(nullptr);
    }
}

}  // namespace
