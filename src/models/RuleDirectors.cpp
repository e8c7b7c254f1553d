/*
 * Finds a rule director in the class registry by its qualified name.
 */
#include "models/RuleDirectors.h"

#include <string>

#include "zelvane/zv.h"

const zv::ClassInfo* RuleDirectors::named(std::string_view qualifiedName) {
    const zv::ClassInfo* d = zv::ClassRegistry::byQualifiedName(qualifiedName);
    // A class that exists but is not a director is treated like an unknown name.
    if (!d || !d->is(zv::IDirector)) {
        zv::log("[GameSession] no director", std::string(qualifiedName));
        return nullptr;
    }
    return d;
}
