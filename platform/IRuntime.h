#pragma once
// What the game needs from the outside world's application runtime: the stage, its events, a queue of
// work posted from other threads, and a few device facts. Two backends: SdlRuntime and HeadlessRuntime.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Event.h"

namespace zvp {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

enum class Cursor : uint8_t { Arrow, Hand };

class IRuntime {
  public:
    virtual ~IRuntime() = default;

    // Takes the next event; false when none is queued.
    virtual bool pollEvent(Event& out) = 0;
    // Blocks until an event or posted work is ready, or the timeout runs out (0: just look).
    // Returns at once when something is already queued; true when something is ready.
    virtual bool waitEvent(int timeoutMs) = 0;
    // Thread-safe: queues work for the main thread and wakes a pending waitEvent.
    virtual void post(std::function<void()> work) = 0;
    // Main thread: runs the posted work in the order it came; returns how many ran.
    virtual int drainPosted() = 0;

    // Stage size in pixels (the drawable size; the stage never scales).
    virtual Size stageSize() const = 0;
    Orientation orientation() const {
        const Size s = stageSize();
        return orientationOf(s.width, s.height);
    }
    // Screen dots per inch, and the screen's resolution in pixels.
    virtual float dpi() const = 0;
    virtual Size screenResolution() const = 0;

    virtual void setKeepAwake(bool on) = 0;
    virtual bool keepAwake() const = 0;

    // Asks the platform to close the app. Returns false when this platform cannot quit by itself;
    // otherwise a Quit event follows.
    virtual bool requestQuit() = 0;

    virtual void setCursor(Cursor cursor) = 0;
    virtual Cursor cursor() const = 0;

    virtual bool hasTouch() const = 0;
    virtual bool hasMouse() const = 0;

    // Native text entry: while on, TextInput events arrive; the rectangle (stage pixels) tells the
    // platform where the field is (for an on-screen keyboard or an input method window).
    virtual void startTextInput(int x, int y, int width, int height) = 0;
    virtual void stopTextInput() = 0;
    virtual bool textInputActive() const = 0;
    // The system clipboard's text (UTF-8); copy and paste of text fields go through it.
    virtual std::string clipboardText() const = 0;
    virtual void setClipboardText(const std::string& text) = 0;

    // Drawing: whether a GL 3.3 context exists, the framebuffer that stands for the screen
    // (0 for a window), and the end of a frame.
    virtual bool hasGl() const = 0;
    virtual unsigned screenFramebuffer() const = 0;
    virtual void present() = 0;

    // The folder the application runs from (with a trailing slash).
    virtual std::string appFolder() const = 0;
};

// Bytes of memory the process holds (resident set), and the part of the heap allocator's pool that is
// free; 0 where the platform cannot tell.
struct MemoryFigures {
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
};
MemoryFigures processMemory();
// Hands the heap's free pages back to the system (after the big, short-lived buffers of a load).
void returnFreeMemory();
// A software rasteriser (Mesa's llvmpipe) starts one thread per processor; a 2D game at window
// size needs few. Sets the limit for contexts made after the call, unless the user set one.
void limitSoftwareRasterThreads(int threads);

}  // namespace zvp
