// The document class and the Launcher: the set-up before the scenes, the services in their order,
// the loading picture and its choice by the stage's width.
#include <gmock/gmock.h>

#include "ShellFixture.h"
#include "StandInScreens.h"
#include "app/Launcher.h"
#include "platform/Image.h"
#include "platform/display/Stage.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnSpriteNode.h"
#include "tarnelle/tnScene.h"
#include "zelvane/zv.h"

using ::testing::ElementsAreArray;

namespace {

// Gives the loading picture as a bitmap, or null once Launcher::done() has let it go, because a
// dynamic_cast of null is null. Callers therefore assert it before they read its scale or image.
const tnSpriteNode::Bitmap* picture() { return dynamic_cast<const tnSpriteNode::Bitmap*>(Launcher::load()); }

// An empty element that fills the "ConsoleCommands" slot. It is registered under the slot's name
// but keeps its own class name, so the tests look for "ConsoleStandIn" among the created objects.
class ConsoleStandIn : public zvElement {
    ZV_CLASS(ConsoleStandIn, zvElement)
};

class LauncherTest : public ShellFixture {};

TEST_F(LauncherTest, TheStartPutsThePictureUpBeforeTheScenesAndCreatesTheServicesInTheirOrder) {
    // A service of a later part of the game takes its slot as soon as its class exists.
    bootGame(buildFolder(), "data", 1024, 768, false,
             [] { zv::registerType("ConsoleCommands", ConsoleStandIn::staticClass()); });
    EXPECT_TRUE(runtime->keepAwake());
    EXPECT_TRUE(tnGpuScene::handleLostContext);
    ASSERT_TRUE(Launcher::loading());
    EXPECT_EQ(tnScene::stage().children().back().get(), Launcher::load()) << "above every layer";
    EXPECT_TRUE(logged("Version 0.1.17"));

    // Both lists hold class names, not slot names, so that a slot filled by a class of another
    // name still compares equal: "ConsoleCommands" becomes "ConsoleStandIn".
    std::vector<std::string> expected, created;
    for (std::string_view name : Launcher::creationOrder()) {
        if (name.empty()) continue;  // the dice render layer is no object of the tree
        if (const zv::ClassInfo* c = Launcher::classNamed(name)) expected.push_back(c->name());
        else EXPECT_TRUE(logged("[Launcher] " + std::string(name) + " is not part of this build: skipped")) << name;
    }
    // Objects outside the expected list are passed over, so other objects may come in between. A
    // service created twice or out of turn still shows, since its name is kept each time it
    // occurs.
    for (zvAttachable* a : app->_createdObjects)
        if (zvObject* o = a->asAttachedObject(); o && o->classInfo().name() != "ShellJournal") {
            const std::string n = o->classInfo().name();
            if (n == "Launcher" || std::find(expected.begin(), expected.end(), n) != expected.end()) created.push_back(n);
        }
    // The Launcher is not taken from creationOrder(), yet it has to stand before the services.
    expected.insert(expected.begin(), "Launcher");
    EXPECT_THAT(created, ElementsAreArray(expected));
    EXPECT_NE(std::find(created.begin(), created.end(), "ConsoleStandIn"), created.end());
    EXPECT_EQ(Launcher::creationOrder().front(), "Scene");
    EXPECT_EQ(Launcher::creationOrder().back(), "ConsoleCommands");

    // While it is up, the picture keeps to the stage's width.
    runtime->setStageSize(1366, 768);
    host->pumpEvents();
    ASSERT_NE(picture(), nullptr);
    // The small picture is 1024 pixels wide, so a 1366 wide stage needs a scale of about 1.334.
    EXPECT_FLOAT_EQ(picture()->scaleX * 1024, 1366);
}

TEST_F(LauncherTest, OnlyAStageExactly2048WideShowsTheHighResolutionPicture) {
    // One pixel to either side of 2048 gives the small picture, and 2048 x 1152 gives the large
    // one, so the height plays no part.
    const struct {
        int width, height;
        bool high;
    } cases[] = {{2047, 1536, false}, {2048, 1536, true}, {2049, 1536, false}, {2048, 1152, true},
                 {1024, 768, false},  {1366, 768, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        tnScene::stage().setSize(c.width, c.height);
        Launcher::tempScreen();
        ASSERT_NE(picture(), nullptr);
        ASSERT_TRUE(picture()->image);
        EXPECT_EQ(Launcher::highResolution(), c.high);
        EXPECT_EQ(picture()->image->width, c.high ? 2048 : 1024);
        // A 4:3 shape tested in whole numbers: 768 * 4 and 1024 * 3 are both 3072.
        EXPECT_EQ(picture()->image->height * 4, picture()->image->width * 3);
        EXPECT_FLOAT_EQ(picture()->scaleX * picture()->image->width, c.width) << "as wide as the stage";
        EXPECT_FLOAT_EQ(picture()->scaleY, picture()->scaleX) << "its shape kept";
        EXPECT_EQ(tnScene::stage().children().back().get(), Launcher::load());
        // A weak pointer, so that the test itself does not keep the pixels alive when done() drops
        // them.
        std::weak_ptr<const zvp::Image> pixels = picture()->image;
        Launcher::done();
        EXPECT_FALSE(Launcher::loading());
        EXPECT_EQ(Launcher::load(), nullptr);
        EXPECT_TRUE(pixels.expired()) << "its pixels are freed";
    }
}

}  // namespace

ZV_REGISTER(ConsoleStandIn, "tests", 0)
void ConsoleStandIn::bind(zv::Binder<ConsoleStandIn>&) {}
