#pragma once
// What the menu widgets share: the menu card with its title from the mode-selection template, in
// a GPU container and an input container that stand in the middle of a stage wider than the
// design, and input by node name from a click or the primary touch.
#include <string>

#include "zelvane/zvElement.h"

class tnGpuTextNode;
class tnSceneNode;

class MenuCardWidget : public zvElement {
    ZV_CLASS(MenuCardWidget, zvElement)
public:
    void onClick(zvObject* target, const zv::Value& event);
    void onTouchBegin(zvObject* target, const zv::Value& event);

protected:
    /// The containers, the card and the title (its text from the vocabulary group's "title").
    void buildCard(const std::string& titleGroup);
    tnGpuTextNode* title() const;
    /// A click or primary touch on the input rectangle of the node of that id.
    virtual void pressed(const std::string&) {}
};
