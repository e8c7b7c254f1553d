#pragma once
// A kinetic vertical scroller: drags a numeric property of its creator with the pointer, with a
// rubber band beyond the ends, keeps the content's children from taking clicks once a drag went
// further than a set distance, and throws the property on release with the measured velocity.
#include <memory>
#include <string>

#include "platform/tween/Tweener.h"
#include "zelvane/zvElement.h"

class tnSceneNode;

class zvScroller : public zvElement {
    ZV_CLASS(zvScroller, zvElement)
public:
    std::string _prop;
    double _movePad = 0;
    double yOverlap = 0;
    double yOffset = 0;
    double _startY = 0;
    double y1 = 0, y2 = 0;
    uint32_t t1 = 0, t2 = 0;
    bool _scrolling = false;
    bool _forceMouse = false;
    bool _disableSpring = false;
    double scrollFactor = 2;

    void onCreate();
    void onPreRelease();

    zvScroller* forceMouse();
    zvScroller* disableSpring();
    void setup(const std::string& prop, tnSceneNode* mask, tnSceneNode* transform, double movePad = 0);
    void updateFrame(double contentHeight, double frameHeight);
    bool scrolling() const { return _scrolling; }
    void stop();

    // Input callbacks of its own mouse and touch tools: (forwarder, event).
    void onMouseDown(zvObject* from, const zv::Value& e);
    void onMouseMove(zvObject* from, const zv::Value& e);
    void onMouseUp(zvObject* from, const zv::Value& e);
    void onMouseOut(zvObject*, const zv::Value&) {}
    void onMouseWheel(zvObject* from, const zv::Value& e);
    void onTouchBegin(zvObject* from, const zv::Value& e);
    void onTouchMove(zvObject* from, const zv::Value& e);
    void onTouchEnd(zvObject* from, const zv::Value& e);

    /// The drag steps at a stage y.
    void begin(double y);
    void moveTo(double y);
    void end();
    void wheel(int32_t delta);

    double property() const;
    void setProperty(double v);

private:
    void creatorHook(zv::Symbol hook);
    void childrenTakeInput(bool on);
    void killTweens();
    std::shared_ptr<zvp::TweenTarget> target();
    std::shared_ptr<zvp::TweenTarget> target_;
};
