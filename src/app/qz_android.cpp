/*
 * Two start-up hooks: onSetup sets process-wide switches and shows the temporary screen, and
 * onCreate hands over to the Launcher.
 */
#include "app/qz_android.h"

#include "app/Launcher.h"
#include "platform/IRuntime.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnScene.h"
#include "zelvane/zv.h"
#if __has_include("zelvane/externals/kw/Skelvin.h")
#include "zelvane/externals/kw/Skelvin.h"
#define ZV_HAS_REPORT_CLIENT 1
#endif

void qz_android::onSetup() {
    // Without a runtime the keep-awake request is simply left out.
    if (zvp::IRuntime* rt = tnScene::runtime()) rt->setKeepAwake(true);
    tnGpuScene::handleLostContext = true;
#ifdef ZV_HAS_REPORT_CLIENT
    Skelvin::BUILD_TAG = BUILD_TAG;
#endif
    Launcher::tempScreen();
}

void qz_android::onCreate() { zv::create<Launcher>(); }
