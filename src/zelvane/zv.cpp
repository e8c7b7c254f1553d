#include "zelvane/zv.h"

#include "tarnelle/externals/3d/tn3DScene.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/tools/zvTagT.h"
#include "zelvane/tools/zvScreenT.h"
#include "platform/tween/Tweener.h"
#include <vector>

namespace zv {

std::vector<void (*)()>& resetHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

bool addResetHook(void (*hook)()) {
    resetHooks().push_back(hook);
    return true;
}

void resetForTests() {
    zvFactory::resetForTests();
    zvTime::shutdown();
    Globals::reset();
    tn3DScene::resetForTests();
    zvTagT::resetForTests();
    zvScreenT::resetForTests();
    zvp::Tweener::global().clear();
    for (auto hook : resetHooks()) hook();
    setClock(nullptr);
    MainLoop::reset();
}

}  // namespace zv
