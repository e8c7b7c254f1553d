/*
 * Resets the framework's process-wide state in a fixed order and keeps the list of extra reset
 * functions that other statics add. The added functions run while the clock and main loop are
 * still in place.
 */
#include "zelvane/zv.h"

#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFieldSnapshot.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvAssetT.h"
#include "zelvane/tools/zvDataT.h"
#include "zelvane/tools/zvSoundT.h"
#include "zelvane/tools/zvTagT.h"
#include "zelvane/tools/zvScreenT.h"
#include "platform/tween/Tweener.h"
#include <vector>

namespace zv {

// A function-local static, so it exists whichever static initialiser registers first.
std::vector<void (*)()>& resetHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

// The result lets a static constant's initialiser make the call. Hooks stay listed, so each later
// reset runs them again.
bool addResetHook(void (*hook)()) {
    resetHooks().push_back(hook);
    return true;
}

void resetForTests() {
    zvFactory::resetForTests();
    zvFieldSnapshot::resetForTests();
    zvTime::shutdown();
    Globals::reset();
    tn3DScene::resetForTests();
    tnScene::resetForTests();
    zvTagT::resetForTests();
    zvScreenT::resetForTests();
    zvp::Tweener::global().clear();
    for (auto hook : resetHooks()) hook();
    setClock(nullptr);
    MainLoop::reset();
    zvURLLoader::resetForTests();
    zvAssetT::resetForTests();
    zvDataT::resetForTests();
    zvSoundT::resetForTests();
    zvCommandManager::DeleteInstance();
}

}  // namespace zv
