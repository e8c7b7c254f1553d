#pragma once
// An OpenGL 3.3 core context without any window or display server: Mesa's EGL surfaceless platform
// (llvmpipe when there is no GPU), falling back to the EGL device platform. Drawing goes to
// framebuffer objects only.
#include <memory>
#include <string>

namespace zvp {

class EglContext {
public:
    // Makes the context current and loads the GL entry points; null with the reason on failure.
    static std::unique_ptr<EglContext> create(std::string* error = nullptr);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent();
    std::string renderer() const;  // GL_RENDERER, e.g. "llvmpipe (LLVM 15...)"

private:
    EglContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace zvp
