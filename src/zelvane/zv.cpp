#include "zelvane/zv.h"

#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/tools/zvTagT.h"

namespace zv {

void resetForTests() {
    zvFactory::resetForTests();
    zvTime::shutdown();
    Globals::reset();
    tn3DScene::resetForTests();
    tnScene::resetForTests();
    zvTagT::resetForTests();
    setClock(nullptr);
    MainLoop::reset();
}

}  // namespace zv
