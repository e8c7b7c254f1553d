#include "tarnelle/externals/gpu/nodes/tnGpuPictures.h"

#include <cstdint>
#include <vector>

#include "platform/Image.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/externals/gpu/tnTextureUploader.h"
#include "zelvane/zv.h"

namespace tn {
namespace {
std::shared_ptr<zvp::g2d::Texture>& blank() {
    static std::shared_ptr<zvp::g2d::Texture> t;
    return t;
}
/// Views of atlas pages handed out so far: frames and icons switch pages all the time, and a view
/// holds no texture of its own, so one view of a page serves every picture on it.
std::vector<std::shared_ptr<zvp::g2d::Texture>>& pageViews() {
    static std::vector<std::shared_ptr<zvp::g2d::Texture>> v;
    return v;
}
void forgetBlank() {
    blank().reset();
    pageViews().clear();
}
[[maybe_unused]] const bool resets = zv::addResetHook(&forgetBlank);

/// The renderer the library's handles belong to (null for memory textures).
zvp::Renderer2D* libraryRenderer() { return tnGpuTextureLibrary::uploader().renderer(); }

double scaleOf(double s) { return s > 0 ? s : 1; }
}  // namespace

zvp::Renderer2D* drawingRenderer() {
    zvp::g2d::Framework* f = tnGpuScene::framework();
    return f ? f->renderer() : nullptr;
}

namespace {
bool shows(const zvp::g2d::Texture& page, zvp::Renderer2D* r, const SubTexture& sub) {
    return page.id() == (r ? sub.texture : zvp::kNoTexture) && page.renderer() == r &&
           page.width() == sub.pageWidth && page.height() == sub.pageHeight;
}

/// A view of the page of `sub`, made once per page (a view that no longer matches its page, as
/// after the renderer went, is made again).
std::shared_ptr<zvp::g2d::Texture> pageView(zvp::Renderer2D* r, const SubTexture& sub) {
    auto& views = pageViews();
    for (const auto& v : views)
        if (shows(*v, r, sub)) return v;
    // Pages are few; a bound keeps views of pages gone since from piling up.
    if (views.size() >= 256) views.clear();
    views.push_back(zvp::g2d::Texture::view(r, sub.texture, sub.pageWidth, sub.pageHeight));
    return views.back();
}

/// The picture of a sub-texture on `page` when that view already shows its page, else on a new view.
zvp::g2d::Picture pictureOn(const SubTexture& sub, std::shared_ptr<zvp::g2d::Texture> page) {
    zvp::Renderer2D* r = libraryRenderer();
    // Frames of one animation mostly share a page: only the region changes then.
    if (!page || !shows(*page, r, sub))
        page = pageView(r, sub);
    zvp::g2d::Picture p;
    p.texture = std::move(page);
    p.region = {sub.u0(), sub.v0(), sub.u1() - sub.u0(), sub.v1() - sub.v0()};
    const double k = scaleOf(sub.scale);
    p.width = static_cast<float>(sub.region.width / k);
    p.height = static_cast<float>(sub.region.height / k);
    // A trimmed picture sits inside its untrimmed frame.
    p.offsetX = sub.hasFrame ? static_cast<float>(-sub.frame.x / k) : 0.0f;
    p.offsetY = sub.hasFrame ? static_cast<float>(-sub.frame.y / k) : 0.0f;
    return p;
}
}  // namespace

zvp::g2d::Picture pictureOf(const SubTexture& sub) { return pictureOn(sub, nullptr); }

void putSubTexture(zvp::g2d::Image& image, const SubTexture& sub, bool resize) {
    image.show(pictureOn(sub, image.texture), resize);
}

std::shared_ptr<zvp::g2d::Image> imageOf(const SubTexture& sub) {
    auto image = std::make_shared<zvp::g2d::Image>(nullptr);
    putSubTexture(*image, sub, true);
    return image;
}

std::shared_ptr<zvp::g2d::Image> imageOf(const Texture& texture) {
    zvp::Renderer2D* r = libraryRenderer();
    auto image = std::make_shared<zvp::g2d::Image>(zvp::g2d::Texture::view(r, texture.handle, texture.width, texture.height));
    const double k = scaleOf(texture.scale);
    image->imageWidth = static_cast<float>(texture.width / k);
    image->imageHeight = static_cast<float>(texture.height / k);
    return image;
}

std::shared_ptr<zvp::g2d::Image> imageOf(const zvp::Image& bitmap) {
    const uint8_t* pixels = bitmap.empty() ? nullptr : bitmap.rgba.data();
    return std::make_shared<zvp::g2d::Image>(
        zvp::g2d::Texture::fromPixels(drawingRenderer(), bitmap.width, bitmap.height, pixels));
}

std::shared_ptr<zvp::g2d::Texture> emptyTexture() {
    zvp::Renderer2D* r = drawingRenderer();
    auto& t = blank();
    if (!t || t->renderer() != r) {
        static const std::vector<uint8_t> zeros(2 * 2 * 4, 0);
        t = zvp::g2d::Texture::fromPixels(r, 2, 2, zeros.data(), false);
    }
    return t;
}

}  // namespace tn
