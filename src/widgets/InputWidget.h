#pragma once
// A widget that takes its input by node name: a click, or the beginning of the primary touch, on
// the input rectangle of one of its nodes reaches `pressed` with that node's id.
#include <string>

#include "zelvane/zvElement.h"

class InputWidget : public zvElement {
    ZV_CLASS(InputWidget, zvElement)
public:
    void onClick(zvObject* target, const zv::Value& event);
    void onTouchBegin(zvObject* target, const zv::Value& event);

protected:
    virtual void pressed(const std::string&) {}
};
