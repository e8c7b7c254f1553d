/*
 * Holds the one RuntimeInfo, built on first call, shared by reference.
 */
#include "zelvane/core/zvRuntime.h"

namespace zv {
RuntimeInfo& runtime() {
    static RuntimeInfo r;
    return r;
}
}  // namespace zv
