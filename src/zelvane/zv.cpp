#include "zelvane/zv.h"

#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/tools/zvTagT.h"
#include "zelvane/tools/zvScreenT.h"
#include "platform/tween/Tweener.h"

namespace zv {

void resetForTests() {
    zvFactory::resetForTests();
    zvTime::shutdown();
    Globals::reset();
    tn3DScene::resetForTests();
    tnGpuTextureLibrary::resetForTests();
    zvTagT::resetForTests();
    zvScreenT::resetForTests();
    zvp::Tweener::global().clear();
    setClock(nullptr);
    MainLoop::reset();
}

}  // namespace zv
