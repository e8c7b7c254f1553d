#pragma once
// A classic container with a vector drawing surface: rectangles, circles, polygons, lines and
// paths that add up until cleared, and a drop shadow. Input rectangles and native text fields
// build on it.
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "tarnelle/tnSceneNode.h"

class tnShapeNode : public tnSceneNode {
    ZV_CLASS(tnShapeNode, tnSceneNode)
public:
    void onCreate();

    tnShapeNode* asRect(double w, double h = -1, uint32_t color = 0xFFFFFF, double alpha = 1, double thickness = 0,
                        uint32_t color2 = 0xFFFFFF, double alpha2 = 1);
    tnShapeNode* asRoundedRect(double w, double h = -1, double round = 0, uint32_t color = 0xFFFFFF, double alpha = 1,
                               double thickness = 0, uint32_t color2 = 0xFFFFFF, double alpha2 = 1);
    tnShapeNode* asOffsetRect(double rx, double ry, double w, double h = 0, uint32_t color = 0xFFFFFF, double alpha = 1,
                              double thickness = 0, uint32_t color2 = 0xFFFFFF);
    tnShapeNode* asCircle(double radius, uint32_t color = 0xFFFFFF, double alpha = 1, double thickness = 0,
                          uint32_t color2 = 0xFFFFFF);
    tnShapeNode* asShape(const std::vector<zvp::Point>& points, uint32_t color = 0xFFFFFF, double alpha = 1,
                         double thickness = 0, uint32_t color2 = 0xFFFFFF);
    tnShapeNode* asLine(double length, double thickness = 0, uint32_t color = 0xFFFFFF, double alpha = 1);
    tnShapeNode* asPath(const std::vector<zvp::Point>& points, double thickness = 0, uint32_t color = 0xFFFFFF,
                        double alpha = 1);
    tnShapeNode* clear();
    tnShapeNode* drop(double dist = 2);
    /// The drawing surface (null before creation).
    zvp::Shape* graphics() const { return graphics_.get(); }
    /// The content as the container it is.
    zvp::Sprite* sprite() const;

    tnSceneNode* fromTemplateAs(const std::string& id, const std::string& state = "") override;

    /// A list of points from a list of [x, y] pairs or of records with x and y.
    static std::vector<zvp::Point> points(const zv::Value& list);

protected:
    void _release() override;

private:
    void outline(double thickness, uint32_t color, double alpha);
    std::shared_ptr<zvp::Shape> graphics_;
};
