#pragma once
// Where the texture library puts its pixels: the GPU renderer, or a memory stand-in when the game
// runs without a GPU (tests, headless games).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tarnelle/externals/gpu/tnTextureAtlas.h"

namespace zvp {
class Renderer2D;
}

namespace tn {

class ITextureUploader {
public:
    virtual ~ITextureUploader() = default;
    /// A texture from RGBA pixels (rows top to bottom, straight alpha, `rowPixels` apart; 0: the
    /// width), without mipmaps; 0 on failure.
    virtual TextureHandle upload(int width, int height, const uint8_t* rgba, bool smooth, int rowPixels = 0) = 0;
    /// A texture from a compressed texture file; 0 and the reason when the data is refused.
    virtual TextureHandle uploadCompressed(const std::vector<uint8_t>& bytes, int& width, int& height,
                                           std::string& error) = 0;
    virtual void setSmoothing(TextureHandle handle, bool smooth) = 0;
    virtual void dispose(TextureHandle handle) = 0;
    /// The renderer the handles belong to, so that nodes draw them there; null for memory textures.
    virtual zvp::Renderer2D* renderer() const { return nullptr; }
};

/// Keeps textures in memory: sizes, flags and (when asked) the pixels. Refuses compressed data.
class MemoryTextureUploader : public ITextureUploader {
public:
    explicit MemoryTextureUploader(bool keepPixels = false) : keepPixels_(keepPixels) {}
    struct Entry {
        int width = 0, height = 0;
        bool smooth = true;
        std::vector<uint8_t> rgba;
    };
    TextureHandle upload(int width, int height, const uint8_t* rgba, bool smooth, int rowPixels = 0) override;
    TextureHandle uploadCompressed(const std::vector<uint8_t>& bytes, int& width, int& height,
                                   std::string& error) override;
    void setSmoothing(TextureHandle handle, bool smooth) override;
    void dispose(TextureHandle handle) override;

    size_t live() const { return textures_.size(); }
    const Entry* find(TextureHandle handle) const;
    int uploads() const { return uploads_; }

private:
    bool keepPixels_;
    TextureHandle next_ = 1;
    int uploads_ = 0;
    std::map<TextureHandle, Entry> textures_;
};

/// Uploads through the GPU 2D renderer on the current GL context.
class RendererTextureUploader : public ITextureUploader {
public:
    explicit RendererTextureUploader(zvp::Renderer2D& renderer) : renderer_(renderer) {}
    TextureHandle upload(int width, int height, const uint8_t* rgba, bool smooth, int rowPixels = 0) override;
    TextureHandle uploadCompressed(const std::vector<uint8_t>& bytes, int& width, int& height,
                                   std::string& error) override;
    void setSmoothing(TextureHandle handle, bool smooth) override;
    void dispose(TextureHandle handle) override;
    zvp::Renderer2D* renderer() const override { return &renderer_; }

private:
    zvp::Renderer2D& renderer_;
};

}  // namespace tn
