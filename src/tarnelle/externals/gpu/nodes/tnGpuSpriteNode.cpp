/*
 * Shows one picture inside a container that lives as long as the node's content. The using
 * operations build an image and pass it to useImage, which drops the previous one, then set its
 * smoothing. Flips, turns and tiling rewrite the image's four texture corners and leave its
 * position alone. Before a picture exists these operations do nothing, so a using operation has to
 * come first. Release and recycle drop the picture.
 */
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"

#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuPictures.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"

ZV_REGISTER(tnGpuSpriteNode, "tarnelle.externals.gpu.nodes", zv::IRecyclable)

void tnGpuSpriteNode::bind(zv::Binder<tnGpuSpriteNode>& b) {
    using N = tnGpuSpriteNode;
    b.ZV_METHOD(tnGpuSpriteNode, onCreate)
        .ZV_METHOD(tnGpuSpriteNode, onRelease)
        .ZV_METHOD(tnGpuSpriteNode, onRecycle)
        .method<&N::usingTextureFromLibraryAtlas>("usingTextureFromLibraryAtlas", "bilinear")
        .method<&N::usingTextureFromLibrary>("usingTextureFromLibrary", "bilinear")
        .method<&N::smooth>("smooth", true)
        .method<&N::tempSmooth>("tempSmooth", true)
        .method<&tnGpuSpriteNode::isSmooth>("isSmooth")
        .method<&N::tile>("tile", 1.0, 1.0)
        .method<&tnGpuSpriteNode::rotate90>("rotate90")
        .method<&N::flipHorizontal>("flipHorizontal", true)
        .method<&N::flipVertical>("flipVertical", true);
}

void tnGpuSpriteNode::onCreate() { setGpuContent(std::make_shared<zvp::g2d::Container>()); }

std::shared_ptr<zvp::g2d::Container> tnGpuSpriteNode::sprite() const {
    return std::dynamic_pointer_cast<zvp::g2d::Container>(gpu_);
}

tnGpuSpriteNode* tnGpuSpriteNode::useImage(std::shared_ptr<zvp::g2d::Image> image) {
    // A second picture replaces the first rather than piling up in the container.
    forgetImage();
    image_ = std::move(image);
    // The image is held twice, by image_ for later changes and by the container for drawing, so
    // forgetImage has to undo both.
    if (auto c = sprite()) c->addChild(image_);
    refresh();
    return this;
}

tnGpuSpriteNode* tnGpuSpriteNode::usingTextureFromLibraryAtlas(const std::string& atlasID, const std::string& name,
                                                               const std::string&) {
    const auto atlas = tnGpuTextureLibrary::getTextureAtlas(atlasID);
    const tn::SubTexture* sub = atlas ? atlas->find(name) : nullptr;
    if (!sub) {
        log("[Tarnelle] no picture", name, "in atlas", atlasID);
        // A failed lookup returns before useImage, so a picture already shown stays in place.
        return this;
    }
    useImage(tn::imageOf(*sub));
    smooth(tnGpuTextureLibrary::shouldSmooth(atlasID));
    return this;
}

tnGpuSpriteNode* tnGpuSpriteNode::usingTextureFromLibrary(const std::string& textureID, const std::string&) {
    const tn::Texture* t = tnGpuTextureLibrary::getTexture(textureID);
    if (!t) {
        log("[Tarnelle] no texture", textureID);
        return this;
    }
    useImage(tn::imageOf(*t));
    smooth(tnGpuTextureLibrary::shouldSmooth(textureID));
    return this;
}

tnGpuSpriteNode* tnGpuSpriteNode::usingBitmap(const zvp::Image& bitmap, const std::string& smoothing) {
    useImage(tn::imageOf(bitmap));
    // Other texts match neither branch, so smoothSave_ also keeps its earlier value, which a later
    // tempSmooth(false) goes back to.
    if (smoothing == "bilinear") smooth(true);
    else if (smoothing == "none") smooth(false);
    return this;
}

void tnGpuSpriteNode::smooth(bool on) {
    if (!image_) return;
    smoothSave_ = on;
    image_->smoothing = on ? "bilinear" : "none";
}

void tnGpuSpriteNode::tempSmooth(bool on) {
    if (!image_) return;
    // smoothSave_ is read but not written, so the lasting choice survives. After smooth(false),
    // tempSmooth(true) gives "bilinear" and tempSmooth(false) gives "none" again; after
    // smooth(true) both give "bilinear".
    image_->smoothing = on || smoothSave_ ? "bilinear" : "none";
}

bool tnGpuSpriteNode::isSmooth() const { return image_ && image_->smoothing == "bilinear"; }

// The corners run top left, top right, bottom left, bottom right, as the unflipped set (0,0),
// (1,0), (0,1), (1,1) shows.
void tnGpuSpriteNode::setCorners(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) {
    if (!image_) return;
    image_->texCoords[0] = {u0, v0};
    image_->texCoords[1] = {u1, v1};
    image_->texCoords[2] = {u2, v2};
    image_->texCoords[3] = {u3, v3};
}

void tnGpuSpriteNode::tile(double x, double y) {
    if (!image_) return;
    image_->repeat = true;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The first corner keeps its coordinates while the other three are set from the counts. From
    // an unflipped picture, tile(3, 2) gives (0,0), (3,0), (0,2), (3,2): three copies across and
    // two down, which needs `repeat` for coordinates above 1.
    const zvp::Point keep = image_->texCoords[0];
    setCorners(keep.x, keep.y, fx, 0, 0, fy, fx, fy);
}

// The top left corner shows the picture's top right, a quarter turn anticlockwise. The corners are
// absolute, so a second call turns no further and a flip replaces the turn.
void tnGpuSpriteNode::rotate90() { setCorners(1, 0, 1, 1, 0, 0, 0, 1); }

void tnGpuSpriteNode::flipHorizontal(bool on) {
    if (on) setCorners(1, 0, 0, 0, 1, 1, 0, 1);
    else setCorners(0, 0, 1, 0, 0, 1, 1, 1);
}

void tnGpuSpriteNode::flipVertical(bool on) {
    if (on) setCorners(0, 1, 1, 1, 0, 0, 1, 0);
    else setCorners(0, 0, 1, 0, 0, 1, 1, 1);
}

void tnGpuSpriteNode::forgetImage() {
    if (!image_) return;
    image_->removeFromParent(true);
    image_.reset();
}

void tnGpuSpriteNode::onRelease() { forgetImage(); }

void tnGpuSpriteNode::onRecycle() {
    // The saved smoothing is cleared along with the picture, so the node's next user does not
    // inherit it through tempSmooth.
    forgetImage();
    smoothSave_ = false;
}
