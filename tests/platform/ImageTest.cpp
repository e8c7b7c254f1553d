/*
 * Sends hand-made pixels out as PNG, through a file and through a byte buffer, and wants the same
 * bytes back. Then it feeds in a missing file, junk, a cut PNG and an image whose size and pixels
 * disagree, and expects an empty result or false.
 */
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace zvp;

TEST(Image, PngRoundTripKeepsEveryPixelAndAlpha) {
    Image img;
    img.width = 5;
    img.height = 3;
    // At i = 14 red is 238 and alpha 140, so nothing wraps. Pixel 0 has alpha 0 and must still
    // keep its colour.
    for (int i = 0; i < 15; ++i) {
        img.rgba.insert(img.rgba.end(), {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i), 7,
                                         static_cast<uint8_t>(i * 10)});
    }
    const std::string path = ::testing::TempDir() + "zvp_roundtrip.png";
    std::string error;
    ASSERT_TRUE(writePng(path, img, &error)) << error;
    const Image back = loadImage(path, &error);
    std::remove(path.c_str());
    ASSERT_FALSE(back.empty()) << error;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.rgba, img.rgba);
    // Pixel (4, 2) is the last one: index 2 * 5 + 4 = 14.
    EXPECT_EQ(back.pixel(4, 2)[0], 14 * 17);

    const std::vector<uint8_t> png = encodePng(img);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(loadImageFromMemory(png.data(), png.size()).rgba, img.rgba);
}

TEST(Image, BadInputGivesAnEmptyImageAndAReason) {
    std::string error;
    EXPECT_TRUE(loadImage("/no/such/picture.png", &error).empty());
    EXPECT_NE(error.find("/no/such/picture.png"), std::string::npos);

    const char junk[] = "\x89PNG\r\n\x1a\n but then nothing sensible";
    // Cleared so that the message from the missing file cannot satisfy the check below.
    error.clear();
    EXPECT_TRUE(loadImageFromMemory(junk, sizeof junk, &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(loadImageFromMemory(nullptr, 0, &error).empty());

    // A PNG cut in the middle of its pixel data.
    Image img;
    img.width = img.height = 16;
    img.rgba.assign(16 * 16 * 4, 200);
    for (size_t i = 0; i < img.rgba.size(); i += 3) img.rgba[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> png = encodePng(img);
    EXPECT_TRUE(loadImageFromMemory(png.data(), png.size() / 2).empty());

    // 4 x 4 pixels need 64 bytes and only 8 are given.
    Image broken;  // size and pixels disagree
    broken.width = 4;
    broken.height = 4;
    broken.rgba.assign(8, 0);
    EXPECT_FALSE(writePng(::testing::TempDir() + "zvp_broken.png", broken, &error));
    EXPECT_TRUE(encodePng(broken).empty());
}
