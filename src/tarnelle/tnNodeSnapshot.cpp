#include "tarnelle/tnNodeSnapshot.h"

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/display/DisplayObject.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/tnGpuSceneNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/tnSceneNode.h"
#include "zelvane/core/TextHash.h"

namespace {

struct GpuLook {
    std::shared_ptr<zvp::g2d::Node> node;
    zvp::g2d::Image* image = nullptr;      // the node as a picture, or none
    zvp::g2d::TextField* field = nullptr;  // the node as a text, or none
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, pivotX = 0, pivotY = 0, alpha = 1;
    bool visible = true, touchable = true;
    zvp::g2d::Blend blend = zvp::g2d::Blend::Auto;
    std::optional<zvp::g2d::BlurFilter> filter;
    // Pictures
    std::shared_ptr<zvp::g2d::Texture> texture;
    uint32_t imageColor = 0;
    std::string smoothing;
    bool repeat = false;
    std::remove_extent_t<decltype(zvp::g2d::Image::texCoords)> texCoords[4];
    decltype(zvp::g2d::Image::region) region;
    float imageWidth = 0, imageHeight = 0;
    // Texts
    float fieldWidth = 0, fieldHeight = 0;
    std::string text, fontName, hAlign, vAlign;
    float fontSize = 0;
    uint32_t textColor = 0;
    bool bold = false;
};

struct ClassicLook {
    std::shared_ptr<zvp::DisplayObject> object;
    float x, y, scaleX, scaleY, rotation, alpha;
    bool visible, mouseEnabled;
};

struct NodeLook {
    zv::Value handle;  // a checked handle: a node released since is left alone
    tnSceneNode* node;
    const void* display;      // what it shows itself with, in either tree
    tnNativeTextNode* native;  // the node as a native text field, or none
    double x, y, scaleX, scaleY;
    std::string fieldText;
    bool alive() const { return handle.asObject() == node; }
};

GpuLook lookOf(const std::shared_ptr<zvp::g2d::Node>& n) {
    GpuLook l;
    l.node = n;
    l.x = n->x;
    l.y = n->y;
    l.scaleX = n->scaleX;
    l.scaleY = n->scaleY;
    l.rotation = n->rotation;
    l.pivotX = n->pivotX;
    l.pivotY = n->pivotY;
    l.alpha = n->alpha;
    l.visible = n->visible;
    l.touchable = n->touchable;
    l.blend = n->blend;
    l.filter = n->filter;
    l.image = dynamic_cast<zvp::g2d::Image*>(n.get());
    l.field = l.image ? nullptr : zvp::g2d::asTextField(n.get());
    if (const zvp::g2d::Image* i = l.image) {
        l.texture = i->texture;
        l.imageColor = i->color;
        l.smoothing = i->smoothing;
        l.repeat = i->repeat;
        for (int k = 0; k < 4; ++k) l.texCoords[k] = i->texCoords[k];
        l.region = i->region;
        l.imageWidth = i->imageWidth;
        l.imageHeight = i->imageHeight;
    } else if (const zvp::g2d::TextField* t = l.field) {
        l.fieldWidth = t->fieldWidth;
        l.fieldHeight = t->fieldHeight;
        l.text = t->text;
        l.fontName = t->fontName;
        l.hAlign = t->hAlign;
        l.vAlign = t->vAlign;
        l.fontSize = t->fontSize;
        l.textColor = t->color;
        l.bold = t->bold;
    }
    return l;
}

void put(const GpuLook& l) {
    zvp::g2d::Node& n = *l.node;
    n.x = l.x;
    n.y = l.y;
    n.scaleX = l.scaleX;
    n.scaleY = l.scaleY;
    n.rotation = l.rotation;
    n.pivotX = l.pivotX;
    n.pivotY = l.pivotY;
    n.alpha = l.alpha;
    n.visible = l.visible;
    n.touchable = l.touchable;
    n.blend = l.blend;
    if (n.filter.has_value() || l.filter.has_value()) n.filter = l.filter;
    if (zvp::g2d::Image* i = l.image) {
        if (i->texture != l.texture) i->texture = l.texture;
        i->color = l.imageColor;
        if (!zv::sameText(i->smoothing, l.smoothing)) i->smoothing = l.smoothing;
        i->repeat = l.repeat;
        for (int k = 0; k < 4; ++k) i->texCoords[k] = l.texCoords[k];
        i->region = l.region;
        i->imageWidth = l.imageWidth;
        i->imageHeight = l.imageHeight;
    } else if (zvp::g2d::TextField* t = l.field) {
        // Equal texts are left alone: the field keeps its laid-out lines.
        t->fieldWidth = l.fieldWidth;
        t->fieldHeight = l.fieldHeight;
        if (!zv::sameText(t->text, l.text)) t->text = l.text;
        if (!zv::sameText(t->fontName, l.fontName)) t->fontName = l.fontName;
        if (!zv::sameText(t->hAlign, l.hAlign)) t->hAlign = l.hAlign;
        if (!zv::sameText(t->vAlign, l.vAlign)) t->vAlign = l.vAlign;
        t->fontSize = l.fontSize;
        t->color = l.textColor;
        t->bold = l.bold;
    }
}

void collect(const std::shared_ptr<zvp::g2d::Node>& n, std::vector<GpuLook>& out) {
    if (!n) return;
    out.push_back(lookOf(n));
    if (const auto* c = dynamic_cast<const zvp::g2d::Container*>(n.get()))
        for (const auto& child : c->children()) collect(child, out);
}

/// The display object a node shows itself with, in either tree.
const void* displayOf(const tnSceneNode* n) {
    if (const auto* g = dynamic_cast<const tnGpuSceneNode*>(n)) return g->gpuContent().get();
    return n->content().get();
}

/// The display objects under a container of either tree, in their order.
struct Children {
    zvp::g2d::Container* gpu = nullptr;
    zvp::Container* classic = nullptr;
    static Children of(const tnSceneNode* n) {
        Children c;
        if (const auto* g = dynamic_cast<const tnGpuSceneNode*>(n))
            c.gpu = zvp::g2d::asContainer(g->gpuContent().get());
        else
            c.classic = dynamic_cast<zvp::Container*>(n->content().get());
        return c;
    }
    size_t size() const { return gpu ? gpu->children().size() : classic ? classic->children().size() : 0; }
    const void* at(size_t i) const { return gpu ? static_cast<const void*>(gpu->children()[i].get()) : classic->children()[i].get(); }
    bool same(const std::vector<const void*>& v) const {
        if (size() != v.size()) return false;
        for (size_t i = 0; i < v.size(); ++i)
            if (at(i) != v[i]) return false;
        return true;
    }
    bool holds(const void* d) const {
        for (size_t i = 0, n = size(); i < n; ++i)
            if (at(i) == d) return true;
        return false;
    }
};

}  // namespace

struct tnNodeSnapshot::Looks {
    std::vector<NodeLook> nodes;
    std::vector<GpuLook> gpu;
    std::vector<ClassicLook> classic;
    struct Held {
        size_t container;                // index in nodes
        Children now;                    // its display children as they stand
        std::vector<const void*> shown;  // as recorded
        std::vector<size_t> nodes;       // the nodes they are, in that order (indexes in nodes)
        std::vector<std::shared_ptr<zvp::g2d::Node>> gpuShown;  // a GPU container's children as recorded
    };
    std::vector<Held> held;
    std::vector<size_t> natives;  // the nodes that are native text fields (indexes in nodes)
    std::vector<char> alive;  // scratch of restore(), kept to spare an allocation each time
};

tnNodeSnapshot::tnNodeSnapshot() = default;
tnNodeSnapshot::~tnNodeSnapshot() = default;

bool tnNodeSnapshot::empty() const { return !looks_; }
void tnNodeSnapshot::clear() { looks_.reset(); }

void tnNodeSnapshot::take(const std::vector<tnSceneNode*>& nodes, const std::vector<tnSceneNode*>& containers) {
    auto l = std::make_unique<Looks>();
    const auto isContainer = [&](const tnSceneNode* n) {
        return std::find(containers.begin(), containers.end(), n) != containers.end();
    };
    for (tnSceneNode* n : nodes) {
        if (!n) continue;
        NodeLook nl{zv::Value(static_cast<const zvObject*>(n)), n, displayOf(n), dynamic_cast<tnNativeTextNode*>(n),
                    n->x(), n->y(), n->scaleX(), n->scaleY(), {}};
        if (nl.native) {
            nl.fieldText = nl.native->text();
            l->natives.push_back(l->nodes.size());
        }
        l->nodes.push_back(std::move(nl));
        if (const auto* g = dynamic_cast<const tnGpuSceneNode*>(n)) {
            // A container's own look only: its children are nodes of their own.
            if (isContainer(n)) {
                if (g->gpuContent()) l->gpu.push_back(lookOf(g->gpuContent()));
            } else {
                collect(g->gpuContent(), l->gpu);
            }
        } else if (const std::shared_ptr<zvp::DisplayObject>& o = n->content()) {
            l->classic.push_back(ClassicLook{o, o->x, o->y, o->scaleX, o->scaleY, o->rotation, o->alpha, o->visible,
                                             o->mouseEnabled});
        }
    }
    for (size_t ci = 0; ci < l->nodes.size(); ++ci) {
        if (!isContainer(l->nodes[ci].node)) continue;
        Looks::Held h{ci, Children::of(l->nodes[ci].node), {}, {}, {}};
        if (h.now.gpu) h.gpuShown = h.now.gpu->children();
        for (size_t i = 0; i < h.now.size(); ++i) {
            h.shown.push_back(h.now.at(i));
            for (size_t ni = 0; ni < l->nodes.size(); ++ni)
                if (l->nodes[ni].display == h.shown.back()) h.nodes.push_back(ni);
        }
        l->held.push_back(std::move(h));
    }
    looks_ = std::move(l);
}

void tnNodeSnapshot::restore() const {
    if (!looks_) return;
    const std::vector<NodeLook>& nodes = looks_->nodes;
    // Which nodes are still alive, asked once (detaching and attaching releases none).
    std::vector<char>& alive = looks_->alive;
    alive.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) alive[i] = nodes[i].alive();
    // Attachments first: a container whose children changed loses them and gets the recorded ones
    // back in their order, so that what lies over what is as it was.
    for (const Looks::Held& h : looks_->held) {
        const NodeLook& c = nodes[h.container];
        if (!alive[h.container] || h.now.same(h.shown)) continue;
        if (h.now.gpu) {
            // GPU nodes are attached by their content alone: the container takes its children back.
            h.now.gpu->setChildren(h.gpuShown);
            continue;
        }
        for (size_t i = 0; i < nodes.size(); ++i)
            if (i != h.container && alive[i] && h.now.holds(nodes[i].display)) nodes[i].node->detach();
        for (size_t i : h.nodes)
            if (alive[i]) nodes[i].node->attach(c.node);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        const NodeLook& n = nodes[i];
        if (!alive[i]) continue;
        tnSceneNode* node = n.node;
        if (node->x() != n.x) node->setX(n.x);
        if (node->y() != n.y) node->setY(n.y);
        if (node->scaleX() != n.scaleX) node->setScaleX(n.scaleX);
        if (node->scaleY() != n.scaleY) node->setScaleY(n.scaleY);
    }
    for (size_t i : looks_->natives)
        if (const NodeLook& n = nodes[i]; alive[i] && n.native->text() != n.fieldText) n.native->setText(n.fieldText);
    for (const GpuLook& g : looks_->gpu) put(g);
    for (const ClassicLook& c : looks_->classic) {
        zvp::DisplayObject& o = *c.object;
        o.x = c.x;
        o.y = c.y;
        o.scaleX = c.scaleX;
        o.scaleY = c.scaleY;
        o.rotation = c.rotation;
        o.alpha = c.alpha;
        o.visible = c.visible;
        o.mouseEnabled = c.mouseEnabled;
    }
    // Native fields on a container follow their node's place on the stage (the others are off it).
    for (size_t i : looks_->natives)
        if (const NodeLook& n = nodes[i]; alive[i] && n.native->content() && n.native->content()->parent())
            n.native->refreshNativeTextRect();
}
