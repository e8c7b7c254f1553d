/*
 * Keeps the one installed extension in a function-local static that shares ownership; support
 * simply means the pointer is set, and instance lends it without ownership.
 */
#include "platform/NativeMobileExtension.h"

namespace zvp {

namespace {
std::shared_ptr<NativeMobileExtension>& installed() {
    static std::shared_ptr<NativeMobileExtension> e;
    return e;
}
}  // namespace

bool NativeMobileExtension::isSupported() { return installed() != nullptr; }

NativeMobileExtension* NativeMobileExtension::instance() { return installed().get(); }

void NativeMobileExtension::install(std::shared_ptr<NativeMobileExtension> extension) {
    installed() = std::move(extension);
}

}  // namespace zvp
