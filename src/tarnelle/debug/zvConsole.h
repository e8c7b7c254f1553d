#pragma once
// The console element: hangs the log panel into the classic layer "DEBUG", hands it the stage's
// keys, wheel and resizes, opens and closes it on the bus, and switches the debug overlays.
#include <string>

#include "zelvane/core/Value.h"
#include "zelvane/zvElement.h"

class zvConsole : public zvElement {
    ZV_CLASS(zvConsole, zvElement)
public:
    void onCreate();
    void onRelease();
    void onOpenConsole();
    void onCloseConsole();
    void onToggleConsole();
    void onSceneResize();
    /// The command debug: objects, fps, memory or stats toggles that overlay.
    std::string cmddebug(const zv::Record& args);

private:
    uint64_t keyListener_ = 0, wheelListener_ = 0;
};
