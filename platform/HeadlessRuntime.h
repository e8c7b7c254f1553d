#pragma once
// The runtime without a window: tests set the stage size and inject events; with gl on, an offscreen
// GL 3.3 context (EGL, no display server) draws into a framebuffer that stands for the screen.
// Renderers made on that context must be destroyed before the runtime.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/IRuntime.h"
#include "platform/PostQueue.h"

namespace zvp {

class EglContext;

struct HeadlessOptions {
    int width = 1024;
    int height = 768;
    bool gl = false;  // make an offscreen GL context and screen framebuffer
    float dpi = 96.0f;
    Size screen{1920, 1080};
    bool touch = false;
    bool mouse = true;
    bool canQuit = true;
    std::string appFolder = "./";
};

class HeadlessRuntime : public IRuntime {
  public:
    explicit HeadlessRuntime(const HeadlessOptions& options = {});
    ~HeadlessRuntime() override;

    // Why hasGl() is false when gl was asked for (empty otherwise).
    const std::string& glError() const { return glError_; }
    // Makes this runtime's context current again (after another runtime made its own).
    bool makeCurrent();

    // Test controls. setStageSize queues Resize (and OrientationChange when it flips) like a window.
    void inject(const Event& event);
    void setStageSize(int width, int height);
    void setDpi(float dpi) { options_.dpi = dpi; }
    void setTouch(bool on) { options_.touch = on; }
    void setMouse(bool on) { options_.mouse = on; }
    void setCanQuit(bool on) { options_.canQuit = on; }
    size_t queuedEvents() const;
    int presentCount() const { return presents_; }

    // IRuntime
    bool pollEvent(Event& out) override;
    bool waitEvent(int timeoutMs) override;
    void post(std::function<void()> work) override;
    int drainPosted() override;
    Size stageSize() const override { return {options_.width, options_.height}; }
    float dpi() const override { return options_.dpi; }
    Size screenResolution() const override { return options_.screen; }
    void setKeepAwake(bool on) override { keepAwake_ = on; }
    bool keepAwake() const override { return keepAwake_; }
    bool requestQuit() override;
    void setCursor(Cursor cursor) override { cursor_ = cursor; }
    Cursor cursor() const override { return cursor_; }
    bool hasTouch() const override { return options_.touch; }
    bool hasMouse() const override { return options_.mouse; }
    void startTextInput(int x, int y, int width, int height) override;
    void stopTextInput() override { textInput_ = false; }
    bool textInputActive() const override { return textInput_; }
    std::string clipboardText() const override { return clipboard_; }
    void setClipboardText(const std::string& text) override { clipboard_ = text; }
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Rect textInputRect() const { return textRect_; }
    bool hasGl() const override { return screenFbo_ != 0; }
    unsigned screenFramebuffer() const override { return screenFbo_; }
    void present() override;
    std::string appFolder() const override { return options_.appFolder; }

  private:
    bool makeScreen();
    void freeScreen();

    HeadlessOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Event> events_;
    PostQueue posted_;
    bool keepAwake_ = false;
    bool textInput_ = false;
    Rect textRect_;
    std::string clipboard_;
    Cursor cursor_ = Cursor::Arrow;
    int presents_ = 0;

    std::unique_ptr<EglContext> egl_;
    std::string glError_;
    unsigned screenFbo_ = 0;
    unsigned colorRb_ = 0;
    unsigned depthRb_ = 0;
};

}  // namespace zvp
