#include "zelvane/zvApp.h"

#include <stdexcept>

#include "zelvane/core/zvDevice.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvTime.h"

namespace {
zvApp*& root() {
    static zvApp* r = nullptr;
    return r;
}
struct SceneBoot {
    void (*beforeDevice)() = nullptr;
    void (*afterSetup)() = nullptr;
};
SceneBoot& sceneBoot() {
    static SceneBoot b;
    return b;
}
}  // namespace

zvApp::zvApp(void* stage, const zv::ClassInfo* launcher) {
    if (root()) throw std::runtime_error("multiple zvApps created");
    stage_ = stage;  // the runtime adds the root to its stage
    launcher_ = launcher;
    tabChildren_ = false;
    root() = this;
}

zvApp::~zvApp() {
    // The tree goes with its root: every object under it is released (its hooks run, its pending
    // calls and states go back), then the memory of released and idle pooled objects is freed,
    // so nothing the run made outlives it.
    releaseCreatedObjects(nullptr);
    zvFactory::poolRecycledObjects();
    zvFactory::collectGarbage();
    zvFactory::poolRecycledObjects();
    zvFactory::flushAll();
    // A pooled object that kept parts of itself lets them go as it is freed: they pool or wait too.
    zvFactory::collectGarbage();
    zvFactory::poolRecycledObjects();
    zvFactory::flushAll();
    if (root() == this) root() = nullptr;
    for (zvAttachable* a : _createdObjects) a->forgetCreator();
}

void zvApp::boot() {
    zvTime::start();
    if (sceneBoot().beforeDevice) sceneBoot().beforeDevice();
    create<zvDevice>();
    onSetup();
    if (sceneBoot().afterSetup) sceneBoot().afterSetup();
}

void zvApp::setSceneBoot(void (*beforeDevice)(), void (*afterSetup)()) {
    sceneBoot() = {beforeDevice, afterSetup};
}

zvApp* zvApp::that() { return root(); }

zvObject* zvApp::create(const zv::ClassInfo& type) { return zvFactory::create(&type, root()); }

void zvApp::gpuReady() {
    if (zvApp* r = root()) r->launch();
}

void zvApp::launch() {
    if (launched_) return;
    launched_ = true;
    if (launcher_) zvFactory::create(launcher_, this);
    onCreate();
}

void zvApp::releaseCreatedObjects(const zv::ClassInfo* type) {
    const std::vector<zvAttachable*> snapshot = _createdObjects;
    for (zvAttachable* a : snapshot) {
        zvObject* o = a->asAttachedObject();
        if (o && (!type || o->classInfo().isA(*type))) o->release();
    }
}

void zvApp::resetRoot() { root() = nullptr; }
