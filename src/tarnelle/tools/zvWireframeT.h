#pragma once
// The wireframe tool (handle "wire"): grey prototyping areas, texts, buttons and signals laid over
// the screen in four classic layers of their own, in centred stage coordinates.
#include <cstdint>
#include <string>

#include "platform/display/DisplayObject.h"
#include "zelvane/zvTool.h"

class tnWireframeNode;

class zvWireframeT : public zvTool {
    ZV_CLASS(zvWireframeT, zvTool)
public:
    static constexpr uint32_t WHITE = 0xFFFFFF, SILVER = 0xC0C0C0, GRAY = 0x808080, BLACK = 0x000000,
                              RED = 0xFF0000, MAROON = 0x800000, YELLOW = 0xFFFF00, OLIVE = 0x808000,
                              LIME = 0x00FF00, GREEN = 0x008000, AQUA = 0x00FFFF, TEAL = 0x008080,
                              BLUE = 0x0000FF, NAVY = 0x000080, FUCHSIA = 0xFF00FF, PURPLE = 0x800080;
    static constexpr double kWeight = -0.58;

    void onCreate();
    /// A rectangle from fractions of the stage, in centred coordinates.
    zvp::Rect prect(double px, double py, double pw, double ph) const;
    static zvp::Rect rect(double x, double y, double w, double h);
    zvp::Rect screenRect() const;

    tnWireframeNode* area(const zvp::Rect& r, const std::string& id = "");
    tnWireframeNode* area() { return area(screenRect()); }
    tnWireframeNode* text(const std::string& text, double x, double y, const std::string& id = "");
    tnWireframeNode* button(double x, double y, const std::string& id = "");
    tnWireframeNode* signal(uint32_t color, double x, double y, double r = 10, const std::string& id = "");

private:
    tnWireframeNode* make(const std::string& kind, const std::string& id, const zvp::Rect& r, const std::string& label,
                          const char* layer, std::string* nidOut = nullptr);
};
