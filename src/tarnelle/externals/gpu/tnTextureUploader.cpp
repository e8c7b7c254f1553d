/*
 * Two places for texture pixels behind one interface. The memory uploader hands out its own
 * handles and records size, smoothing and optionally pixels in a map, while the renderer uploader
 * keeps no records and forwards to the 2D renderer. Both refuse compressed data with a reason and
 * handle 0.
 */
#include "tarnelle/externals/gpu/tnTextureUploader.h"

#include "platform/Renderer2D.h"

namespace tn {

TextureHandle MemoryTextureUploader::upload(int width, int height, const uint8_t* rgba, bool smooth, int rowPixels) {
    if (width <= 0 || height <= 0) return 0;
    Entry e{width, height, smooth, {}};
    if (keepPixels_ && rgba) {
        // Copies row by row to drop padding: width 3 with rowPixels 4 takes 12 bytes from every
        // 16. A rowPixels of 0, or below the width, means tightly packed rows.
        const size_t row = size_t(width) * 4, stride = size_t(rowPixels > width ? rowPixels : width) * 4;
        for (int y = 0; y < height; ++y) e.rgba.insert(e.rgba.end(), rgba + y * stride, rgba + y * stride + row);
    }
    // Counting starts at 1, which leaves 0 to mean failure. Disposing doesn't lower the counter,
    // so a stale handle doesn't find a newer texture.
    const TextureHandle h = next_++;
    textures_.emplace(h, std::move(e));
    ++uploads_;
    return h;
}

TextureHandle MemoryTextureUploader::uploadCompressed(const std::vector<uint8_t>&, int&, int&, std::string& error) {
    error = "compressed texture files are not supported";
    return 0;
}

void MemoryTextureUploader::setSmoothing(TextureHandle handle, bool smooth) {
    if (auto it = textures_.find(handle); it != textures_.end()) it->second.smooth = smooth;
}

void MemoryTextureUploader::dispose(TextureHandle handle) { textures_.erase(handle); }

const MemoryTextureUploader::Entry* MemoryTextureUploader::find(TextureHandle handle) const {
    auto it = textures_.find(handle);
    return it == textures_.end() ? nullptr : &it->second;
}

TextureHandle RendererTextureUploader::upload(int width, int height, const uint8_t* rgba, bool smooth, int rowPixels) {
    zvp::TextureOptions options;
    options.smooth = smooth;
    options.mipmaps = false;
    // Row spacing is passed on in pixels, not bytes; the renderer gets the caller's buffer without
    // a repacked copy.
    options.rowPixels = rowPixels;
    return renderer_.createTexture(width, height, rgba, options);
}

TextureHandle RendererTextureUploader::uploadCompressed(const std::vector<uint8_t>&, int&, int&, std::string& error) {
    // No compressed kind ships; the pipeline's PNG kinds are the ones the renderer takes.
    error = "compressed texture files are not supported by this renderer";
    return 0;
}

void RendererTextureUploader::setSmoothing(TextureHandle handle, bool smooth) { renderer_.setSmoothing(handle, smooth); }

void RendererTextureUploader::dispose(TextureHandle handle) { renderer_.destroyTexture(handle); }

}  // namespace tn
