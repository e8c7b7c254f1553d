#pragma once
// Turns SDL events into runtime events: pointer positions into stage pixels, key codes, resize with
// orientation change, minimise and return. Kept apart from the window so it can be tested alone.
#include <SDL2/SDL_events.h>

#include <vector>

#include "platform/Event.h"
#include "platform/IRuntime.h"

namespace zvp {

class SdlEventTranslator {
public:
    // The window's size in points and its drawable size in pixels (they differ on high-DPI screens).
    void setSizes(Size window, Size drawable);
    Size stage() const { return drawable_; }

    // Appends zero, one or two events (a resize can bring an orientation change).
    void translate(const SDL_Event& e, std::vector<Event>& out);
    // A new drawable size: Resize, and OrientationChange when it flips.
    void resized(Size window, Size drawable, uint32_t timestamp, std::vector<Event>& out);

private:
    float scaleX() const;
    float scaleY() const;

    Size window_{1, 1};
    Size drawable_{1, 1};
    bool minimised_ = false;
    bool background_ = false;
};

}  // namespace zvp
