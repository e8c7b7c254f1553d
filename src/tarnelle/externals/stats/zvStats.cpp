/*
 * Shows frame rate and memory use in a small panel on the STATS layer. onCreate takes the overlay
 * slot, finds or makes the layer, and registers a stage frame listener that drives the panel;
 * onPreRelease undoes this. The panel counts frames over windows of at least a second, but
 * refreshes the memory figure on every frame.
 */
#include "tarnelle/externals/stats/zvStats.h"

#include "platform/IRuntime.h"
#include "platform/display/Stage.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "zelvane/core/zvClock.h"
#include "tarnelle/debug/zvConsoleFont.h"
#include "tarnelle/debug/zvMemory.h"
#include "tarnelle/tools/zvSceneT.h"
#include "tarnelle/debug/zvOverlaySlot.h"
#include "zelvane/zv.h"

ZV_REGISTER(zvStats, "zelvane.externals.stats", zv::ISingleton)

void zvStats::bind(zv::Binder<zvStats>& b) { b.ZV_METHOD(zvStats, onCreate).ZV_METHOD(zvStats, onPreRelease); }

zvStatsPanel::zvStatsPanel() {
    bg_ = std::make_shared<zvp::Shape>();
    text_ = std::make_shared<zvp::TextField>();
    text_->selectable = false;
    text_->multiline = true;
    text_->size = 10;
    text_->color = 0x00FFFF;
    text_->text = "FPS: 0\nMEM: 0MB";
    mouseChildren = false;
    // Background goes in first so that it is drawn behind the text.
    addChild(bg_);
    addChild(text_);
    zvFitFieldToText(*text_);
}

void zvStatsPanel::frame(double nowMs) {
    // A negative start means no window is open yet; the first frame opens one.
    if (windowStart_ < 0) windowStart_ = nowMs;
    ++frames_;
    if (nowMs - windowStart_ >= 1000) {
        // Divides by the real elapsed time, as a window usually overruns: 50 frames in 1010 ms
        // give 49.5, cut to 49.
        fps_ = static_cast<int>(frames_ * 1000.0 / (nowMs - windowStart_));
        frames_ = 0;
        windowStart_ = nowMs;
    }
    const zvp::MemoryFigures m = zvp::processMemory();
    text_->text = "FPS: " + std::to_string(fps_) + "\nMEM: " +
                  zvMemory::memoryText(m.totalBytes > m.freeBytes ? m.totalBytes - m.freeBytes : 0);
    zvFitFieldToText(*text_);
    // Redrawn after the text is fitted, since its size follows the figures; the width never drops
    // below 70.
    bg_->clear();
    bg_->beginFill(0x000033, 0.85f);
    bg_->drawRect(0, 0, std::max(text_->width, 70.0f), text_->height);
    x = 0;
    y = 0;
}

zvStats* zvStats::instance() { return zvOverlaySlot<zvStats>::get(); }

void zvStats::onCreate() {
    zvOverlaySlot<zvStats>::take(this);
    tnLayerNode* layer = scene->layer("STATS");
    // Input is disabled only on a layer created here; an existing one keeps its setting.
    if (!layer && (layer = scene->createLayerNode("STATS", 100000.1))) layer->disableInput();
    panel_ = std::make_shared<zvStatsPanel>();
    if (layer)
        if (auto* c = dynamic_cast<zvp::Container*>(layer->content().get())) c->addChild(panel_);
    // The listener holds the panel weakly so that it doesn't prolong its life, and skips frames
    // while the panel has no parent.
    std::weak_ptr<zvStatsPanel> p = panel_;
    frameListener_ = scene->stage().addFrameListener([p] {
        if (auto s = p.lock(); s && s->parent()) s->frame(zv::clock().nowMs());
    });
}

void zvStats::onPreRelease() {
    if (frameListener_ && scene) scene->stage().removeFrameListener(frameListener_);
    // Zeroed so that a repeated call doesn't remove the listener twice.
    frameListener_ = 0;
    if (panel_) panel_->removeFromParent();
    panel_.reset();
    zvOverlaySlot<zvStats>::leave(this);
}
