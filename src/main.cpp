// Entry point. Until the game has its window this boots the framework headless on a manual clock,
// runs one second of ticks with a few delayed calls, and prints the numbered log lines it produced
// and the census of live objects.
#include <cstdio>

#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"

namespace {
/// Says hello a few times on the frame clock.
class Greeter : public zvElement {
    ZV_CLASS(Greeter, zvElement)
public:
    void onCreate() {
        for (int i = 1; i <= 3; ++i) action()->delayMSWith(250.0 * i, "greet", i);
    }
    void greet(int32_t n) { log("[Demo] tick", n, "after", zvTime::deltaT(), "ms"); }
};
ZV_REGISTER(Greeter, "", 0)
void Greeter::bind(zv::Binder<Greeter>& b) { b.ZV_METHOD(Greeter, onCreate).ZV_METHOD(Greeter, greet); }
}  // namespace

int main() {
    zvLog::setTrace(false);
    zvLog::setPanel([](const std::string& line) { std::fputs(line.c_str(), stdout); });
    zv::ManualClock clock;
    zv::setClock(&clock);
    zv::log("Version " ZV_VERSION);
    zvApp* app = zv::init<zvApp>();
    zv::create<Greeter>();
    zv::MainLoop::advance(clock, 1000);
    std::printf("%s", zvFactory::reportString().c_str());
    delete app;
    zv::setClock(nullptr);
    return 0;
}
