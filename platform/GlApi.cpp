/*
 * Defines the GL function pointers and fills them through a loader, then accepts the context only
 * if its version is 3.3 or later.
 */
#include "platform/GlApi.h"

#include <cstdio>

namespace zvp::gl {

#define ZVP_GL_DEFINE(type, name) type name = nullptr;
ZVP_GL_FUNCTIONS(ZVP_GL_DEFINE)
#undef ZVP_GL_DEFINE

namespace {
bool g_loaded = false;
}

bool load(ProcLoader loader, std::string* error) {
    g_loaded = false;
    std::string missing;
// #name turns the listed name into the string to look up; misses are gathered so that one error
// names them all.
#define ZVP_GL_LOAD(type, name)                                     \
    name = reinterpret_cast<type>(loader(#name));                   \
    if (!name) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    ZVP_GL_FUNCTIONS(ZVP_GL_LOAD)
#undef ZVP_GL_LOAD
    if (!missing.empty()) {
        if (error) *error = "missing GL entry points: " + missing;
        return false;
    }
    GLint major = 0, minor = 0;
    // Needs the pointers just loaded, so it comes after the check for missing ones.
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3)) {
        if (error) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "OpenGL 3.3 needed, context gives %d.%d", major, minor);
            *error = buf;
        }
        return false;
    }
    g_loaded = true;
    return true;
}

bool loaded() { return g_loaded; }

}  // namespace zvp::gl
