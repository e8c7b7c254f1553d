/*
 * Decodes pictures to RGBA8 and encodes them as PNG through the stb libraries, whose
 * implementations are compiled here and may be compiled in one source file only. Loading reads the
 * header first to refuse oversized pictures, then decodes and copies the pixels into an Image.
 * Writing to a file and encoding to memory share one validity check.
 */
#include "platform/Image.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO_WARNINGS
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace zvp {

namespace {

// Pictures larger than this are refused rather than allocated.
constexpr long long kMaxPixels = 16384LL * 16384LL;

// Takes over data: the pixels are copied and stb's buffer is freed. Null means the decode failed,
// and stb's reason joins the message.
Image fromStb(unsigned char* data, int w, int h, std::string* error, const std::string& what) {
    Image img;
    if (!data) {
        if (error) *error = "cannot read picture " + what + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "");
        return img;
    }
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return img;
}

// stb hands over the PNG in pieces; context is the vector that encodePng returns.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The buffer must match the dimensions exactly, because stb reads width x height x 4 bytes without
// knowing its length.
bool validImage(const Image& image) {
    return !image.empty() && static_cast<long long>(image.width) * image.height <= kMaxPixels &&
           image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4;
}

}  // namespace

Image loadImage(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // An unreadable header is not reported here; the decode below then fails and supplies the
    // reason.
    if (stbi_info(path.c_str(), &w, &h, &n) && static_cast<long long>(w) * h > kMaxPixels) {
        if (error) *error = "picture too large: " + path;
        return {};
    }
    return fromStb(stbi_load(path.c_str(), &w, &h, &n, 4), w, h, error, path);
}

Image loadImageFromMemory(const void* data, size_t size, std::string* error) {
    // stb takes the length as an int, so a larger buffer is refused before the cast.
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) {
        if (error) *error = "cannot read picture from memory: no data";
        return {};
    }
    const auto* bytes = static_cast<const stbi_uc*>(data);
    const int len = static_cast<int>(size);
    int w = 0, h = 0, n = 0;
    if (stbi_info_from_memory(bytes, len, &w, &h, &n) && static_cast<long long>(w) * h > kMaxPixels) {
        if (error) *error = "picture too large";
        return {};
    }
    return fromStb(stbi_load_from_memory(bytes, len, &w, &h, &n, 4), w, h, error, "from memory");
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
    if (!validImage(image)) {
        if (error) *error = "no picture to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = "cannot write PNG: " + path;
        return false;
    }
    return true;
}

std::vector<uint8_t> encodePng(const Image& image) {
    std::vector<uint8_t> out;
    if (!validImage(image)) return out;
    stbi_write_png_to_func(appendBytes, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    return out;
}

}  // namespace zvp
