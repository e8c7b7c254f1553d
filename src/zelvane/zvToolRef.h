#pragma once
// A tool whose class a layer above the framework defines: the framework holds and releases it as a
// zvTool, while code that sees the full class reads it typed (`e->scene->createGpuSpriteNode(...)`).
// The typed reads are templates, so they are only compiled where T is complete.
#include <cstddef>

class zvTool;

template <class T>
class zvToolRef {
public:
    zvToolRef() = default;
    zvToolRef& operator=(zvTool* t) {
        tool_ = t;
        return *this;
    }
    zvToolRef& operator=(std::nullptr_t) {
        tool_ = nullptr;
        return *this;
    }

    zvTool* tool() const { return tool_; }
    explicit operator bool() const { return tool_ != nullptr; }

    T* get() const { return static_cast<T*>(tool_); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }

private:
    zvTool* tool_ = nullptr;
};
