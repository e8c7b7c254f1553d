#pragma once
// The real runtime: an SDL2 window with an OpenGL 3.3 core context (depth buffer; 2x multisampling
// when a GPU draws it, none on a software renderer, where it only doubles the cost of every pixel),
// its events, and the device facts SDL can tell.
#include <SDL2/SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/IRuntime.h"
#include "platform/PostQueue.h"
#include "platform/SdlEventTranslator.h"

namespace zvp {

struct SdlOptions {
    std::string title = "Zelvane";
    // The window's class on the desktop (what task bars group and name it by).
    std::string appName = "Zelvane";
    int width = 1024;  // window size in points
    int height = 768;
    int minWidth = 0;  // smallest size the user may give the window; 0: no limit
    int minHeight = 0;
    bool multisample = true;
    bool vsync = true;
    bool hidden = false;
    // Threads of a software rasteriser, if one draws (see limitSoftwareRasterThreads).
    int softwareRasterThreads = 4;
};

struct Image;

class SdlRuntime : public IRuntime {
  public:
    // Null with the reason when there is no display, no video device or no GL 3.3 context. Without
    // DISPLAY or WAYLAND_DISPLAY there is no display, unless SDL_VIDEODRIVER names a driver: SDL
    // would otherwise fall back to its offscreen driver and the window would be invisible.
    static std::unique_ptr<SdlRuntime> create(const SdlOptions& options = {}, std::string* error = nullptr);
    ~SdlRuntime() override;

    // Whether a window can be shown here; the reason when not.
    static bool displayAvailable(std::string* why = nullptr);
    // Whether GL_RENDERER names a renderer that draws on the processor (llvmpipe, softpipe...).
    static bool isSoftwareRenderer(const std::string& glRenderer);

    int multisampleSamples() const { return samples_; }
    const std::string& glRenderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    // The picture the desktop shows for the window (title bar, task bar).
    bool setIcon(const Image& icon);

    bool pollEvent(Event& out) override;
    bool waitEvent(int timeoutMs) override;
    void post(std::function<void()> work) override;
    int drainPosted() override { return posted_.drain(); }
    Size stageSize() const override { return translator_.stage(); }
    float dpi() const override;
    Size screenResolution() const override;
    void setKeepAwake(bool on) override;
    bool keepAwake() const override;
    bool requestQuit() override;
    void setCursor(Cursor cursor) override;
    Cursor cursor() const override { return cursor_; }
    bool hasTouch() const override;
    bool hasMouse() const override { return true; }  // a desktop always has a pointer
    void startTextInput(int x, int y, int width, int height) override;
    void stopTextInput() override;
    bool textInputActive() const override;
    std::string clipboardText() const override;
    void setClipboardText(const std::string& text) override;
    bool hasGl() const override { return context_ != nullptr; }
    unsigned screenFramebuffer() const override { return 0; }
    void present() override;
    std::string appFolder() const override;

  private:
    SdlRuntime() = default;
    void take(const SDL_Event& e);
    void refreshSizes(uint32_t timestamp, bool emit);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
    SDL_Cursor* hand_ = nullptr;
    Cursor cursor_ = Cursor::Arrow;
    uint32_t wakeEvent_ = 0;
    int samples_ = 0;
    std::string renderer_;
    SdlEventTranslator translator_;
    std::deque<Event> pending_;
    std::vector<Event> scratch_;
    PostQueue posted_;
    std::string clipboard_;
    bool localClipboard_ = false;  // the video driver refused the last copy
};

}  // namespace zvp
