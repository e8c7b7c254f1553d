/*
 * Owns the SDL window, its OpenGL context and the cursors, and feeds input to the game. SDL events
 * go through the translator into a pending queue that pollEvent empties one at a time, while work
 * posted with post waits in a separate queue until drainPosted runs it. waitEvent sleeps until
 * either queue has something, and post pushes an SDL event to wake it. create must succeed before
 * anything else is used; it builds the object step by step, and the destructor copes with one that
 * is only partly built.
 */
#include "platform/SdlRuntime.h"

#include <cctype>

#include "platform/GlApi.h"
#include "platform/Image.h"

namespace zvp {

namespace {
// Gives gl::load a plain function to look up entry points with. It is used once a context is
// current, since on some platforms SDL finds GL functions only then.
void* sdlLoader(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
}  // namespace

// A driver named by hint or environment settles the matter; otherwise one non-empty display
// variable is enough. An empty variable counts as unset.
bool SdlRuntime::displayAvailable(std::string* why) {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the environment's SDL_VIDEODRIVER too
    if (driver && *driver) return true;                       // asked for by name: trusted
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = SDL_getenv(var);
        if (v && *v) return true;
    }
    if (why) *why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

// Compares in lower case and by substring, so a name with version details around "llvmpipe" still
// matches. The cast to unsigned char is needed because tolower is undefined for negative values.
bool SdlRuntime::isSoftwareRenderer(const std::string& glRenderer) {
    std::string r = glRenderer;
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"})
        if (r.find(word) != std::string::npos) return true;
    return false;
}

std::unique_ptr<SdlRuntime> SdlRuntime::create(const SdlOptions& options, std::string* error) {
    // Adds SDL's own message when there is one. Failures that SDL knows nothing about set the
    // error directly instead.
    auto fail = [error](const std::string& why) {
        if (error) *error = why + (SDL_GetError()[0] ? std::string(": ") + SDL_GetError() : "");
        return nullptr;
    };
    std::string noDisplay;
    if (!displayAvailable(&noDisplay)) {
        if (error) *error = noDisplay;
        return nullptr;
    }
    limitSoftwareRasterThreads(options.softwareRasterThreads);
    // The desktop groups and names windows by their class; SDL takes it from these.
    SDL_SetHint(SDL_HINT_APP_NAME, options.appName.c_str());
    // The last argument, 0, keeps a value the user has already set in the environment.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", options.appName.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appName.c_str(), 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no video device");
    // From here on, each early return destroys rt, whose destructor releases what exists and
    // balances SDL_InitSubSystem.
    std::unique_ptr<SdlRuntime> rt(new SdlRuntime);

    // Made hidden, so that a window remade with multisampling never flashes on the screen. The first
    // window has none: multisampling is worth its cost on a GPU only, and which renderer draws is
    // known only once a context exists.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    // The attributes must be set before the window is created, because they choose its pixel
    // format. The members of rt change only on success; if the context fails, the window just made
    // is destroyed here.
    const auto make = [&](int samples) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         options.width, options.height, flags);
        SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
        if (w && !c) SDL_DestroyWindow(w);
        if (!c) return false;
        rt->window_ = w;
        rt->context_ = c;
        rt->samples_ = samples;
        return true;
    };
    // The context goes before its window. Clearing both members matters: if no later attempt
    // succeeds, the check of context_ reports the failure, and the destructor frees nothing twice.
    const auto drop = [&] {
        SDL_GL_DeleteContext(rt->context_);
        SDL_DestroyWindow(rt->window_);
        rt->context_ = nullptr;
        rt->window_ = nullptr;
    };
    if (make(0) && options.multisample) {
        // gl::load has not run yet, so glGetString is fetched straight from SDL.
        const auto getString = reinterpret_cast<const GLubyte* (*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
        const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
        if (name && !isSoftwareRenderer(reinterpret_cast<const char*>(name))) {
            drop();
            // The sample count is fixed when the window is made, so changing it takes a new
            // window. If two samples are refused, the plain window is made again.
            if (!make(2)) make(0);
        }
    }
    if (!rt->context_) return fail("no OpenGL 3.3 core context");
    gl::pinDriverLibraries();
    std::string glError;
    if (!gl::load(sdlLoader, &glError)) {
        if (error) *error = glError;
        return nullptr;
    }
    if (const GLubyte* name = gl::glGetString(GL_RENDERER)) rt->renderer_ = reinterpret_cast<const char*>(name);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    if (rt->samples_ > 0) gl::glEnable(GL_MULTISAMPLE);
    // Both limits must be positive; one alone sets no minimum.
    if (options.minWidth > 0 && options.minHeight > 0)
        SDL_SetWindowMinimumSize(rt->window_, options.minWidth, options.minHeight);
    if (!options.hidden) SDL_ShowWindow(rt->window_);
    // The event type that post sends to end a wait. The translator has no case for it, so it
    // yields no runtime event.
    rt->wakeEvent_ = SDL_RegisterEvents(1);
    rt->arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    rt->hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_StopTextInput();  // SDL starts with text input on; fields ask for it
    // Stores the starting sizes without queuing a Resize.
    rt->refreshSizes(0, false);
    return rt;
}

bool SdlRuntime::setIcon(const Image& icon) {
    // The size check keeps SDL from reading past the pixel data, at four bytes a pixel.
    if (!window_ || icon.empty() || icon.rgba.size() < static_cast<size_t>(icon.width) * icon.height * 4) return false;
    // The surface borrows the icon's pixels without owning them, so freeing it leaves the icon
    // intact.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.width,
                                                              icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(window_, surface);  // SDL copies the pixels
    SDL_FreeSurface(surface);
    return true;
}

// Cursors and context go before the window, and the video subsystem last, since the others depend
// on it.
SdlRuntime::~SdlRuntime() {
    if (arrow_) SDL_FreeCursor(arrow_);
    if (hand_) SDL_FreeCursor(hand_);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// With emit false the sizes are only recorded; with it true, a changed drawable size also queues
// its events.
void SdlRuntime::refreshSizes(uint32_t timestamp, bool emit) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (!emit) {
        translator_.setSizes({ww, wh}, {dw, dh});
        return;
    }
    scratch_.clear();
    translator_.resized({ww, wh}, {dw, dh}, timestamp, scratch_);
    for (Event& e : scratch_) pending_.push_back(std::move(e));
}

void SdlRuntime::take(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        refreshSizes(e.common.timestamp, true);  // ask the window: the event gives points, not pixels
        return;
    }
    scratch_.clear();
    translator_.translate(e, scratch_);
    for (Event& ev : scratch_) pending_.push_back(std::move(ev));
}

// SDL events that translate to nothing are skipped until one yields something or SDL runs dry. A
// resize that flips the orientation yields two events, so the second waits in pending_ for the
// next call.
bool SdlRuntime::pollEvent(Event& out) {
    SDL_Event e;
    while (pending_.empty() && SDL_PollEvent(&e)) take(e);
    if (pending_.empty()) return false;
    out = std::move(pending_.front());
    pending_.pop_front();
    return true;
}

// True means there is an event to poll or posted work to drain. It can return false before the
// timeout, when the SDL event that ended the wait translates to nothing. Zero or a negative
// timeout does not wait.
bool SdlRuntime::waitEvent(int timeoutMs) {
    if (!pending_.empty() || !posted_.empty()) return true;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeoutMs > 0 ? timeoutMs : 0)) take(e);
    return !pending_.empty() || !posted_.empty();
}

// The work is queued before the wake-up is pushed, so a waitEvent that wakes finds it there.
void SdlRuntime::post(std::function<void()> work) {
    posted_.post(std::move(work));
    SDL_Event wake;
    SDL_zero(wake);
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);  // thread-safe in SDL
}

// Falls back to 96 when SDL cannot tell or reports nothing positive; a failed display lookup uses
// display 0.
float SdlRuntime::dpi() const {
    float ddpi = 0;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) return 96.0f;
    return ddpi;
}

Size SdlRuntime::screenResolution() const {
    SDL_DisplayMode mode;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return stageSize();
    return {mode.w, mode.h};
}

void SdlRuntime::setKeepAwake(bool on) {
    if (on) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

bool SdlRuntime::keepAwake() const {
    return !SDL_IsScreenSaverEnabled();
}

// Goes through SDL's queue, so pollEvent delivers Quit after the events already waiting.
bool SdlRuntime::requestQuit() {
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    return SDL_PushEvent(&quit) >= 0;
}

// The choice is remembered even if the system cursor could not be made. Everything but Hand shows
// the arrow.
void SdlRuntime::setCursor(Cursor cursor) {
    cursor_ = cursor;
    SDL_Cursor* c = cursor == Cursor::Hand ? hand_ : arrow_;
    if (c) SDL_SetCursor(c);
}

bool SdlRuntime::hasTouch() const {
    return SDL_GetNumTouchDevices() > 0;
}

void SdlRuntime::startTextInput(int x, int y, int width, int height) {
    // The rectangle is in window points.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // The arguments are stage pixels: x 300 with a window of 800 points and a drawable of 1600
    // pixels becomes 300 * 800 / 1600 = 150.
    SDL_Rect r{x * ww / (dw > 0 ? dw : 1), y * wh / (dh > 0 ? dh : 1), width * ww / (dw > 0 ? dw : 1),
               height * wh / (dh > 0 ? dh : 1)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
}

void SdlRuntime::stopTextInput() {
    SDL_StopTextInput();
}
// Where the video driver has no clipboard (the offscreen one), the text stays in the process.
std::string SdlRuntime::clipboardText() const {
    if (!localClipboard_ && SDL_HasClipboardText()) {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }
    return clipboard_;
}

// The copy is kept whether or not SDL accepts the text. A later copy that SDL accepts clears the
// flag, and clipboardText asks SDL again.
void SdlRuntime::setClipboardText(const std::string& text) {
    clipboard_ = text;
    localClipboard_ = SDL_SetClipboardText(text.c_str()) != 0;
}

bool SdlRuntime::textInputActive() const {
    return SDL_IsTextInputActive();
}

void SdlRuntime::present() {
    SDL_GL_SwapWindow(window_);
}

// SDL returns null where it cannot tell the folder; the current directory then stands in.
std::string SdlRuntime::appFolder() const {
    char* base = SDL_GetBasePath();
    std::string folder = base ? base : "./";
    SDL_free(base);
    return folder;
}

}  // namespace zvp
