#pragma once
// What the menu widgets share: the menu card with its title from the mode-selection template, in
// a GPU container and an input container that stand in the middle of a stage wider than the
// design, and the format of their button captions.
#include <cstdint>
#include <string>

#include "widgets/InputWidget.h"

class tnGpuTextNode;
class tnSceneNode;

class MenuCardWidget : public InputWidget {
    ZV_CLASS(MenuCardWidget, InputWidget)

protected:
    /// The containers, the card and the title (its text from the vocabulary group's "title").
    void buildCard(const std::string& titleGroup);
    tnGpuTextNode* title() const;
    /// A caption in bold Helvetica 20 of that colour, centred in its box.
    static zv::Record captionFormat(uint32_t color);
};
