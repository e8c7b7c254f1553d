#pragma once
// What the texture library hands to the GPU nodes: textures on the GPU, atlases and their named
// sub-textures, as plain values.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tn {

/// Handle of a texture on the GPU (the renderer's texture id; 0 is none).
using TextureHandle = uint32_t;

/// A texture on the GPU: its pixel size and its scale (pixels per design unit).
struct Texture {
    TextureHandle handle = 0;
    int width = 0;
    int height = 0;
    double scale = 1;
    bool smooth = true;
};

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

/// A named rectangle of an atlas page, usable as a texture. The frame, when present, is the picture's
/// untrimmed box: `frame.x`, `frame.y` is the (usually negative) offset of the region inside it.
struct SubTexture {
    std::string name;
    TextureHandle texture = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    PixelRect region;
    bool hasFrame = false;
    PixelRect frame;
    double scale = 1;

    /// Texture coordinates of the region (0..1 of the page).
    float u0() const { return pageWidth > 0 ? float(region.x) / float(pageWidth) : 0.0f; }
    float v0() const { return pageHeight > 0 ? float(region.y) / float(pageHeight) : 0.0f; }
    float u1() const { return pageWidth > 0 ? float(region.x + region.width) / float(pageWidth) : 0.0f; }
    float v1() const { return pageHeight > 0 ? float(region.y + region.height) / float(pageHeight) : 0.0f; }
    /// Size in design units: the frame when there is one, else the region, divided by the scale.
    double width() const { return (hasFrame ? frame.width : region.width) / scale; }
    double height() const { return (hasFrame ? frame.height : region.height) / scale; }
};

using SubTextureList = std::vector<SubTexture>;

/// One page texture with its sub-textures, kept sorted by name.
class TextureAtlas {
public:
    TextureAtlas(Texture texture, SubTextureList subTextures);

    const Texture& texture() const { return texture_; }
    /// The sub-texture of that name, or null.
    const SubTexture* find(const std::string& name) const;
    /// The sub-textures whose names begin with `prefix`, ordered by name.
    SubTextureList withPrefix(const std::string& prefix) const;
    const SubTextureList& all() const { return subTextures_; }

    /// Reads an atlas description (`<atlas><image name x y w h [fx fy fw fh]/></atlas>`) for a page of the
    /// given pixel size. Entries outside the page or without a name are left out, each with a reason in
    /// `problems`; false (and the reason in `error`) when the text is not a description at all.
    static bool parseDescription(const std::string& xml, int pageWidth, int pageHeight, SubTextureList& out,
                                 std::string& error, std::vector<std::string>* problems = nullptr);

private:
    Texture texture_;
    SubTextureList subTextures_;
};

}  // namespace tn
