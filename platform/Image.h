#pragma once
// RGBA8 pictures (rows top to bottom, straight alpha) read from and written to PNG with stb_image.
#include <cstdint>
#include <string>
#include <vector>

namespace zvp {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    const uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Reads PNG (or any picture stb_image knows) from a file or from memory into RGBA. On failure returns
// an empty image and, when asked, the reason.
Image loadImage(const std::string& path, std::string* error = nullptr);
Image loadImageFromMemory(const void* data, size_t size, std::string* error = nullptr);
bool writePng(const std::string& path, const Image& image, std::string* error = nullptr);
std::vector<uint8_t> encodePng(const Image& image);

}  // namespace zvp
