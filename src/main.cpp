// Entry point. Until the game has its window this boots the framework headless on a manual clock,
// runs one second of ticks and prints the census of live objects.
#include <cstdio>

#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/zv.h"

int main() {
    zv::ManualClock clock;
    zv::setClock(&clock);
    zv::log("Version " ZV_VERSION);
    zvApp* app = zv::init<zvApp>();
    for (int i = 0; i < 30; ++i) {
        clock.advance(1000.0 / 30);
        zvTime::runDueTimers();
        zvFactory::collectGarbage();
    }
    std::printf("%s", zvFactory::reportString().c_str());
    delete app;
    zv::setClock(nullptr);
    return 0;
}
