#pragma once
// Pictures for the GPU image kinds: library sub-textures and textures put on one image of our GPU
// 2D framework, bitmaps turned into textures, and the shared blank texture of image sequences.
#include <memory>

#include "tarnelle/externals/gpu/tnTextureAtlas.h"

namespace zvp {
struct Image;
class Renderer2D;
namespace g2d {
struct Picture;
class Image;
class Texture;
}  // namespace g2d
}  // namespace zvp

namespace tn {

/// The renderer of the running GPU 2D framework, or null (headless: pictures keep their sizes only).
zvp::Renderer2D* drawingRenderer();

/// Puts the sub-texture on the image; with `resize` the image also takes the picture's size and
/// offset. An image that already shows the same page keeps its texture object.
void putSubTexture(zvp::g2d::Image& image, const SubTexture& picture, bool resize = true);
/// The sub-texture as a picture of the GPU framework (its page, region, size and offset).
zvp::g2d::Picture pictureOf(const SubTexture& picture);
/// A new image of the sub-texture (its size, its page, its region).
std::shared_ptr<zvp::g2d::Image> imageOf(const SubTexture& picture);
/// A new image of a whole library texture.
std::shared_ptr<zvp::g2d::Image> imageOf(const Texture& texture);
/// A new image of a bitmap, on its own texture of the drawing renderer.
std::shared_ptr<zvp::g2d::Image> imageOf(const zvp::Image& bitmap);

/// A blank 2 x 2 texture shared by every image sequence, made on first use (again for a new renderer).
std::shared_ptr<zvp::g2d::Texture> emptyTexture();

}  // namespace tn
