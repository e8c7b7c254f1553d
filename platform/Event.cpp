#include "platform/Event.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

#include "platform/IRuntime.h"

namespace zvp {

const char* eventTypeName(EventType type) {
    switch (type) {
        case EventType::None: return "none";
        case EventType::Quit: return "quit";
        case EventType::Resize: return "resize";
        case EventType::OrientationChange: return "orientationChange";
        case EventType::Background: return "background";
        case EventType::Return: return "return";
        case EventType::FocusLost: return "focusLost";
        case EventType::FocusGained: return "focusGained";
        case EventType::KeyDown: return "keyDown";
        case EventType::KeyUp: return "keyUp";
        case EventType::TextInput: return "textInput";
        case EventType::MouseDown: return "mouseDown";
        case EventType::MouseUp: return "mouseUp";
        case EventType::MouseMove: return "mouseMove";
        case EventType::MouseWheel: return "mouseWheel";
        case EventType::TouchDown: return "touchDown";
        case EventType::TouchMove: return "touchMove";
        case EventType::TouchUp: return "touchUp";
    }
    return "unknown";
}

MemoryFigures processMemory() {
    MemoryFigures figures;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        unsigned long long size = 0, resident = 0;
        if (std::fscanf(f, "%llu %llu", &size, &resident) == 2) figures.totalBytes = resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        std::fclose(f);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    figures.freeBytes = info.fordblks;
#endif
    return figures;
}

}  // namespace zvp
