/*
 * Lays labelled prototyping shapes over the screen. onCreate sees to it that the four layers
 * exist; area, text, button and signal then turn their arguments into a rectangle and call make,
 * which creates the node through the element's scene tool, sets it up and attaches it to its layer
 * by id. Without an element or its scene tool no shape is made and the result is null.
 */
#include "tarnelle/tools/zvWireframeT.h"

#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/nodes/tnWireframeNode.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/zvMouseT.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvWireframeT, "zelvane.tools", 0)

void zvWireframeT::bind(zv::Binder<zvWireframeT>& b) {
    b.ZV_METHOD(zvWireframeT, onCreate)
        .raw("area",
             [](zvWireframeT& t, zv::Args a) {
                 // With fewer than four arguments the whole screen is used and those given are
                 // ignored. The id is the fifth argument, so by name it can only follow a full
                 // rectangle.
                 const zvp::Rect r = a.size() >= 4 ? rect(a[0].toNumber(), a[1].toNumber(), a[2].toNumber(), a[3].toNumber())
                                                   : t.screenRect();
                 return zv::Value(static_cast<const zvObject*>(t.area(r, a.size() > 4 ? a[4].toString() : "")));
             })
        .method<&zvWireframeT::text>("text", "", 0.0, 0.0, "")
        .method<&zvWireframeT::button>("button", 0.0, 0.0, "")
        .method<&zvWireframeT::signal>("signal", 0u, 0.0, 0.0, 10.0, "");
}

void zvWireframeT::onCreate() {
    zvElement* e = element();
    if (!e || !e->scene) return;
    // The layers stay for the run; later tools reuse them.
    struct L {
        const char* id;
        double weight;
        bool input;
    };
    // Only wire_button takes input, as button is the one shape that gets a clickable.
    for (const L& l : {L{"wire_area", 10000.1, false}, L{"wire_text", 10000.2, false}, L{"wire_button", 10000.3, true},
                       L{"wire_signal", 10000.4, false}}) {
        // A layer that exists is skipped whole, so its input setting and position stay as they
        // are.
        if (e->scene->layer(l.id)) continue;
        if (tnLayerNode* layer = e->scene->createLayerNode(l.id, l.weight)) {
            if (l.input) layer->enableInput();
            else layer->disableInput();
            layer->center();
        }
    }
}

// Scales the fractions by the stage size, then moves the corner by half of it, as the origin is
// the centre. On an 800 by 600 stage, (0.25, 0.5, 0.5, 0.25) gives x = 200 - 400 = -200, y = 300 -
// 300 = 0, width 400 and height 150. Without a scene all four are 0.
zvp::Rect zvWireframeT::prect(double px, double py, double pw, double ph) const {
    zvElement* e = element();
    const double W = e && e->scene ? e->scene->stageWidth() : 0, H = e && e->scene ? e->scene->stageHeight() : 0;
    return rect(px * W - W / 2, py * H - H / 2, pw * W, ph * H);
}

zvp::Rect zvWireframeT::rect(double x, double y, double w, double h) {
    return zvp::Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}

zvp::Rect zvWireframeT::screenRect() const { return prect(0, 0, 1, 1); }

tnWireframeNode* zvWireframeT::make(const std::string& kind, const std::string& id, const zvp::Rect& r,
                                    const std::string& label, const char* layer, std::string* nidOut) {
    zvElement* e = element();
    if (!e || !e->scene) return nullptr;
    const std::string nid = id.empty() ? e->className() + "_" + kind : id;
    if (nidOut) *nidOut = nid;
    tnWireframeNode* n = e->scene->createWireframeNode(nid);
    if (!n) return nullptr;
    // An area, button or signal without a label shows its id; a text without one stays empty.
    n->setup(kind, r, label.empty() && (kind == "area" || kind == "button" || kind == "signal") ? nid : label);
    n->attach(layer);
    return n;
}

tnWireframeNode* zvWireframeT::area(const zvp::Rect& r, const std::string& id) {
    return make("area", id, r, "", "wire_area");
}

tnWireframeNode* zvWireframeT::text(const std::string& t, double x, double y, const std::string& id) {
    return make("text", id, rect(x, y, 0, 0), t, "wire_text");
}

tnWireframeNode* zvWireframeT::button(double x, double y, const std::string& id) {
    std::string nid;
    tnWireframeNode* n = make("button", id, rect(x, y, 0, 0), "", "wire_button", &nid);
    // The clickable is added under the id that make settled on, also when the caller gave none. A
    // non-null node proves that element() is set, so it is not checked again.
    if (n)
        if (zvClickable* c = element()->mouse()->add(n->content(), nid)) c->click()->hover(true);
    return n;
}

// The radius travels as the width of the rectangle; the height stays 0.
tnWireframeNode* zvWireframeT::signal(uint32_t color, double x, double y, double r, const std::string& id) {
    tnWireframeNode* n = make("signal", id, rect(x, y, r, 0), "", "wire_signal");
    if (n) n->setColor(color);
    return n;
}
