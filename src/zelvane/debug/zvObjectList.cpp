/*
 * Shows the factory's report in a text field at the stage's top left corner, half the stage size
 * from the layer's origin. onCreate claims the overlay slot, builds the field, puts it into the
 * layer and starts the state whose update refreshes text and place. Release takes the field off
 * the display before dropping it.
 */
#include "zelvane/debug/zvObjectList.h"

#include "platform/display/Stage.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/debug/zvConsoleFont.h"
#include "zelvane/tools/zvSceneT.h"
#include "zelvane/debug/zvOverlaySlot.h"
#include "zelvane/zv.h"

ZV_REGISTER(zvObjectList, "zelvane.debug", 0)

void zvObjectList::bind(zv::Binder<zvObjectList>& b) {
    b.ZV_METHOD(zvObjectList, onCreate)
        .ZV_METHOD(zvObjectList, onPreRelease)
        .ZV_METHOD(zvObjectList, onRelease)
        .method<&zvObjectList::onOBJSUpdate>("$OBJSUpdate_onUpdate");
}


zvObjectList* zvObjectList::instance() { return zvOverlaySlot<zvObjectList>::get(); }

void zvObjectList::onCreate() {
    zvOverlaySlot<zvObjectList>::take(this);
    log("test");
    field_ = std::make_shared<zvp::TextField>();
    field_->multiline = true;
    field_->wordWrap = false;
    field_->selectable = false;
    field_->mouseEnabled = false;
    field_->font = std::string("Courier New");  // a temporary: GCC 12 warns falsely on the literal
    zvConsoleFont::registerFont(field_->font);
    field_->color = 0xFFFFFF;
    field_->alpha = 0.8f;
    field_->background = true;
    field_->backgroundColor = 0x000000;
    tnLayerNode* layer = scene->layer("OBJS");
    // An existing layer of this name is used as it stands; input and centring are set only on one
    // made here.
    if (!layer && (layer = scene->createLayerNode("OBJS", 100000.3))) { layer->enableInput(); layer->center(); }
    // The cast gives null for content that is no container: the field is then updated but not
    // added to the layer.
    if (layer)
        if (auto* c = dynamic_cast<zvp::Container*>(layer->content().get())) c->addChild(field_);
    activateState("OBJSUpdate");
}

void zvObjectList::onOBJSUpdate() {
    if (!field_) return;
    // The census changes seldom: lay it out again only when it did.
    std::string text = zvFactory::reportString();
    if (text != field_->text) {
        field_->text = std::move(text);
        zvFitFieldToText(*field_);
    }
    // Set on every update, even with unchanged text, so that the field keeps to its corner when
    // the stage size changes.
    field_->x = -static_cast<float>(scene->stageWidth()) / 2;
    field_->y = -static_cast<float>(scene->stageHeight()) / 2;
}

void zvObjectList::onPreRelease() {
    if (field_) field_->removeFromParent();
}

void zvObjectList::onRelease() {
    field_.reset();
    zvOverlaySlot<zvObjectList>::leave(this);
}
