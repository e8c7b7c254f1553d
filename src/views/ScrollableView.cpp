/*
 * Keeps two parallel node trees, GPU pictures and classic input, at the same place and scroll
 * offset. `onCreate` builds both trees and a scroller that is given the `scrollY` property;
 * configuring or adding rows then fills the list and lays it out. Each scroll step goes through
 * `setScrollY`, which moves both containers, redraws the bar and shows or hides the rows that
 * cross the frame's edges. A picked row calls `itemSelected`, which passes it to the owner's
 * callback method.
 */
#include "views/ScrollableView.h"

#include <algorithm>
#include <cmath>

#include "app/Scene.h"
#include "platform/display/DisplayObject.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "views/ListItem.h"
#include "zelvane/tools/zvLinkT.h"
#include "tarnelle/tools/zvSceneT.h"
#include "tarnelle/utils/zvScroller.h"

ZV_REGISTER(ScrollableView, "views", zv::IListener)

namespace {
const double kBarWidth = 6;
const char* const kNoCallback = "callbackName";

zv::Value self(ScrollableView* v) { return zv::Value(static_cast<const zvObject*>(v)); }
// Calls by name may carry fewer arguments than the method takes: a missing number reads as 0, a
// missing class as null and any other as an empty value.
double num(zv::Args a, size_t i) { return i < a.size() ? a[i].toNumber() : 0; }
const zv::ClassInfo* classArg(zv::Args a, size_t i) { return i < a.size() ? a[i].asClass() : nullptr; }
zv::Value arg(zv::Args a, size_t i) { return i < a.size() ? a[i] : zv::Value(); }
}  // namespace

void ScrollableView::bind(zv::Binder<ScrollableView>& b) {
    b.ZV_METHOD(ScrollableView, onCreate)
        .ZV_METHOD(ScrollableView, onPreRelease)
        .raw("ConfigureScrollView",
             [](ScrollableView& v, zv::Args a) {
                 return self(v.ConfigureScrollView(arg(a, 0), classArg(a, 1), zv::realToInt32(num(a, 2)),
                                                   zv::realToInt32(num(a, 3)), frameOf(arg(a, 4)),
                                                   a.size() > 5 ? a[5].toString() : std::string()));
             })
        .method<&ScrollableView::setParentTransform>("setParentTransform")
        .raw("updateFrame",
             [](ScrollableView& v, zv::Args a) {
                 v.updateFrame(num(a, 0), num(a, 1), frameOf(arg(a, 2)));
                 return zv::Value();
             })
        .method<&ScrollableView::addCustomRow>("addCustomRow")
        .method<&ScrollableView::autoFill>("autoFill", 0)
        .method<&ScrollableView::clearList>("clearList")
        .method<&ScrollableView::itemSelected>("itemSelected", 0)
        .method<&ScrollableView::refreshTransform>("refreshTransform")
        .method<&ScrollableView::refreshScroll>("refreshScroll", 0.0)
        .property<&ScrollableView::scrollY, &ScrollableView::setScrollY>("scrollY")
        .raw("frame", [](ScrollableView& v, zv::Args) { return frameValue(v.frame()); })
        .method<&ScrollableView::scrollTransform>("scrollTransform")
        .method<&ScrollableView::iscrollTransform>("iscrollTransform")
        .property<&ScrollableView::itemHeight, &ScrollableView::itemHeight>("itemHeight")
        .method<&ScrollableView::listVector>("listVector");
}

ScrollableView::Frame ScrollableView::frameOf(const zv::Value& v) {
    return Frame{v["x"].toNumber(), v["y"].toNumber(), v["width"].toNumber(), v["height"].toNumber()};
}

zv::Value ScrollableView::frameValue(const Frame& f) {
    return zv::Record{{"x", f.x}, {"y", f.y}, {"width", f.width}, {"height", f.height}};
}

// Must run before the view is configured, since layout, rows and scroller all rely on the nodes
// made here.
void ScrollableView::onCreate() {
    // Rows grow on short stages and shrink on tall ones, by half of what a fixed pixel height
    // would ask: s = stage pixels per design unit.
    const double s = scene->stageHeight() / static_cast<double>(Scene::SCENE_HEIGHT);
    // Adding 0.5 before `floor` rounds to the nearest whole number. With a height of 22, s = 2
    // gives floor(-5.5 + 0.5) = -5, so 17; s = 0.5 gives floor(11.5) = 11, so 33.
    if (s > 0) itemHeight += std::floor((itemHeight / s - itemHeight) * 0.5 + 0.5);

    // Each side falls back on its own: an owner without a "transform" node puts the pictures under
    // "gpuUI", and one without an "itransform" puts the input under "input".
    auto* owner = dynamic_cast<zvElement*>(creator());
    tnSceneNode* ownerGpu = owner ? owner->scene->node("transform") : nullptr;
    tnSceneNode* ownerInput = owner ? owner->scene->node("itransform") : nullptr;

    tnSceneNode* transform = scene->createGpuTransformNode("transform");
    // The bar hangs beside `transform`, not inside it, so neither the clip nor the scroll offset
    // touches it. In return its position has to include `listX` and `listY`.
    auto* bar = scene->createGpuQuadNode("scrollBar");
    bar->setColor(0x000000);
    bar->setAlpha(0.1);
    if (ownerGpu) {
        transform->attach(ownerGpu);
        bar->attach(ownerGpu);
    } else {
        transform->attach("gpuUI");
        bar->attach("gpuUI");
    }
    tnSceneNode* itransform = scene->createTransformNode("itransform");
    if (ownerInput) itransform->attach(ownerInput);
    else itransform->attach("input");
    // The drag area sits outside the moving container and so stays put while rows scroll. Its 10
    // by 10 size is provisional; `layoutFrame` redraws it at the frame's size.
    tnShapeNode* drag = scene->createShapeNode("listInput");
    drag->asRect(10, 10, 0xFF0000, 0);
    drag->attach(itransform);
    tnSceneNode* content = scene->createGpuTransformNode("scrollTransform")->attach(transform);
    // These names must match the table in `rowLayer`, which looks the layers up again.
    for (int i = 0; i < kRowLayers; ++i) scene->createGpuTransformNode("rowLayer" + std::to_string(i))->attach(content);
    tnSceneNode* moving = scene->createTransformNode("iscrollTransform")->attach(itransform);

    auto* s2 = create<zvScroller>();
    link->add(s2, "scroller");
    s2->forceMouse();
    // "scrollY" is the name under which `bind` exposes `setScrollY`, so renaming the property
    // means changing this text too.
    s2->setup("scrollY", drag, moving, 0.05 * scene->stageHeight());
}

void ScrollableView::onPreRelease() {
    // The rows go with the view; nothing may reach them through the vector meanwhile.
    listVector.clear();
}

zvScroller* ScrollableView::scroller() const { return dynamic_cast<zvScroller*>(link->target("scroller")); }
tnSceneNode* ScrollableView::scrollTransform() const { return scene->node("scrollTransform"); }
tnSceneNode* ScrollableView::rowLayer(int depth) const {
    static const std::string names[kRowLayers] = {"rowLayer0", "rowLayer1", "rowLayer2", "rowLayer3"};
    tnSceneNode* layer = depth >= 0 && depth < kRowLayers ? scene->node(names[depth]) : nullptr;
    return layer ? layer : scrollTransform();
}
tnSceneNode* ScrollableView::iscrollTransform() const { return scene->node("iscrollTransform"); }

ScrollableView* ScrollableView::ConfigureScrollView(const zv::Value& items, const zv::ClassInfo* rowClass, int32_t x,
                                                    int32_t y, const Frame& frame, const std::string& callbackName) {
    // Stored before any row is made, because rows read the frame width while they set themselves
    // up.
    listFrame = frame;
    listX = x;
    listY = y;
    itemClass = rowClass;
    callback = callbackName;
    for (const zv::Value& item : items.asList().items())
        if (ListItem* r = makeRow(rowClass, item)) listVector.push_back(r);
    listHeight = static_cast<double>(listVector.size()) * itemHeight;
    refreshTransform();
    return this;
}

// A null argument leaves that side under its present parent.
ScrollableView* ScrollableView::setParentTransform(tnSceneNode* gpu, tnSceneNode* input) {
    if (tnSceneNode* t = scene->node("transform"); t && gpu) t->attach(gpu);
    if (tnSceneNode* t = scene->node("itransform"); t && input) t->attach(input);
    return this;
}

void ScrollableView::updateFrame(double x, double y, const Frame& frame) {
    listFrame = frame;
    listX = zv::realToInt32(x);
    listY = zv::realToInt32(y);
    refreshTransform();
}

// Makes and sets up a row but does not append it. The index given to the row is the present list
// length, so the caller must push each row before making the next; a failed row takes no index and
// leaves no gap. Until it is pushed, reporting the row's index to `itemSelected` finds no row.
ListItem* ScrollableView::makeRow(const zv::ClassInfo* rowClass, const zv::Value& item) {
    if (!rowClass) {
        log("[ScrollableView] no row class for", callback);
        return nullptr;
    }
    zvObject* o = create(*rowClass);
    auto* r = dynamic_cast<ListItem*>(o);
    if (!r) {
        log("[ScrollableView] not a list row:", rowClass->qualifiedName());
        if (o) o->release();
        return nullptr;
    }
    r->setup(static_cast<int32_t>(listVector.size()), item);
    return r;
}

ListItem* ScrollableView::addCustomRow(const zv::ClassInfo* rowClass, const zv::Value& item) {
    ListItem* r = makeRow(rowClass, item);
    if (!r) return nullptr;
    listVector.push_back(r);
    listHeight = static_cast<double>(listVector.size()) * itemHeight;
    // Only the new row is laid out: the others keep their places, whatever the list's length.
    layoutFrame();
    r->refreshTransform();
    const size_t i = listVector.size() - 1;
    const bool inside = i >= shownFrom_ && i < shownTo_;
    // A new row starts as shown, while `cull` touches only rows whose state differs between the
    // old and new ranges. Hiding it first makes both agree: with the old range [0, 4), row 4 is
    // hidden here and shown again by `cull` if the range grows to [0, 5), and row 7 simply stays
    // hidden.
    if (!inside) r->setShown(false);
    cull();
    return r;
}

// `n` is the wanted total, not the number to add: a list of 3 rows with n = 8 gains 5. A row that
// can't be made ends the loop, which would otherwise never finish because the list would not grow.
void ScrollableView::autoFill(const zv::ClassInfo* rowClass, int32_t n) {
    while (static_cast<int64_t>(listVector.size()) < n)
        if (!addCustomRow(rowClass, "")) return;
}

void ScrollableView::clearList() {
    std::vector<ListItem*> rows;
    // The list is emptied before any row is cleared or released, so code run by those calls finds
    // no row that is about to go.
    rows.swap(listVector);
    for (ListItem* r : rows) {
        r->clear();
        r->release();
    }
    listHeight = 0;
    shownFrom_ = shownTo_ = 0;
    refreshTransform();
}

// The callback gets the row object itself, or null for -1. An empty name, or the placeholder
// "callbackName", means that nobody is told.
void ScrollableView::itemSelected(int32_t index) {
    if (callback.empty() || callback == kNoCallback) return;
    const zv::Symbol method = zv::Symbol::intern(callback);
    if (index == -1) {
        tell(method, zv::Value(nullptr));
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= listVector.size()) {
        log("[ScrollableView] no row", index, "to select in a list of", static_cast<int32_t>(listVector.size()));
        return;
    }
    tell(method, listVector[static_cast<size_t>(index)]);
}

// Pushes the stored frame and place into everything that depends on them. `listHeight` must be
// current, because the scroller's range and the bar are computed from it.
void ScrollableView::layoutFrame() {
    const Frame& f = listFrame;
    if (auto* drag = scene->get<tnShapeNode>("listInput")) {
        drag->clear()->asRect(f.width, f.height, 0xFF0000, 0);
        drag->setX(f.x);
        drag->setY(f.y);
    }
    tnSceneNode* transform = scene->node("transform");
    tnSceneNode* itransform = scene->node("itransform");
    for (tnSceneNode* t : {transform, itransform}) {
        if (!t) continue;
        t->setX(listX);
        t->setY(listY);
    }
    auto* gpu = transform ? dynamic_cast<tnGpuSceneNode*>(transform) : nullptr;
    if (auto* box = gpu ? dynamic_cast<zvp::g2d::Container*>(gpu->gpuContent().get()) : nullptr)
        box->clipRect = zvp::RectF{static_cast<float>(f.x), static_cast<float>(f.y), static_cast<float>(f.width),
                                   static_cast<float>(f.height)};
    if (auto* box = itransform ? dynamic_cast<zvp::Container*>(itransform->content().get()) : nullptr)
        box->scrollRect = zvp::Rect{static_cast<float>(f.x), static_cast<float>(f.y), static_cast<float>(f.width),
                                    static_cast<float>(f.height)};
    if (zvScroller* s = scroller()) s->updateFrame(listHeight, f.height);
    // Places the bar's left edge so that it ends at the frame's right edge: with `listX` 100,
    // frame x 0 and width 300 it lands at 394.
    if (tnSceneNode* bar = scene->node("scrollBar")) bar->setX(listX + f.x + f.width - kBarWidth);
    refreshScroll(listHeight > 0 ? -virtualScroll / listHeight : 0);
}

void ScrollableView::refreshTransform() {
    layoutFrame();
    for (ListItem* r : listVector) r->refreshTransform();
    // A full pass is needed here: rows added by `ConfigureScrollView` still count as shown,
    // whatever the stored range says.
    cull(true);
}

// Computes the half-open range of visible rows from the scroll offset. With rows of 22, an offset
// of -30 and a frame height of 100, top is 30 and bottom 130, so the range is floor(1.36) = 1 to
// ceil(5.9) = 6, that is rows 1 to 5. An empty list or a zero row height gives an empty range.
void ScrollableView::cull(bool all) {
    size_t from = 0, to = 0;
    if (itemHeight > 0 && !listVector.empty()) {
        const double top = -virtualScroll, bottom = top + listFrame.height;
        const double first = std::floor(top / itemHeight), last = std::ceil(bottom / itemHeight);
        const double n = static_cast<double>(listVector.size());
        // Clamped while still a double: a list pulled down past its first row gives a negative
        // value, which must not be converted to `size_t`.
        from = static_cast<size_t>(std::clamp(first, 0.0, n));
        to = static_cast<size_t>(std::clamp(last, static_cast<double>(from), n));
    }
    auto inside = [](size_t i, size_t a, size_t b) { return i >= a && i < b; };
    if (all) {
        for (size_t i = 0; i < listVector.size(); ++i) listVector[i]->setShown(inside(i, from, to));
    } else {
        // Only the rows between the old and the new ranges can change.
        const size_t lo = std::min(from, shownFrom_), hi = std::min(std::max(to, shownTo_), listVector.size());
        // Going from [1, 6) to [2, 7) visits rows 1 to 6 but changes just rows 1 and 6.
        for (size_t i = lo; i < hi; ++i) {
            const bool now = inside(i, from, to);
            if (now != inside(i, shownFrom_, shownTo_)) listVector[i]->setShown(now);
        }
    }
    shownFrom_ = from;
    shownTo_ = to;
}

void ScrollableView::placeBar(double y, double height) {
    auto* bar = scene->get<tnGpuQuadNode>("scrollBar");
    if (!bar) return;
    bar->setQuadSize(kBarWidth, height);
    bar->setY(y);
}

// Redraws the bar without moving the rows. `fraction` is the scrolled part of the whole list: a
// frame of 110 over a list of 220 gives a bar 55 high, and a fraction of 0.25 puts it 27.5 below
// the top.
void ScrollableView::refreshScroll(double fraction) {
    const double top = listY + listFrame.y;
    const double frameHeight = listFrame.height;
    auto* bar = scene->node("scrollBar");
    if (!bar) return;
    // An empty list has no bar, and leaving here also avoids dividing by its zero height.
    if (listHeight <= 0) {
        placeBar(top, 0);
        bar->setAlpha(0);
        return;
    }
    double height = frameHeight * frameHeight / listHeight;
    double y = top + fraction * frameHeight;
    if (y < top) {
        // Pulled down past the first row: the bar shortens by the overshoot.
        height = std::max(0.0, height - (top - y));
        y = top;
    } else if (y + height > top + frameHeight) {
        // Past the last row the bar shortens against the lower edge: at a fraction of 0.6 in the
        // same example it starts at 66 and keeps 110 - 66 = 44.
        height = std::max(0.0, frameHeight - (y - top));
    }
    placeBar(y, height);
    // The bar is invisible when the whole list fits into the frame.
    bar->setAlpha(height == frameHeight || listHeight <= frameHeight ? 0 : 0.5);
}

// The offset is taken as it is, without a limit, so overshoot at either end is possible. Both
// containers get the same value, which keeps the hit rectangles under their pictures.
void ScrollableView::setScrollY(double v) {
    virtualScroll = v;
    if (tnSceneNode* t = scrollTransform()) t->setY(v);
    if (tnSceneNode* t = iscrollTransform()) t->setY(v);
    refreshScroll(listHeight > 0 ? -v / listHeight : 0);
    cull();
}
