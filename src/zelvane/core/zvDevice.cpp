/*
 * On creation sets the global TOUCH_INPUT or MOUSE_INPUT to true, by the runtime's touch support;
 * the other is not written.
 */
#include "zelvane/core/zvDevice.h"

#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/zvGlobalsT.h"

ZV_REGISTER(zvDevice, "zelvane.core", zv::ISingleton)

void zvDevice::bind(zv::Binder<zvDevice>& b) { b.method<&zvDevice::onCreate>("onCreate"); }

void zvDevice::onCreate() {
    if (zv::runtime().supportsTouch) globals->set("TOUCH_INPUT", true);
    else globals->set("MOUSE_INPUT", true);
}
