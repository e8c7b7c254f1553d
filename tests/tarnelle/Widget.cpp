/*
 * Records the events a test sends to the widget: each handler below adds one line to heard, the
 * event's type followed by what is known of the sender. The binding at the end makes the handlers
 * callable by name.
 */
#include "ClassicFixture.h"
#include "tarnelle/nodes/tnNativeTextNode.h"

ZV_REGISTER(Widget, "tests", 0)

void Widget::onChange(zvObject* n, zv::Value e) {
    // A sender of another class, or a null one, makes the cast null and is written as "?".
    auto* t = dynamic_cast<tnNativeTextNode*>(n);
    heard.push_back(e["type"].toString() + " " + (t ? t->nid() + " " + t->text() : std::string("?")));
}

void Widget::onFocusIn(zvObject* n, zv::Value e) { onFocusOut(n, e); }

void Widget::onFocusOut(zvObject* n, zv::Value e) {
    auto* t = dynamic_cast<tnNativeTextNode*>(n);
    heard.push_back(e["type"].toString() + " " + (t ? t->nid() : std::string("?")));
}

void Widget::bind(zv::Binder<Widget>& b) {
    b.ZV_METHOD(Widget, onClick)
        .ZV_METHOD(Widget, onMouseDown)
        .ZV_METHOD(Widget, onMouseOver)
        .ZV_METHOD(Widget, onTouchBegin)
        .ZV_METHOD(Widget, onTouchEnd)
        .ZV_METHOD(Widget, onChange)
        .ZV_METHOD(Widget, onFocusIn)
        .ZV_METHOD(Widget, onFocusOut)
        .ZV_METHOD(Widget, onScrollerBegin)
        .ZV_METHOD(Widget, onScrollerEnd)
        .ZV_METHOD(Widget, onScrollerStop)
        .property<&Widget::scrollY, &Widget::scrollY>("scrollY");
}
