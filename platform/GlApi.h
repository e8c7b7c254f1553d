/*
 * Keeps the GL functions in one list macro that is expanded three ways: here into extern
 * declarations, in the source file into null pointers, and inside load into lookups by name. The
 * pointers are plain globals, one set for the process, so a later load overwrites them for all
 * users. Calling one before load has filled it is a call through null. The context must be current
 * on the calling thread when load runs, because the version is queried through the new pointers.
 */
#pragma once
// The OpenGL 3.3 core entry points the platform uses, loaded at run time from whichever context is
// current (SDL window or EGL offscreen). Call them as gl::glClear(...).
#include <GL/glcorearb.h>

#include <string>

namespace zvp::gl {

// To add a function, add one X(type, name) line; declaration, definition and lookup follow from
// it. The name must be the exact GL name, as it also becomes the string given to the loader:
// X(PFNGLCLEARPROC, glClear) leads to a variable glClear and a lookup of "glClear". Each entry is
// required, so a single one that the loader cannot find makes load fail. Every line but the last
// needs its trailing backslash.
#define ZVP_GL_FUNCTIONS(X)                                          \
    X(PFNGLGETSTRINGPROC, glGetString)                               \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                           \
    X(PFNGLGETERRORPROC, glGetError)                                 \
    X(PFNGLVIEWPORTPROC, glViewport)                                 \
    X(PFNGLCLEARCOLORPROC, glClearColor)                             \
    X(PFNGLCLEARPROC, glClear)                                       \
    X(PFNGLENABLEPROC, glEnable)                                     \
    X(PFNGLDISABLEPROC, glDisable)                                   \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)               \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)       \
    X(PFNGLSCISSORPROC, glScissor)                                   \
    X(PFNGLCOLORMASKPROC, glColorMask)                               \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                               \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                           \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                     \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                           \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                       \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                             \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                       \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                       \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                     \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                           \
    X(PFNGLREADPIXELSPROC, glReadPixels)                             \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                             \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                       \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                             \
    X(PFNGLBUFFERDATAPROC, glBufferData)                             \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                   \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)             \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)   \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)           \
    X(PFNGLCREATESHADERPROC, glCreateShader)                         \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                         \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                       \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                 \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                         \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                       \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                         \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)             \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                           \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)               \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                       \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)             \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                               \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                               \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                             \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                 \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                         \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                   \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)             \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                   \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)         \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)   \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)     \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                 \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)           \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                 \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)           \
    X(PFNGLFINISHPROC, glFinish)

// With extern, each including file refers to the same variable, whose storage is in the source
// file. The namespace keeps these names apart from global GL functions of the same name.
#define ZVP_GL_DECLARE(type, name) extern type name;
// The helper macro is removed after use, while the list macro stays defined because the source
// file expands it again.
ZVP_GL_FUNCTIONS(ZVP_GL_DECLARE)
#undef ZVP_GL_DECLARE

using ProcLoader = void* (*)(const char* name);

// Loads every entry point through the loader of the current context and checks for 3.3 or later.
// On failure the error names what is missing.
bool load(ProcLoader loader, std::string* error = nullptr);
// Tells whether the latest load succeeded. Each load clears the flag first, so a failed second
// load turns it false again. It does not tell which context is current or whether the one used for
// loading still exists.
bool loaded();

}  // namespace zvp::gl
