/*
 * Shows a display object handed in, or a picture fetched from a URL. For a URL, an empty container
 * becomes the content at once, and the loader later calls back with bytes that are decoded into a
 * bitmap inside it. loader_ holds the one request under way, and every change of content here
 * stops it first.
 */
#include "tarnelle/nodes/tnSpriteNode.h"

ZV_REGISTER(tnSpriteNode, "tarnelle.nodes", 0)

void tnSpriteNode::bind(zv::Binder<tnSpriteNode>& b) {
    b.ZV_METHOD(tnSpriteNode, onRelease).method<&tnSpriteNode::usingImageURL>("usingImageURL");
}

tnSpriteNode* tnSpriteNode::usingClip(const std::shared_ptr<zvp::DisplayObject>& clip) {
    if (!clip) return this;
    stopLoading();
    // The node's position is the clip's own: set the fields directly so the clip stays put.
    x_ = clip->x - offsetX();
    // The offset is taken off because placement adds it back: a clip at 50 with an offset of 10
    // stores 40.
    y_ = clip->y - offsetY();
    setContent(clip);
    return this;
}

tnSpriteNode* tnSpriteNode::usingBitmap(const std::shared_ptr<zvp::DisplayObject>& bmp) {
    if (!bmp) return this;
    stopLoading();
    setContent(bmp);
    refresh();
    return this;
}

tnSpriteNode* tnSpriteNode::usingImageURL(const std::string& url) {
    stopLoading();
    auto content = std::make_shared<ImageLoader>();
    content->url = url;
    setContent(content);
    refresh();
    auto* l = create<zvURLLoader>();
    if (!l) return this;
    // Stored before start, so a callback made during start already finds the loader to release.
    loader_ = zv::Value(static_cast<const zvObject*>(l));
    l->start(url, this);
    return this;
}

void tnSpriteNode::stopLoading() {
    if (auto* l = loader_.as<zvURLLoader>()) l->release();
    loader_ = zv::Value();
}

void tnSpriteNode::loaderDone(zvURLLoader*, const std::string& bytes) {
    stopLoading();
    auto* box = dynamic_cast<ImageLoader*>(content().get());
    // The content may have been replaced since the request began; then there is no container to
    // fill.
    if (!box) return;
    std::string error;
    auto image = std::make_shared<zvp::Image>(zvp::loadImageFromMemory(bytes.data(), bytes.size(), &error));
    // An empty image means decoding failed. The node keeps its empty container.
    if (image->empty()) {
        log("ioError on zvSpriteNode: " + (error.empty() ? std::string("not a picture") : error));
        return;
    }
    auto bmp = std::make_shared<Bitmap>();
    bmp->image = std::move(image);
    box->addChild(bmp);
    refresh();  // the size is known now, so centring is right
}

void tnSpriteNode::loaderFailed(zvURLLoader*, const std::string& message) {
    stopLoading();
    log("ioError on zvSpriteNode: " + message);
}

void tnSpriteNode::onRelease() {
    stopLoading();
    if (auto* box = dynamic_cast<ImageLoader*>(content().get())) box->unload();
}
