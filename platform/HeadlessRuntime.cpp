/*
 * Stands in for a window: events come from inject and the setters, and the screen is a framebuffer
 * object on an offscreen context. Injected events and posted work wait in two queues under one
 * mutex, and adding to either wakes waitEvent. The consumer then takes events with pollEvent and
 * runs the work with drainPosted. If GL cannot be set up, the object still works without it and
 * glError says why.
 */
#include "platform/HeadlessRuntime.h"

#include <chrono>

#include "platform/EglContext.h"
#include "platform/GlApi.h"

namespace zvp {

using namespace gl;

HeadlessRuntime::HeadlessRuntime(const HeadlessOptions& options) : options_(options) {
    // A side below 1 is raised to 1, so the stage and its renderbuffers are never empty.
    if (options_.width < 1) options_.width = 1;
    if (options_.height < 1) options_.height = 1;
    if (!options_.gl) return;
    limitSoftwareRasterThreads(4);
    egl_ = EglContext::create(&glError_);
    if (!egl_) return;
    if (!makeScreen()) {
        glError_ = "the offscreen screen framebuffer is incomplete";
        egl_.reset();
    }
}

HeadlessRuntime::~HeadlessRuntime() {
    if (egl_) {
        // GL object names belong to a context, so this one must be current before they are
        // deleted.
        egl_->makeCurrent();
        freeScreen();
    }
}

bool HeadlessRuntime::makeCurrent() {
    return egl_ && egl_->makeCurrent();
}

bool HeadlessRuntime::makeScreen() {
    glGenRenderbuffers(1, &colorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, options_.width, options_.height);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, options_.width, options_.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &screenFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glViewport(0, 0, options_.width, options_.height);
    // A failed screen is freed at once, which sets screenFbo_ to 0 and makes hasGl() false.
    if (!complete) freeScreen();
    return complete;
}

void HeadlessRuntime::freeScreen() {
    if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    // The zeros make a second call harmless.
    screenFbo_ = colorRb_ = depthRb_ = 0;
}

void HeadlessRuntime::inject(const Event& event) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    // Notifying after the lock is released lets the woken thread take the mutex without waiting
    // for this one.
    wake_.notify_all();
}

void HeadlessRuntime::setStageSize(int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width == options_.width && height == options_.height) return;
    // Must be read before the size changes, or there is nothing to compare the new orientation
    // with.
    const Orientation before = orientation();
    options_.width = width;
    options_.height = height;
    if (egl_ && screenFbo_) {
        freeScreen();
        makeScreen();
    }
    Event resize;
    resize.type = EventType::Resize;
    resize.width = width;
    resize.height = height;
    resize.orientation = orientation();
    inject(resize);
    // Resize is already queued, so a turn is seen second, with the same new size.
    if (orientation() != before) {
        Event turn = resize;
        turn.type = EventType::OrientationChange;
        inject(turn);
    }
}

size_t HeadlessRuntime::queuedEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

bool HeadlessRuntime::pollEvent(Event& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
}

bool HeadlessRuntime::waitEvent(int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return !events_.empty() || !posted_.empty(); };
    // A timeout of zero or less only reports the present state and does not sleep.
    if (ready() || timeoutMs <= 0) return ready();
    // The condition is tested again after each wake, so a spurious one does not end the wait
    // early.
    return wake_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

void HeadlessRuntime::post(std::function<void()> work) {
    {
        // Under the same lock as waitEvent's check, so a wake cannot slip between check and sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.post(std::move(work));
    }
    wake_.notify_all();
}

int HeadlessRuntime::drainPosted() {
    // mutex_ is not held here, so posted work can call inject without a deadlock on it.
    return posted_.drain();
}

bool HeadlessRuntime::requestQuit() {
    // A refusal queues nothing; otherwise the request is just an event that the app has to handle.
    if (!options_.canQuit) return false;
    Event quit;
    quit.type = EventType::Quit;
    inject(quit);
    return true;
}

void HeadlessRuntime::startTextInput(int x, int y, int width, int height) {
    textInput_ = true;
    textRect_ = {x, y, width, height};
}

void HeadlessRuntime::present() {
    ++presents_;
    // There is nothing to swap; glFinish blocks until the drawing is complete. Presents are
    // counted without GL too.
    if (hasGl()) glFinish();
}

}  // namespace zvp
