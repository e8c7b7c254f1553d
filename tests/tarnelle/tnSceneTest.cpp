/*
 * Boots the app on a headless runtime without GL and checks what gets created, and in which order,
 * by joining class names in creation order into one string. The runtime goes to tnScene before
 * zv::init, and app is deleted before the runtime, which is held here and lent out as a raw
 * pointer.
 */
#include <gmock/gmock.h>

#include "support/SceneFixture.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/zvElement.h"

using ::testing::ElementsAre;

namespace {
// A file global that outlives a test, so the boot test clears it first. One entry per onSetup()
// call, hence the single expected string also proves a single call.
std::vector<std::string> setupSaw;
class RecordingApp : public zvApp {
public:
    using zvApp::zvApp;
    void onSetup() override {
        std::string s;
        for (auto* a : _createdObjects) s += a->asAttachedObject()->className() + " ";
        setupSaw.push_back(s);
    }
};
std::string classesUnder(const zvHolder& h) {
    std::string s;
    for (auto* a : h._createdObjects) s += a->asAttachedObject()->className() + " ";
    return s;
}
}  // namespace

class tnSceneTest : public FrameworkTest {
protected:
    void TearDown() override {
        delete app;
        FrameworkTest::TearDown();
        runtime.reset();
    }
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    zvApp* app = nullptr;
};

TEST_F(tnSceneTest, TheSceneLayerTakesItsPlacesInTheBoot) {
    runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = false});
    tnScene::setRuntime(runtime.get());
    setupSaw.clear();
    app = zv::init<RecordingApp>();
    // The console's layer "DEBUG" belongs to the root.
    EXPECT_THAT(setupSaw, ElementsAre("tnScene zvConsole tnLayerNode zvDevice "));
    // The last two names are missing from the onSetup() snapshot, so those objects come after it.
    EXPECT_EQ(classesUnder(*app), "tnScene zvConsole tnLayerNode zvDevice tn3DScene tnGpuScene ");
}

TEST_F(tnSceneTest, EveryElementGetsItsSceneToolWithLinkAndGlobals) {
    runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = false});
    tnScene::setRuntime(runtime.get());
    app = zv::init<zvApp>();
    auto* e = zvApp::create<zvElement>();
    ASSERT_TRUE(e->scene);
    EXPECT_EQ(e->scene->element(), e);
    EXPECT_EQ(e->callMethod(ZV_SYM("scene")).asObject(), e->scene.get());
    EXPECT_EQ(classesUnder(*e), "zvLinkT zvGlobalsT zvSceneT ");
    // Copied out first because e->scene is empty once the element is released.
    zvSceneT* tool = e->scene;
    e->release();
    EXPECT_FALSE(e->scene);
    EXPECT_TRUE(tool->released);
}
