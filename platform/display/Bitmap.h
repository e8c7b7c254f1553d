#pragma once
// A decoded picture in the classic display list, drawn at its own size from its top-left.
#include <memory>

#include "platform/Image.h"
#include "platform/display/DisplayObject.h"

namespace zvp {

class Bitmap : public DisplayObject {
public:
    std::shared_ptr<const Image> image;
    bool smoothing = true;
    float contentWidth() const override { return image ? static_cast<float>(image->width) : 0; }
    float contentHeight() const override { return image ? static_cast<float>(image->height) : 0; }
    bool hitsLocal(Point p) const override {
        return p.x >= 0 && p.y >= 0 && p.x < contentWidth() && p.y < contentHeight();
    }
};

}  // namespace zvp
