/*
 * Owns a display tree and the renderer it is drawn with, and maps stage units to viewport pixels.
 * start comes first: until then nextFrame does nothing and fingerprint only counts. Both send the
 * tree through walk, so a fingerprint covers the same tree, transform and drawOver callback as a
 * drawn frame.
 */
#include "platform/gpu2d/Framework.h"

#include "platform/gpu2d/Fonts.h"
#include "platform/gpu2d/RendererRegistry.h"

namespace zvp::g2d {

Framework::Framework(RootFactory rootFactory, Viewport viewport, IRuntime* runtime, bool sharedContext)
    : factory_(std::move(rootFactory)),
      viewport_(viewport),
      runtime_(runtime),
      shared_(sharedContext),
      stageWidth_(static_cast<float>(viewport.width)),
      stageHeight_(static_cast<float>(viewport.height)) {}

Framework::~Framework() {
    // The tree goes while its renderer still exists, then the glyph textures; the registry entry
    // is erased before the renderer, so no RendererRef yields a dead pointer.
    if (root_) root_->dispose();
    root_.reset();
    if (renderer_) {
        Fonts::shared().releaseTextures(*renderer_);
        rendererGone(renderer_.get());
        renderer_.reset();
    }
}

void Framework::start() {
    if (started_) return;
    started_ = true;
    if (runtime_ && runtime_->hasGl()) {
        auto r = std::make_unique<Renderer2D>();
        if (r->init()) {
            rendererBorn(r.get());
            renderer_ = std::move(r);
        }
    }
    root_ = factory_ ? factory_() : std::make_shared<Container>();
    if (root_ && onRootCreated) onRootCreated(*root_);
}

void Framework::walk(Renderer2D& r) {
    Painter p{&r, &Fonts::shared(), viewport_.width, viewport_.height};
    Matrix m;
    // A viewport 1600 wide over a stage 800 wide gives m.a = 2. An empty stage skips the division
    // and leaves the default scale.
    if (stageWidth_ > 0 && stageHeight_ > 0) {
        m.a = viewport_.width / stageWidth_;
        m.d = viewport_.height / stageHeight_;
    }
    m.tx = static_cast<float>(viewport_.x);
    m.ty = static_cast<float>(viewport_.y);
    root_->render(p, m, 1.0f, BlendMode::Normal);
}

void Framework::nextFrame() {
    if (!started_ || !root_) return;
    ++frames_;
    // A renderer is only made when start found a runtime, so runtime_ needs no null check below.
    if (!renderer_) return;
    Renderer2D& r = *renderer_;
    r.beginFrame(viewport_.width, viewport_.height, runtime_->screenFramebuffer());
    if (!shared_) r.clear({0, 0, 0, 255});
    walk(r);
    stats_ = r.endFrame();
    // A pass of its own, after stats_ is taken, so the figures cover the tree alone.
    if (drawOver) {
        r.beginFrame(viewport_.width, viewport_.height, runtime_->screenFramebuffer());
        drawOver(r);
        r.endFrame();
    }
    if (!shared_) runtime_->present();
}

uint64_t Framework::fingerprint(uint64_t extra) {
    if (!started_ || !root_ || !renderer_) return ++blindPrints_;
    Renderer2D& r = *renderer_;
    r.beginFingerprint(viewport_.width, viewport_.height);
    r.fold(extra);
    const int32_t v[4] = {viewport_.x, viewport_.y, viewport_.width, viewport_.height};
    r.fold(v, sizeof v);
    const float stage[2] = {stageWidth_, stageHeight_};
    r.fold(stage, sizeof stage);
    if (!shared_) r.clear({0, 0, 0, 255});
    walk(r);
    r.fold(0xD7A30ull);  // the classic list starts on a frame of its own
    if (drawOver) drawOver(r);
    return r.endFingerprint();
}

}  // namespace zvp::g2d
