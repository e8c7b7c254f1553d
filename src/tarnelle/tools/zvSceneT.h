#pragma once
// The scene tool of every element: the only factory of scene nodes, the owner of the nodes it made
// (released with it), the registry of their node ids (scene.<id>), and the holder of the element's
// current screen template, its default parents and its node offsets.
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>

#include "zelvane/core/TextHash.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/zvTool.h"

namespace zvp {
class Container;
class Stage;
namespace g2d {
class Container;
}
}  // namespace zvp
class tnTemplate;
class tnSceneNode;
class tnLayerNode;
class tnTransformNode;
class tnGpuRoot;
class tnGpuLayerNode;
class tnGpuTransformNode;
class tnGpuQuadNode;
class tnGpuSpriteNode;
class tnGpuTextNode;
class tnGpuAnimatedSpriteNode;
class tnShapeNode;
class tnInputNode;
class tnNativeTextNode;
class tnSpriteNode;
class tnClipNode;
class tnAnimatedSpriteNode;
class tnTextNode;
class tnTextNode2;
class tnWireframeNode;
class tnGpuMotionPathSpriteNode;
class tnGpuClipNode;
class tnGpuParticleNode;

class zvSceneT : public zvTool {
    ZV_CLASS(zvSceneT, zvTool)
public:
    /// A default parent: a node, or a display container of either kind, or none.
    struct Parent {
        zv::Value node;
        std::shared_ptr<zvp::Container> classic;
        std::shared_ptr<zvp::g2d::Container> gpu;
        bool empty() const { return !node.asObject() && !classic && !gpu; }
        void clear() { *this = Parent{}; }
        static Parent of(tnSceneNode* n);
        static Parent of(std::shared_ptr<zvp::Container> c);
        static Parent of(std::shared_ptr<zvp::g2d::Container> c);
    };

    std::shared_ptr<tnTemplate> defaultTemplate;
    Parent defaultTransform;
    Parent defaultInputTransform;

    double nodeOffsetX() const { return offsetX_; }
    double nodeOffsetY() const { return offsetY_; }
    /// A change calls onUpdateOffset on every object the tool made, in creation order.
    void setNodeOffsetX(double v);
    void setNodeOffsetY(double v);

    /// scene.<id>: the node registered under the id, or null.
    tnSceneNode* node(std::string_view id) const;
    template <class T>
    T* get(std::string_view id) const {
        return zv::objectAs<T>(node(id));
    }

    /// Creates a node of kind T under this tool and gives it its id.
    template <class T>
    T* createNode(const std::string& nid = "") {
        auto* n = static_cast<T*>(zvFactory::create(&T::staticClass(), this));
        return n ? static_cast<T*>(setupNode(n, nid)) : nullptr;
    }

    tnLayerNode* layer(const std::string& nid) const;
    tnLayerNode* createLayerNode(const std::string& nid, double weight = 0);
    tnTransformNode* createTransformNode(const std::string& nid);
    tnGpuRoot* gpuStage() const;
    tnGpuLayerNode* gpuLayer(const std::string& nid) const;
    tnGpuLayerNode* createGpuLayerNode(const std::string& nid, double weight = 0);
    tnGpuTransformNode* createGpuTransformNode(const std::string& nid);
    tnGpuQuadNode* createGpuQuadNode(const std::string& nid = "");
    tnGpuSpriteNode* createGpuSpriteNode(const std::string& nid = "");
    tnGpuTextNode* createGpuTextNode(const std::string& nid = "");
    tnGpuAnimatedSpriteNode* createGpuAnimatedSpriteNode(const std::string& nid = "");
    // Classic kinds: vector drawing, input rectangles, native text fields, sprites.
    tnShapeNode* createShapeNode(const std::string& nid = "");
    tnInputNode* createInputNode(const std::string& nid = "");
    tnNativeTextNode* createNativeTextNode(const std::string& nid = "");
    tnSpriteNode* createSpriteNode(const std::string& nid = "");

    zvp::Stage& stage() const;
    int32_t stageWidth() const;
    int32_t stageHeight() const;
    std::string orientation() const;
    int32_t dpi() const;

    // Further node kinds that the game itself does not use.
    tnClipNode* createClipNode(const std::string& nid = "");
    tnAnimatedSpriteNode* createAnimatedSpriteNode(const std::string& nid = "");
    tnTextNode* createTextNode(const std::string& nid = "");
    tnTextNode2* createTextNode2(const std::string& nid = "");
    tnWireframeNode* createWireframeNode(const std::string& nid = "");
    tnGpuClipNode* createGpuClipNode(const std::string& nid = "");
    tnGpuParticleNode* createGpuParticleNode(const std::string& nid = "");
    tnGpuMotionPathSpriteNode* createGpuMotionPathSpriteNode(const std::string& nid = "");

    /// Every node of the element moves to its element of that state (or back to the plain one).
    void gotoTemplate(const std::string& frame = "", bool transform = false);

    void onRelease();
    void onRecycle();

    /// Node registry, kept by the nodes themselves: false when the id is taken.
    bool enterNode(const std::string& id, tnSceneNode* n);
    void leaveNode(const std::string& id, const tnSceneNode* n);

private:
    tnSceneNode* setupNode(tnSceneNode* n, const std::string& nid);
    void offsetsChanged();
    double offsetX_ = 0, offsetY_ = 0;
    /// Ids are looked up as they are written (a literal makes no string of its own).
    std::unordered_map<std::string, tnSceneNode*, zv::TextHash, std::equal_to<>> nodes_;  // looked up on every use of a node
};
