/*
 * Stands in for a missing object: reads and calls are logged and answered with this same object,
 * so a chain of them goes on, while tests and deletions answer false. The object is made on the
 * first instance() call.
 */
#include "zelvane/utils/zvNull.h"

ZV_REGISTER(zvNull, "zelvane.utils", 0)

void zvNull::bind(zv::Binder<zvNull>&) {}

namespace {
zvNull*& slot() {
    static zvNull* n = nullptr;
    return n;
}
zv::List argList(zv::Args args) {
    zv::List l;
    for (const zv::Value& v : args) l.push(v);
    return l;
}
}  // namespace

zvNull::zvNull() { _isNull = true; }

zvNull* zvNull::instance() {
    // Made with plain new, so its class record is filled in by hand here.
    if (!slot()) {
        slot() = new zvNull();
        slot()->_class = &staticClass();
    }
    return slot();
}

// Only the pointer is dropped; the next instance() call makes a new object.
void zvNull::reset() { slot() = nullptr; }  // its memory goes with every other object's on reset

zv::Value zvNull::getProperty(std::string_view name) {
    zv::log("getProperty failed on NULL:", name);
    return zv::Value(static_cast<zvObject*>(this));
}

void zvNull::setProperty(std::string_view name, const zv::Value& v) { zv::log("setProperty failed on NULL:", name, v); }

bool zvNull::hasProperty(std::string_view name) {
    zv::log("hasProperty failed on NULL:", name);
    return false;
}

bool zvNull::deleteProperty(std::string_view name) {
    zv::log("deleteProperty failed on NULL:", name);
    return false;
}

zv::Value zvNull::callProperty(zv::Symbol name, zv::Args args) {
    zv::log("callProperty failed on NULL:", name.str(), argList(args));
    return zv::Value(static_cast<zvObject*>(this));
}
