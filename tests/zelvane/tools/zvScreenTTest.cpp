#include <gmock/gmock.h>

#include "support/FrameworkTest.h"
#include "zelvane/tools/zvScreenT.h"
#include "zelvane/zvElement.h"

using ::testing::ElementsAre;

namespace {
std::vector<std::string> flow;

class FlowOwner : public zvElement {
    ZV_CLASS(FlowOwner, zvElement)
};
class MenuScreen : public zvElement {
    ZV_CLASS(MenuScreen, zvElement)
public:
    void onShow() { flow.push_back("menu show"); }
    void onHide() { flow.push_back("menu hide"); }
};
class GameScreenT : public zvElement {
    ZV_CLASS(GameScreenT, zvElement)
public:
    void onShow() { flow.push_back("game show"); }
    void onHide() { flow.push_back("game hide"); }
};
class Badge : public zvElement {
    ZV_CLASS(Badge, zvElement)
public:
    void onCreate() { flow.push_back("badge create"); }
    void onEnable() { flow.push_back("badge enable"); }
    void onDisable() { flow.push_back("badge disable"); }
    void onRelease() { flow.push_back("badge release"); }
};
class Popup : public zvElement {
    ZV_CLASS(Popup, zvElement)
public:
    void onRelease() { flow.push_back("popup release"); }
};
class NotAWidget : public zvElement {
    ZV_CLASS(NotAWidget, zvElement)
};
}  // namespace

ZV_REGISTER(FlowOwner, "tests", 0)
ZV_REGISTER(MenuScreen, "tests", zv::IGUIScreen)
ZV_REGISTER(GameScreenT, "tests", zv::IGUIScreen)
ZV_REGISTER(Badge, "tests", zv::IGUIWidget)
ZV_REGISTER(Popup, "tests", zv::IGUIModalWidget)
ZV_REGISTER(NotAWidget, "tests", zv::ISingleton)
void FlowOwner::bind(zv::Binder<FlowOwner>&) {}
void MenuScreen::bind(zv::Binder<MenuScreen>& b) { b.ZV_METHOD(MenuScreen, onShow).ZV_METHOD(MenuScreen, onHide); }
void GameScreenT::bind(zv::Binder<GameScreenT>& b) { b.ZV_METHOD(GameScreenT, onShow).ZV_METHOD(GameScreenT, onHide); }
void Badge::bind(zv::Binder<Badge>& b) {
    b.ZV_METHOD(Badge, onCreate).ZV_METHOD(Badge, onEnable).ZV_METHOD(Badge, onDisable).ZV_METHOD(Badge, onRelease);
}
void Popup::bind(zv::Binder<Popup>& b) { b.ZV_METHOD(Popup, onRelease); }
void NotAWidget::bind(zv::Binder<NotAWidget>&) {}

class ScreenTest : public RootedTest {
protected:
    void SetUp() override {
        RootedTest::SetUp();
        flow.clear();
        a = zvApp::create<FlowOwner>();
        b = zvApp::create<FlowOwner>();
    }
    FlowOwner* a = nullptr;
    FlowOwner* b = nullptr;
};

TEST_F(ScreenTest, TheFirstChangerIsTheControllerForGood) {
    zvElement* menu = a->screen()->change(MenuScreen::staticClass());
    EXPECT_EQ(menu->creator(), a);
    EXPECT_EQ(b->screen()->change(GameScreenT::staticClass()), nullptr);
    EXPECT_TRUE(logged("Error: you are attempting a screen change with a class other than your screen controller"));
    EXPECT_EQ(zvScreenT::current(), menu);
    a->screen()->change(MenuScreen::staticClass());
    a->screen()->change(GameScreenT::staticClass());
    EXPECT_THAT(flow, ElementsAre("menu show", "menu hide", "menu show", "menu hide", "game show"));
    EXPECT_FALSE(menu->released) << "screens stay alive";
}

TEST_F(ScreenTest, WidgetsAreBuiltAfreshAfterAHide) {
    EXPECT_EQ(a->screen()->show(Badge::staticClass()), nullptr);
    EXPECT_TRUE(logged("Error: you cannot show anything until there is a screen to show it on"));
    a->screen()->change(MenuScreen::staticClass());
    flow.clear();
    zvElement* w1 = a->screen()->show(Badge::staticClass());
    EXPECT_EQ(a->screen()->show(Badge::staticClass()), w1);
    a->screen()->hide(Badge::staticClass());
    a->screen()->hide(Badge::staticClass());  // none live: nothing is built to be hidden
    a->screen()->show(Badge::staticClass());
    EXPECT_THAT(flow, ElementsAre("badge create", "badge enable", "badge release", "badge create", "badge enable"));
}

TEST_F(ScreenTest, AModalDisablesTheWidgetsWhileItIsShown) {
    a->screen()->change(MenuScreen::staticClass());
    a->screen()->show(Badge::staticClass());
    flow.clear();
    zvElement* popup = a->screen()->show(Popup::staticClass());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(a->screen()->show(Popup::staticClass()), nullptr) << "already the current modal";
    a->screen()->hide(popup);
    EXPECT_THAT(flow, ElementsAre("badge disable", "badge enable", "popup release"));
    EXPECT_EQ(zvScreenT::currentModal(), nullptr);
}

TEST_F(ScreenTest, ShowingSomethingElseBuildsNothing) {
    a->screen()->change(MenuScreen::staticClass());
    auto* owned = zvApp::create<NotAWidget>();
    EXPECT_EQ(a->screen()->show(NotAWidget::staticClass()), nullptr);
    EXPECT_TRUE(logged("Error: you cannot show a"));
    EXPECT_FALSE(owned->released) << "someone else's singleton is left alone";
    a->screen()->hide(NotAWidget::staticClass());
    EXPECT_TRUE(logged("Error: you cannot hide a"));
    EXPECT_FALSE(owned->released);
}
