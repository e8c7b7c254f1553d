#pragma once
// The application root: creator of everything made through zv::create, and the boot order.
#include "zelvane/zvObject.h"

class zvApp : public zvHolder {
public:
    /// Becomes the root; throws "multiple zvApps created" when one exists. `stage` is the
    /// runtime's top display container (may be null headless).
    explicit zvApp(void* stage = nullptr, const zv::ClassInfo* launcher = nullptr);
    /// Releases everything under the root and frees released and pooled objects.
    ~zvApp() override;
    zvApp(const zvApp&) = delete;
    zvApp& operator=(const zvApp&) = delete;

    /// The rest of the boot: frame clock, tnScene, zvConsole, zvDevice, onSetup, tn3DScene, tnGpuScene.
    /// Runs after construction so that the document class's hooks are its own.
    void boot();

    static zvApp* that();
    static zvObject* create(const zv::ClassInfo& type);
    template <class T>
    static T* create() { return static_cast<T*>(create(T::staticClass())); }
    /// Called once per run when the GPU 2D root exists: launches the app.
    static void gpuReady();
    void launch();
    void releaseCreatedObjects(const zv::ClassInfo* type = nullptr);

    void* stage() const { return stage_; }
    bool tabChildren() const { return tabChildren_; }
    bool launched() const { return launched_; }

    /// Hooks of the document class.
    virtual void onSetup() {}
    virtual void onCreate() {}

    /// Forgets the root without running anything (test reset).
    static void resetRoot();

private:
    void* stage_ = nullptr;
    const zv::ClassInfo* launcher_ = nullptr;
    bool tabChildren_ = true;
    bool launched_ = false;
};
