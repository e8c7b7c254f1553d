#pragma once
// A booted app with a widget element that records its input callbacks, and an input layer on the
// stage holding the widget's input transform.
#include <memory>
#include <string>
#include <vector>

#include "support/SceneFixture.h"
#include "platform/display/Stage.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/zvElement.h"

class Widget : public zvElement {
    ZV_CLASS(Widget, zvElement)
public:
    std::vector<std::string> heard;
    double scrollY = 0;
    void onClick(zvObject* c, zv::Value) { heard.push_back("click " + c->name); }
    void onMouseDown(zvObject* c, zv::Value) { heard.push_back("down " + c->name); }
    void onMouseOver(zvObject* c, zv::Value) { heard.push_back("over " + c->name); }
    void onTouchBegin(zvObject* c, zv::Value) { heard.push_back("touchBegin " + c->name); }
    void onTouchEnd(zvObject* c, zv::Value) { heard.push_back("touchEnd " + c->name); }
    void onChange(zvObject* n, zv::Value e);
    /// Both write the event's type and the node's id.
    void onFocusIn(zvObject* n, zv::Value e);
    void onFocusOut(zvObject* n, zv::Value e);
    void onScrollerBegin() { heard.push_back("scrollerBegin"); }
    void onScrollerEnd() { heard.push_back("scrollerEnd"); }
    void onScrollerStop() { heard.push_back("scrollerStop"); }
};

class ClassicFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        prepare();
    }
    /// Boots again as a touch device.
    void bootTouch() {
        delete app;
        app = nullptr;
        zv::resetForTests();
        zv::setClock(&clock);
        zvLog::setObserver([this](const std::string& l) { logLines.push_back(l); });
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768});
        tnScene::setRuntime(runtime.get());
        zv::runtime().supportsTouch = true;
        app = zv::init<zvApp>();
        prepare();
    }
    void prepare() {
        widget = zv::create<Widget>();
        layer = widget->scene->createLayerNode("input", 200);
        layer->enableInput();
        inputs = widget->scene->createTransformNode("inputs");
        inputs->attach("input");
        widget->scene->defaultInputTransform = zvSceneT::Parent::of(inputs);
    }
    void click(float x, float y) {
        tnScene::stage().mouseDown(x, y);
        tnScene::stage().mouseUp(x, y);
    }
    Widget* widget = nullptr;
    tnLayerNode* layer = nullptr;
    tnTransformNode* inputs = nullptr;
};
