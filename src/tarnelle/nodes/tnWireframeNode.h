#pragma once
// A grey prototyping wireframe: an area, a text, a button or a signal with a label, drawn with a
// 1-pixel outline in the secondary colour over the fill colour.
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "tarnelle/tnSceneNode.h"

class tnWireframeNode : public tnSceneNode {
    ZV_CLASS(tnWireframeNode, tnSceneNode)
public:
    void onCreate();
    /// A grey of the level (0..1): the level x 255 cut toward zero in each channel.
    static uint32_t greyHex(double level);
    tnWireframeNode* setup(const std::string& kind, const zvp::Rect& rect, const std::string& label);
    /// The label's text only; the shape follows at the next style or colour.
    void setText(const std::string& t);
    void setStyle(double level);
    /// The signal colour.
    void setColor(uint32_t rgb) override;
    void render();

    const std::string& kind() const { return kind_; }
    const zvp::Rect& rect() const { return rect_; }
    uint32_t fillColor() const { return fill_; }
    uint32_t signalColor() const { return signal_; }
    uint32_t secondaryColor() const { return secondary_; }
    const std::shared_ptr<zvp::Shape>& shape() const { return shape_; }
    const std::shared_ptr<zvp::TextField>& label() const { return label_; }

protected:
    void _release() override;

private:
    std::string kind_;
    zvp::Rect rect_;
    uint32_t fill_ = 0, signal_ = 0, secondary_ = 0;
    std::shared_ptr<zvp::Shape> shape_;
    std::shared_ptr<zvp::TextField> label_;
};
