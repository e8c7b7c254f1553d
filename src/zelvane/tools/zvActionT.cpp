#include "zelvane/tools/zvActionT.h"

#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvTimeAction.h"

ZV_REGISTER(zvActionT, "zelvane.tools", zv::IRecyclable)

namespace {
zv::Value delayed(zvActionT& t, zv::Args a, double scale, bool frames) {
    if (a.size() < 2) return zv::Value();
    const double n = a[0].toNumber() * scale;
    const std::string m = a[1].toString();
    if (frames) t.delayF(n, m, a.subspan(2));
    else t.delayMS(n, m, a.subspan(2));
    return zv::Value();
}
}  // namespace

void zvActionT::bind(zv::Binder<zvActionT>& b) {
    b.raw("delayMS", [](zvActionT& t, zv::Args a) { return delayed(t, a, 1, false); })
        .raw("delayS", [](zvActionT& t, zv::Args a) { return delayed(t, a, 1000, false); })
        .raw("delayF", [](zvActionT& t, zv::Args a) { return delayed(t, a, 1, true); })
        .ZV_METHOD(zvActionT, cancel)
        .ZV_METHOD(zvActionT, clear)
        .ZV_METHOD(zvActionT, onPause)
        .ZV_METHOD(zvActionT, onResume);
}

void zvActionT::delayMS(double ms, const std::string& method, zv::Args args) {
    auto* c = static_cast<zvPendingCall*>(zvFactory::create(&zvTimeAction::staticClass(), this));
    if (c) c->setup(ms, method, args);
}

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
