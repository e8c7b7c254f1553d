/*
 * Declares a forwarder that turns touch events on a display object into calls on its tool's
 * element.
 */
#pragma once
#include "zelvane/tools/helpers/zvInputForwarder.h"
#include "zelvane/zvObject.h"

class zvTouchT;

class zvTouchable : public zvObject {
    ZV_CLASS(zvTouchable, zvObject)
public:
    zvTouchable();
    void setup(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& forwarderName);
    zvTouchable* tap();
    zvTouchable* touch();
    zvTouchable* move();
    zvTouchable* roll();
    zvTouchable* raw();
    std::shared_ptr<zvp::DisplayObject> target() const { return in_.target(); }
    void onRelease();

private:
    void forward(zv::Symbol callback, zvp::PointerEvent& e);
    zvTouchT* tool() const;
    /* Holds both the target and the listeners, so target() reads it from here and onRelease stops
       it here. */
    zvInputListeners in_;
};
