#include <gmock/gmock.h>

#include "support/FrameworkTest.h"
#include "platform/display/Stage.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/helpers/zvTouchable.h"
#include "zelvane/tools/zvMouseT.h"
#include "zelvane/tools/zvTouchT.h"

using ::testing::ElementsAre;

namespace {
std::vector<std::string> heard;
class Panel : public zvElement {
    ZV_CLASS(Panel, zvElement)
public:
    void onClick(zvClickable* c, zv::Value e) { heard.push_back("click " + c->name + " " + e["type"].toString()); }
    void onMouseOver(zvClickable* c, zv::Value) { heard.push_back("over " + c->name); }
    void onMouseOut(zvClickable* c, zv::Value) { heard.push_back("out " + c->name); }
    void onMouseWheel(zvClickable* c, zv::Value e) { heard.push_back("wheel " + c->name + " " + e["delta"].toString()); }
    void onTap(zvTouchable* t, zv::Value) { heard.push_back("tap " + t->name); }
    void onTouchBegin(zvTouchable* t, zv::Value) { heard.push_back("begin " + t->name); }
};
}  // namespace
ZV_REGISTER(Panel, "tests", 0)
void Panel::bind(zv::Binder<Panel>& b) {
    b.ZV_METHOD(Panel, onClick)
        .ZV_METHOD(Panel, onMouseOver)
        .ZV_METHOD(Panel, onMouseOut)
        .ZV_METHOD(Panel, onMouseWheel)
        .ZV_METHOD(Panel, onTap)
        .ZV_METHOD(Panel, onTouchBegin);
}

class InputTest : public RootedTest {
protected:
    void SetUp() override {
        RootedTest::SetUp();
        heard.clear();
        panel = zvApp::create<Panel>();
    }
    std::shared_ptr<zvp::Sprite> button(const char* n, float x) {
        auto s = std::make_shared<zvp::Sprite>();
        s->name = n;
        s->x = x;
        auto face = std::make_shared<zvp::Shape>();
        face->beginFill(0, 0);
        face->drawRect(0, 0, 50, 50);
        s->addChild(face);
        stage.addChild(s);
        return s;
    }
    void clickAt(float x, float y) {
        stage.mouseDown(x, y);
        stage.mouseUp(x, y);
    }
    zvp::Stage stage;
    Panel* panel = nullptr;
};

TEST_F(InputTest, ClicksReachTheElementByForwarderName) {
    auto ok = button("okBtn", 0);
    auto cancel = button("cancel", 100);
    panel->mouse()->add(ok)->click()->click()->hover(true);
    panel->mouse()->add(cancel, "iCancel")->click();
    clickAt(10, 10);
    clickAt(110, 10);
    EXPECT_THAT(heard, ElementsAre("over okBtn", "click okBtn click", "out okBtn", "click iCancel click"));
    EXPECT_TRUE(ok->buttonMode);
    EXPECT_EQ(panel->mouse()->get("iCancel")->target(), cancel);
}

TEST_F(InputTest, ATakenNameKeepsTheFirstForwarder) {
    auto a = button("a", 0);
    auto b = button("b", 100);
    zvClickable* first = panel->mouse()->add(a, "same")->click();
    zvClickable* second = panel->mouse()->add(b, "same")->click();
    EXPECT_TRUE(logged("zvClickable name unavailable: same"));
    EXPECT_EQ(panel->mouse()->get("same"), first);
    clickAt(110, 10);
    EXPECT_THAT(heard, ElementsAre("click same click")) << "the second still forwards";
    second->release();
    EXPECT_EQ(panel->mouse()->get("same"), first);
    heard.clear();
    clickAt(110, 10);
    EXPECT_TRUE(heard.empty());
}

TEST_F(InputTest, ReleasingTheElementStopsEverything) {
    auto a = button("a", 0);
    panel->mouse()->add(a)->click()->hover(true)->scroll();
    stage.mouseWheel(10, 10, 3);
    EXPECT_THAT(heard, ElementsAre("wheel a 3"));
    panel->release();
    EXPECT_FALSE(a->buttonMode) << "the hand cursor it turned on goes off";
    EXPECT_EQ(a->listenerCount(), 0u);
    heard.clear();
    clickAt(10, 10);
    EXPECT_TRUE(heard.empty());
}

TEST_F(InputTest, AGoneTargetIsNeverReached) {
    auto a = button("a", 0);
    zvClickable* c = panel->mouse()->add(a)->click();
    stage.removeChild(a.get());
    a.reset();
    EXPECT_EQ(c->target(), nullptr);
    c->hover();
    c->release();
}

TEST_F(InputTest, NullTargetsThrow) {
    EXPECT_THROW(panel->mouse()->add(nullptr), std::invalid_argument);
    EXPECT_THROW(panel->touch()->add(nullptr), std::invalid_argument);
}

TEST_F(InputTest, TouchForwarders) {
    auto a = button("pad", 0);
    panel->touch()->add(a)->tap()->touch();
    EXPECT_TRUE(zv::runtime().touchPointMode);
    stage.touchBegin(1, 10, 10, true);
    stage.touchEnd(1, 10, 10);
    EXPECT_THAT(heard, ElementsAre("begin pad", "tap pad"));
}
