#pragma once
// A native text-input field of the device laid over a transparent rectangle: the field is on the
// stage only while the node is attached, and its viewport and font size follow the node's
// rectangle on the stage (the layer's fit included).
#include <memory>
#include <string>

#include "platform/display/NativeTextField.h"
#include "tarnelle/nodes/tnShapeNode.h"

class tnNativeTextNode final : public tnShapeNode {
    ZV_CLASS(tnNativeTextNode, tnShapeNode)
public:
    /// Vertical correction of every field's viewport, in design units.
    static double brokenOffset;
    /// Every live field follows the present fit again (after a stage resize).
    static void refreshAll();

    void onCreate();
    void onRelease();

    tnNativeTextNode* usingText(const std::string& t, const zv::Value& options = zv::Value());
    std::string text() const;
    tnNativeTextNode* setText(const std::string& t);
    /// In design units; read from the field first while unknown.
    double size();
    tnNativeTextNode* setSize(double s);
    void setColor(uint32_t c) override;
    tnNativeTextNode* enableInput();
    tnNativeTextNode* disableInput();
    tnNativeTextNode* restrict(const std::string& s);
    tnNativeTextNode* restrictRange(const std::string& start, const std::string& end);
    tnNativeTextNode* onlyNumbers();
    tnNativeTextNode* onlyLetters();
    tnNativeTextNode* autoCorrect();
    tnNativeTextNode* maxChars(int32_t max);
    /// From now on the element hears onChange, onFocusIn, onFocusOut or onKeyboardDeactivate
    /// (node, event).
    void change();
    void focusIn();
    void focusOut();
    void deactivate();
    zvp::NativeTextField* field() const { return field_.get(); }
    double sizeScale() const { return sizeScale_; }

    tnSceneNode* setX(double v) override;
    tnSceneNode* setY(double v) override;
    void refresh() override;
    tnSceneNode* attach() override;
    tnSceneNode* attachToParent(const zvSceneT::Parent& parent) override;
    tnSceneNode* attach(const zv::Value& parent) override;
    using tnSceneNode::attach;
    tnSceneNode* detach() override;
    tnSceneNode* toTop() override;
    void refreshNativeTextRect();
    tnSceneNode* fromTemplateAs(const std::string& id, const std::string& state = "") override;

private:
    bool setOption(const std::string& name, const zv::Value& v);
    void placeView();
    void forward(zvp::NativeTextEventType type, const char* callback, bool& once);
    std::shared_ptr<zvp::NativeTextField> field_;
    double sizeScale_ = 1;
    double fontSize_ = 0;
    bool changeOn_ = false, focusInOn_ = false, focusOutOn_ = false, deactivateOn_ = false;
    bool refreshing_ = false;
};
