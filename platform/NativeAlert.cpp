#include "platform/NativeAlert.h"

#include <SDL.h>

#include <cstdio>

namespace zvp {

namespace {
NativeAlert::Handler& handler() {
    static NativeAlert::Handler h;
    return h;
}
}  // namespace

void NativeAlert::setHandler(Handler h) { handler() = std::move(h); }

void NativeAlert::show(const AlertRequest& a) {
    if (handler()) return handler()(a);
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const SDL_MessageBoxButtonData button{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, a.button.c_str()};
        const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, a.title.c_str(), a.message.c_str(),
                                     1, &button, nullptr};
        int pressed = 0;
        if (SDL_ShowMessageBox(&box, &pressed) == 0) return;
    }
    // No window to show it in: the user reads it where the game's output goes.
    std::fprintf(stderr, "%s: %s\n", a.title.c_str(), a.message.c_str());
}

}  // namespace zvp
