/*
 * Shows the process's memory in use, total less free, as a text field placed afresh on each update
 * of its state. onCreate claims the overlay slot, makes the field and starts the state; release
 * first takes the field off the display, then drops it and leaves the slot.
 */
#include "zelvane/debug/zvMemory.h"

#include <charconv>
#include <cmath>

#include "platform/IRuntime.h"
#include "platform/display/Stage.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "zelvane/debug/zvConsoleFont.h"
#include "zelvane/tools/zvSceneT.h"
#include "zelvane/debug/zvOverlaySlot.h"
#include "zelvane/zv.h"

ZV_REGISTER(zvMemory, "zelvane.debug", 0)

void zvMemory::bind(zv::Binder<zvMemory>& b) {
    b.ZV_METHOD(zvMemory, onCreate)
        .ZV_METHOD(zvMemory, onPreRelease)
        .ZV_METHOD(zvMemory, onRelease)
        .method<&zvMemory::onMEMUpdate>("$MEMUpdate_onUpdate");
}


zvMemory* zvMemory::instance() { return zvOverlaySlot<zvMemory>::get(); }

std::string zvMemory::memoryText(uint64_t bytes) {
    // Hundredths of a MiB counted in whole numbers, so that flooring never meets rounding error.
    const uint64_t hundredths = bytes * 100 / (1024 * 1024);
    // 1,572,864 bytes make 150 hundredths, so 1.5 here; to_chars writes no trailing zeros, which
    // gives "1.5MB".
    const double mb = static_cast<double>(hundredths) / 100.0;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, mb);
    return std::string(buf, r.ptr) + "MB";
}

void zvMemory::onCreate() {
    zvOverlaySlot<zvMemory>::take(this);
    field_ = zvOverlayCounter(*scene, "MEM", 100000.1);
    activateState("MEMUpdate");
}

void zvMemory::onMEMUpdate() {
    if (!field_) return;
    field_->y = static_cast<float>(scene->stageHeight()) / 2 - 20;
    const zvp::MemoryFigures m = zvp::processMemory();
    // The figures are unsigned: with more free than total the difference would wrap to a huge
    // number, so it counts as 0.
    std::string text = memoryText(m.totalBytes > m.freeBytes ? m.totalBytes - m.freeBytes : 0);
    if (text != field_->text) {
        field_->text = std::move(text);
        zvFitFieldToText(*field_);
    }
    // Comes after the text step, so that the field is centred by its present width.
    field_->x = -field_->width / 2;
}

void zvMemory::onPreRelease() {
    if (field_) field_->removeFromParent();
}

void zvMemory::onRelease() {
    field_.reset();
    zvOverlaySlot<zvMemory>::leave(this);
}
