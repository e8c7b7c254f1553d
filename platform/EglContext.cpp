/*
 * Opens an EGL display that needs no window system, creates an OpenGL 3.3 core context on it and
 * makes it current without a surface. The order in create matters: display, API binding, context,
 * make current, and only then the GL function pointers, whose loading queries the current context.
 * Failures after the display is open return null and leave the cleanup to the destructor of the
 * half-built object. The loaded pointers are globals of zvp::gl, shared by the whole process.
 */
#include "platform/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "platform/GlApi.h"

namespace zvp {

namespace {

void* eglLoader(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// GL drivers keep allocations reachable only from their own globals; if glvnd unloads them at exit
// the leak checker sees those blocks as lost. Pinning the driver libraries keeps them loaded (they
// stay for the life of the process anyway), so the checker can see what still points at them.
void pinDriverLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            // The main program is reported with an empty name, so it is passed over; returning 0
            // keeps the iteration going.
            const char* name = info->dlpi_name;
            if (!name || !*name) return 0;
            if (std::strstr(name, "/dri/") || std::strstr(name, "mesa") || std::strstr(name, "LLVM") ||
                std::strstr(name, "glapi") || std::strstr(name, "gallium")) {
                // RTLD_NOLOAD loads nothing new and only finds a library that is already there;
                // RTLD_NODELETE then marks it as never to be unloaded.
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

EGLDisplay openDisplay(std::string* why) {
    // Asked without a display, EGL returns its client extensions, or null when it does not support
    // that query.
    const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!ext || !getPlatformDisplay) {
        *why = "EGL has no platform extensions";
        return EGL_NO_DISPLAY;
    }
    if (std::strstr(ext, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    }
    if (std::strstr(ext, "EGL_EXT_platform_device")) {
        auto queryDevices =
            reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices && queryDevices(8, devices, &count)) {
            // At most 8 devices are tried, and the first whose display initialises wins.
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
            }
        }
    }
    *why = "no EGL surfaceless or device display could be initialised";
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::create(std::string* error) {
    std::string why;
    EGLDisplay display = openDisplay(&why);
    if (display == EGL_NO_DISPLAY) {
        if (error) *error = why;
        return nullptr;
    }
    std::unique_ptr<EglContext> ctx(new EglContext);
    ctx->display_ = display;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        if (error) *error = "EGL cannot bind the OpenGL API";
        return nullptr;
    }
    // EGL_SURFACE_TYPE defaults to the window bit; 0 lifts that demand, so configs without window
    // support match too.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // A failed call counts as no match, and the context is then created with EGL_NO_CONFIG_KHR.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configs)) configs = 0;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context =
        eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        if (error) *error = "EGL cannot create an OpenGL 3.3 core context";
        return nullptr;
    }
    ctx->context_ = context;
    if (!ctx->makeCurrent()) {
        if (error) *error = "EGL cannot make the context current without a surface";
        return nullptr;
    }
    // The context is current by now, so its driver libraries are loaded and can be found.
    pinDriverLibraries();
    if (!gl::load(eglLoader, error)) return nullptr;
    return ctx;
}

EglContext::~EglContext() {
    // An object given up before its context was made has nothing to destroy.
    if (!display_ || !context_) return;
    // Only this context is released; another one that is current on the thread stays so.
    if (eglGetCurrentContext() == context_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    // The display stays initialised: it is shared by every context of the process, and terminating
    // it would invalidate the others.
    eglDestroyContext(display_, context_);
}

bool EglContext::makeCurrent() {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_));
}

std::string EglContext::renderer() const {
    // The pointer is null until gl::load has run, and glGetString itself gives null without a
    // current context; both end as an empty string.
    const GLubyte* s = gl::glGetString ? gl::glGetString(GL_RENDERER) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace zvp
