/*
 * Forms one row of a scrollable list: it places its nodes by row number and passes a click or
 * touch on to the view that created it. setup makes the hit area and registers it for one kind of
 * input; refreshTransform then sizes and places it from the view's current measurements, and must
 * run again when those change.
 */
#include "views/ListItem.h"

#include "tarnelle/nodes/tnShapeNode.h"
#include "views/ScrollableView.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/helpers/zvTouchable.h"
#include "zelvane/tools/zvMouseT.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvTouchT.h"

ZV_REGISTER(ListItem, "views", zv::IListener)

void ListItem::bind(zv::Binder<ListItem>& b) {
    b.method<&ListItem::id>("id")
        .method<&ListItem::setup>("setup", 0, zv::Value())
        .method<&ListItem::refreshTransform>("refreshTransform")
        .method<&ListItem::clear>("clear")
        .method<&ListItem::onClick>("onClick", nullptr, zv::Value())
        .method<&ListItem::onTouchEnd>("onTouchEnd", nullptr, zv::Value());
}

// Null when the creator is not a ScrollableView; the row then measures 0 by 0 and selects nothing.
ScrollableView* ListItem::view() const { return dynamic_cast<ScrollableView*>(creator()); }

double ListItem::rowHeight() const {
    const ScrollableView* v = view();
    return v ? v->itemHeight : 0;
}

double ListItem::frameWidth() const {
    const ScrollableView* v = view();
    return v ? v->frame().width : 0;
}

bool ListItem::primaryTouch(const zv::Value& event) {
    const zv::Value p = event["isPrimaryTouchPoint"];
    // An event that lacks the flag counts as primary.
    return p.isNothing() || p.toBool();
}

ListItem* ListItem::setup(int32_t id, const zv::Value&) {
    _id = id;
    ScrollableView* v = view();
    tnShapeNode* hit = scene->createShapeNode("hit");
    // A provisional size: refreshTransform redraws the rectangle to the frame's width and the
    // row's height.
    hit->asRect(50, 50, 0xFFFFFF, 0);
    if (tnSceneNode* parent = v ? v->iscrollTransform() : nullptr) hit->attach(parent);
    // Mouse input wins when both are enabled, so one press cannot select the row twice.
    if (zv::Globals::get("MOUSE_INPUT").toBool()) mouse()->add(hit->content(), "hit")->click()->hover(true);
    else if (zv::Globals::get("TOUCH_INPUT").toBool()) touch()->add(hit->content(), "hit")->touch();
    return this;
}

void ListItem::refreshTransform() {
    const double h = rowHeight();
    // Rows count from 0 at the top: row 3 at height 40 has its hit area at y = 120 and its label
    // at 122.
    if (tnSceneNode* label = scene->node("label")) label->setY(_id * h + 2);
    if (auto* hit = scene->get<tnShapeNode>("hit")) {
        const double w = frameWidth();
        // The shape is redrawn only when its size changes; a mere move just sets y.
        if (w != hitWidth_ || h != hitHeight_) {
            hit->clear()->asRect(w, h, 0xFFFFFF, 0);
            hitWidth_ = w;
            hitHeight_ = h;
        }
        hit->setY(_id * h);
    }
}

void ListItem::setShown(bool shown) {
    shown_ = shown;
    // The hit area is hidden along with the label, and a node that does not exist is skipped.
    for (const char* id : {"label", "hit"})
        if (tnSceneNode* n = scene->node(id)) n->setVisible(shown);
}

void ListItem::onClick(zvObject* clickable, const zv::Value&) {
    if (clickable && clickable->name == "hit")
        if (ScrollableView* v = view()) v->itemSelected(_id);
}

void ListItem::onTouchEnd(zvObject* touchable, const zv::Value&) {
    if (touchable && touchable->name == "hit")
        if (ScrollableView* v = view()) v->itemSelected(_id);
}
