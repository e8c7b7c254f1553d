/*
 * Shows how many frames per second the stage draws. A frame listener measures the gap between
 * drawn frames, and the state update, bound by name, turns the latest gap into text. onCreate
 * starts both; onPreRelease removes the listener, which holds a bare this, before onRelease gives
 * up the field and the overlay slot.
 */
#include "zelvane/debug/zvFPS.h"

#include <cmath>

#include "platform/display/Stage.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/debug/zvConsoleFont.h"
#include "zelvane/tools/zvSceneT.h"
#include "zelvane/debug/zvOverlaySlot.h"
#include "zelvane/zv.h"

ZV_REGISTER(zvFPS, "zelvane.debug", 0)

void zvFPS::bind(zv::Binder<zvFPS>& b) {
    b.ZV_METHOD(zvFPS, onCreate).ZV_METHOD(zvFPS, onPreRelease).ZV_METHOD(zvFPS, onRelease).method<&zvFPS::onFPSUpdate>("$FPSUpdate_onUpdate");
}


zvFPS* zvFPS::instance() { return zvOverlaySlot<zvFPS>::get(); }

std::string zvFPS::fpsText(double ms) {
    // The negated test also catches NaN. An interval of 16.7 gives 59.88, floored to "59".
    if (!(ms > 0)) return "0";
    return std::to_string(static_cast<long long>(std::floor(1000.0 / ms)));
}

void zvFPS::onCreate() {
    zvOverlaySlot<zvFPS>::take(this);
    field_ = zvOverlayCounter(*scene, "FPS", 100000.2);
    // Measured on drawn frames, not on the frame clock.
    frameListener_ = scene->stage().addFrameListener([this] {
        const double now = zv::clock().nowMs();
        // lastFrame_ starts at -1, so the first frame only sets the starting point and interval_
        // stays 0.
        if (lastFrame_ >= 0) interval_ = now - lastFrame_;
        lastFrame_ = now;
    });
    activateState("FPSUpdate");
}

void zvFPS::onFPSUpdate() {
    if (!field_) return;
    field_->x = static_cast<float>(scene->stageWidth()) / 2 - 40;
    field_->y = static_cast<float>(scene->stageHeight()) / 2 - 20;
    std::string text = fpsText(interval_);
    if (text != field_->text) {
        field_->text = std::move(text);
        zvFitFieldToText(*field_);
    }
}

void zvFPS::onPreRelease() {
    if (field_) field_->removeFromParent();
    if (frameListener_ && scene) scene->stage().removeFrameListener(frameListener_);
    frameListener_ = 0;
}

void zvFPS::onRelease() {
    field_.reset();
    zvOverlaySlot<zvFPS>::leave(this);
}
