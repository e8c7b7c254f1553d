/*
 * Funnels clicks and primary touch starts into one virtual handler, so a subclass reacts to a node
 * name in one place.
 */
#include "widgets/InputWidget.h"

ZV_REGISTER(InputWidget, "widgets", 0)

void InputWidget::bind(zv::Binder<InputWidget>& b) {
    b.ZV_METHOD(InputWidget, onClick).ZV_METHOD(InputWidget, onTouchBegin);
}

void InputWidget::onClick(zvObject* target, const zv::Value&) {
    if (target) pressed(target->name);
}

void InputWidget::onTouchBegin(zvObject* target, const zv::Value& event) {
    if (target && event["isPrimaryTouchPoint"].toBool()) pressed(target->name);
}
