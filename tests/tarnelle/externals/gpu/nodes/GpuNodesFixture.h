#pragma once
// Fixture for the GPU node kinds: a booted app (GL on request), an owning element that records the
// image-sequence callbacks, and small atlases held by the texture library, each picture 8 x 8 in
// its own colour on a 16-picture-wide page, so that a drawn region names the picture it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SceneFixture.h"
#include "platform/Image.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/zvElement.h"

/// prefix0, prefix1 ... with the numbers padded to `digits`.
inline std::vector<std::string> numbered(const std::string& prefix, int count, int digits = 1) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        while (int(n.size()) < digits) n = "0" + n;
        v.push_back(prefix + n);
    }
    return v;
}

class NodeOwner : public zvElement {
    ZV_CLASS(NodeOwner, zvElement)
public:
    void onAnimationLoop(std::string name) { loops.push_back(name); }
    void onAnimationEnd(std::string name) { ends.push_back(name); }
    void onParticleEffectEnd(zvObject* node) { particleEnds.push_back(node); }
    std::vector<std::string> loops, ends;
    std::vector<zvObject*> particleEnds;
};

class GpuNodesTest : public SceneFixture {
protected:
    static constexpr int kCell = 8, kColumns = 16;

    void SetUp() override {
        FrameworkTest::SetUp();
        if (wantGl()) boot(128, 96, true);  // a small offscreen stage for pixel checks
        else boot(1024, 768, false);
        if (wantGl() && !runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        owner = zv::create<NodeOwner>();
        tool = owner->scene;
    }
    virtual bool wantGl() const { return false; }

    /// The colour of pixel (x, y) of picture i of an atlas: opaque, the same all over unless
    /// `pattern`, then different at every pixel (so that mirrors and turns show).
    static zvp::Rgba colorOf(size_t i, int x = 0, int y = 0, bool pattern = false) {
        const uint32_t c = 0x102030u + static_cast<uint32_t>(i) * 0x0B1D07u;
        if (!pattern) return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
        return {uint8_t(20 + x * 28), uint8_t(20 + y * 28), uint8_t(c), 255};
    }
    /// Holds atlas `id` with the named pictures, placed in name order of the list given.
    void atlas(const std::string& id, const std::vector<std::string>& names, bool smooth = false, bool pattern = false) {
        const int rows = static_cast<int>((names.size() + kColumns - 1) / kColumns);
        zvp::Image page;
        page.width = kColumns * kCell;
        page.height = std::max(rows, 1) * kCell;
        page.rgba.assign(size_t(page.width) * page.height * 4, 0);
        std::string xml = "<atlas>";
        for (size_t i = 0; i < names.size(); ++i) {
            const int x = int(i % kColumns) * kCell, y = int(i / kColumns) * kCell;
            for (int py = y; py < y + kCell; ++py)
                for (int px = x; px < x + kCell; ++px) {
                    const zvp::Rgba c = colorOf(i, px - x, py - y, pattern);
                    uint8_t* p = &page.rgba[(size_t(py) * page.width + px) * 4];
                    p[0] = c.r;
                    p[1] = c.g;
                    p[2] = c.b;
                    p[3] = c.a;
                }
            xml += "<image name=\"" + names[i] + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                   "\" w=\"8\" h=\"8\"/>";
        }
        xml += "</atlas>";
        tnGpuTextureLibrary::addEmbededTextureAtlas([page] { return page; }, [xml] { return xml; }, id, 1, smooth);
        tnGpuTextureLibrary::loadTexture(id);
        ASSERT_TRUE(tnGpuTextureLibrary::isLoaded(id)) << id;
    }
    /// The name of the atlas picture whose region the image shows ("" for none).
    static std::string shown(const std::string& atlasID, const zvp::g2d::Image* image) {
        const auto a = tnGpuTextureLibrary::getTextureAtlas(atlasID);
        if (!a || !image) return "";
        for (const auto& s : a->all())
            if (s.u0() == image->region.x && s.v0() == image->region.y) return s.name;
        return "";
    }
    NodeOwner* owner = nullptr;
    zvSceneT* tool = nullptr;
};
