#pragma once
// A classic text field as a node: format defaults, embedded-font detection, anti-aliasing and
// line metrics; made by usingText or from the screen template.
#include <memory>
#include <string>

#include "tarnelle/tnSceneNode.h"
#include "zelvane/core/Value.h"

namespace zvp {
class TextField;
}

class tnTextNode : public tnSceneNode {
    ZV_CLASS(tnTextNode, tnSceneNode)
public:
    struct LineMetrics {
        double width = 0, height = 0, ascent = 0, descent = 0, leading = 0;
    };

    std::shared_ptr<zvp::TextField> field() const;
    tnTextNode* usingText(const std::string& text, const zv::Record& format = nullptr,
                          const zv::Record& options = nullptr);
    tnTextNode* fromTemplateAs(const std::string& id, const std::string& state = "") override;

    std::string text() const;
    void setText(const std::string& t);
    /// The runtime's HTML subset: tags are dropped, line breaks kept, entities decoded.
    void setHtmlText(const std::string& html);
    double size() const;
    void setSize(double s);
    void setFont(const std::string& font);
    void setAlign(const std::string& align);
    void setColor(uint32_t rgb) override;
    bool embedFonts() const { return embedFonts_; }
    void antiAliasForAnimation();
    void antiAliasForReadability(double sharpness = 0, double thickness = 0);
    const std::string& antiAliasType() const { return antiAlias_; }
    double sharpness() const { return sharpness_; }
    double thickness() const { return thickness_; }
    bool autoSize() const { return autoSize_; }

    double textWidth() const;
    double textHeight() const;
    double gutter() const { return 2 * size() / 12; }
    LineMetrics metrics() const;
    double lineWidth() const { return metrics().width; }
    double lineHeight() const { return metrics().height - metrics().leading; }
    double ascent() const { return metrics().ascent; }
    double descent() const { return metrics().descent; }
    double leading() const { return metrics().leading; }

    /// Centred, the node is centred on its text's width, not on its field's.
    tnSceneNode* setX(double v) override;

    /// Whether a font embedded in the app (registered with the runtime) has that name.
    static bool isEmbeddedFont(const std::string& name);

private:
    void fit();
    bool setOption(const std::string& name, const zv::Value& v);
    bool setFormat(const std::string& name, const zv::Value& v);
    bool embedFonts_ = false;
    bool autoSize_ = false;
    std::string antiAlias_ = "advanced";
    double sharpness_ = 0, thickness_ = 0;
};
