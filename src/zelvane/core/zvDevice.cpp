#include "zelvane/core/zvDevice.h"

#include "zelvane/core/zvRuntime.h"
#include "zelvane/core/zvGlobals.h"

ZV_REGISTER(zvDevice, "zelvane.core", zv::ISingleton)

void zvDevice::bind(zv::Binder<zvDevice>& b) { b.method<&zvDevice::onCreate>("onCreate"); }

void zvDevice::onCreate() {
    if (zv::runtime().supportsTouch) zv::Globals::set("TOUCH_INPUT", true, this);
    else zv::Globals::set("MOUSE_INPUT", true, this);
}
