#pragma once
#include "zelvane/tools/helpers/zvInputForwarder.h"
#include "zelvane/zvElement.h"

class zvMouseT;

class zvClickable : public zvElement {
    ZV_CLASS(zvClickable, zvElement)
public:
    void setup(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& forwarderName);
    zvClickable* click();
    zvClickable* hover(bool hand = false);
    zvClickable* scroll();
    zvClickable* raw();
    zvClickable* move();
    zvClickable* tip(const std::string& text, const std::string& direction = "up", double offset = 0.5);
    void setTipText(const std::string& text) { tipText_ = text; }
    const std::string& tipText() const { return tipText_; }
    const std::string& tipDirection() const { return tipDirection_; }
    double tipOffset() const { return tipOffset_; }
    std::shared_ptr<zvp::DisplayObject> target() const { return in_.target(); }
    bool buttonDown() const { return buttonDown_; }
    void onRelease();
    /// The tooltip while one is shown, or null.
    zvElement* shownTip() const;
    /// The class of the tooltips shown on hover (installed by the scene layer); none without it. A
    /// tooltip publishes "setup" (text, settings) and "moveTip".
    static void setTipClass(const zv::ClassInfo* cls);

private:
    void showTip();
    void hideTip();
    void forward(zv::Symbol callback, zvp::PointerEvent& e, bool updatesButton = true);
    zvMouseT* tool() const;
    zvInputListeners in_;
    bool handOn_ = false;
    bool buttonDown_ = false;
    bool tipSet_ = false;
    std::string tipText_;
    std::string tipDirection_ = "up";
    double tipOffset_ = 0;
};
