/*
 * Turns a delayed call by name into an object of its own: a zvTimeAction for milliseconds or a
 * zvFrameAction for ticks, created with this tool and given the delay, method name and arguments.
 * The tool holds no list in this class: cancel, pause and resume go out as whispers, while clear
 * and pending work on the created objects.
 */
#include "zelvane/tools/zvActionT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvTimeAction.h"

ZV_REGISTER(zvActionT, "zelvane.tools", zv::IRecyclable)

void zvActionT::bind(zv::Binder<zvActionT>& b) {
    b.method<&zvActionT::delayMS>("delayMS")
        .method<&zvActionT::delayS>("delayS")
        .method<&zvActionT::delayF>("delayF")
        .ZV_METHOD(zvActionT, cancel)
        .ZV_METHOD(zvActionT, clear)
        .ZV_METHOD(zvActionT, onPause)
        .ZV_METHOD(zvActionT, onResume);
}

void zvActionT::delayMS(double ms, const std::string& method, zv::Args args) {
    // The cast is unchecked, so the class created here must derive from zvPendingCall. When
    // creation gives null, the call is dropped without a log line.
    auto* c = static_cast<zvPendingCall*>(zvFactory::create(&zvTimeAction::staticClass(), this));
    if (c) c->setup(ms, method, args);
}

// Seconds share the millisecond path: 1.5 becomes 1500.
void zvActionT::delayS(double s, const std::string& method, zv::Args args) { delayMS(s * 1000, method, args); }

void zvActionT::delayF(double ticks, const std::string& method, zv::Args args) {
    auto* c = static_cast<zvPendingCall*>(zvFactory::create(&zvFrameAction::staticClass(), this));
    if (c) c->setup(ticks, method, args);
}

void zvActionT::cancel(const std::string& method) {
    static const zv::Symbol cancelSym = zv::Symbol::intern("cancel");
    whisper(cancelSym, method);
}

void zvActionT::clear() { releaseCreatedObjects(); }

void zvActionT::onPause() {
    static const zv::Symbol s = zv::Symbol::intern("pause");
    whisper(s);
}

void zvActionT::onResume() {
    static const zv::Symbol s = zv::Symbol::intern("resume");
    whisper(s);
}

size_t zvActionT::pending() const { return _createdObjects.size(); }
