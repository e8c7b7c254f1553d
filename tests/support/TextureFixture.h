#pragma once
// Fixture for the texture library: a clean process with an app root, files served from memory on
// the test's command, textures kept in memory, and the library's bus messages recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/FakeReader.h"
#include "platform/Image.h"
#include "tarnelle/externals/gpu/tnFileReader.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/externals/gpu/tnTextureUploader.h"
#include "support/FrameworkTest.h"
#include "zelvane/zvElement.h"

/// Takes compressed data too, as a GPU with such formats would (4 x 4 pixels per 8 bytes, square).
class CompressedUploader : public tn::MemoryTextureUploader {
public:
    tn::TextureHandle uploadCompressed(const std::vector<uint8_t>& bytes, int& w, int& h, std::string&) override {
        w = h = 256;
        return bytes.empty() ? 0 : upload(w, h, nullptr, true);
    }
};

class TextureTest : public RootedTest {
protected:
    void SetUp() override {
        RootedTest::SetUp();
        tnGpuTextureLibrary::setFileReader(&reader);
        tnGpuTextureLibrary::setUploader(&gpu);
    }
    void TearDown() override {
        RootedTest::TearDown();  // resets the library too
    }

    static zvp::Image picture(int w, int h, uint32_t seed = 1) {
        zvp::Image img;
        img.width = w;
        img.height = h;
        img.rgba.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
                p[0] = uint8_t(x * 7 + seed * 40);
                p[1] = uint8_t(y * 11 + seed * 90);
                p[2] = uint8_t((x ^ y) * 5 + seed);
                p[3] = 255;
            }
        return img;
    }
    /// An atlas's two files at `path` (no extension): a w x h page and images named in `names`, each 8 x 8.
    void putAtlas(const std::string& path, int w = 64, int h = 64, const std::vector<std::string>& names = {"a"}) {
        reader.put(path + ".png", zvp::encodePng(picture(w, h)));
        std::string xml = "<atlas page=\"p.png\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\">";
        int x = 0;
        for (const auto& n : names) {
            xml += "<image name=\"" + n + "\" x=\"" + std::to_string(x) + "\" y=\"0\" w=\"8\" h=\"8\"/>";
            x += 8;
        }
        reader.put(path + ".xml", xml + "</atlas>");
    }
    /// Registers atlas `id` at "./<id>" (png) with its files in place.
    void atlas(const std::string& id, int w = 64, int h = 64, const std::vector<std::string>& names = {"a"}) {
        tnGpuTextureLibrary::addTextureAtlasPath(id, id);
        putAtlas("./" + id, w, h, names);
    }
    size_t countLogged(const std::string& part) const {
        size_t n = 0;
        for (const auto& l : logLines) n += l.find(part) != std::string::npos;
        return n;
    }

    FakeReader reader;
    tn::MemoryTextureUploader gpu;
};

/// Records the texture library's bus messages in order; may act on a confirmation.
class TextureEvents : public zvElement {
    ZV_CLASS(TextureEvents, zvElement)
public:
    void onTextureCreationConfirmed(std::string id) {
        events.push_back("confirmed:" + id);
        if (onConfirmed) onConfirmed(id);
    }
    void onTextureGroupLoaded(std::string id) { events.push_back("group:" + id); }
    void onTextureCreationProgress(double f) { progress.push_back(f); }
    size_t count(const std::string& e) const { return size_t(std::count(events.begin(), events.end(), e)); }

    std::vector<std::string> events;
    std::vector<double> progress;
    std::function<void(const std::string&)> onConfirmed;
};
