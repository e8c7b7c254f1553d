/*
 * Calls a method on an element after a countdown. setup stores the delay, method name and
 * arguments and enters the state "loop", whose update hook takes step() off the delay until
 * nothing remains, then performs the call and releases the object. zvTimeAction makes the step the
 * frame's elapsed time.
 */
#include "zelvane/tools/helpers/zvTimeAction.h"

#include "zelvane/core/TextHash.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/tools/zvStatesT.h"

ZV_REGISTER(zvPendingCall, "zelvane.tools.helpers", zv::IRecyclable)
ZV_REGISTER(zvTimeAction, "zelvane.tools.helpers", zv::IRecyclable)
ZV_REGISTER(zvFrameAction, "zelvane.tools.helpers", zv::IRecyclable)

void zvPendingCall::bind(zv::Binder<zvPendingCall>& b) {
    b.method<&zvPendingCall::onLoopUpdate>("$loop_onUpdate")
        .ZV_METHOD(zvPendingCall, perform)
        .ZV_METHOD(zvPendingCall, cancel)
        .ZV_METHOD(zvPendingCall, onPause)
        .ZV_METHOD(zvPendingCall, onResume)
        .ZV_METHOD(zvPendingCall, onRelease)
        .ZV_METHOD(zvPendingCall, onRecycle);
}
void zvTimeAction::bind(zv::Binder<zvTimeAction>&) {}
void zvFrameAction::bind(zv::Binder<zvFrameAction>&) {}

double zvTimeAction::step() const { return zvTime::deltaT(); }

void zvPendingCall::setup(double delay, const std::string& method, zv::Args args) {
    remaining_ = delay;
    method_ = method;
    args_.assign(args.begin(), args.end());
    hasArgs_ = true;
    // The state starts last, so its first update finds the delay and the call already stored.
    activateState("loop");
}

void zvPendingCall::onLoopUpdate() {
    remaining_ -= step();
    // A delay of 1.0 with steps of 0.4 leaves 0.6, 0.2 and -0.2, so the call comes on the third
    // update. A delay of 0 or less waits for the first update.
    if (remaining_ > 0) return;
    perform();
    release();
}

void zvPendingCall::perform() {
    auto* tool = static_cast<zvActionT*>(creator());
    zvElement* e = tool ? tool->element() : nullptr;
    if (!e) return;
    // Copies: the call may release this pending call and reuse its fields.
    const zv::Symbol m = zv::Symbol::intern(method_);
    const zv::Values args = args_;
    e->callMethod(m, zv::Args(args.data(), args.size()));
}

void zvPendingCall::cancel(const std::string& method) {
    // Only a call to the named method is dropped, and it is not performed.
    if (method_ == method) release();
}

// remaining_ is left alone, so onResume carries on with the time that was left.
void zvPendingCall::onPause() { deactivateState("loop"); }
void zvPendingCall::onResume() { activateState("loop"); }

bool zvPendingCall::keepsToolOnRecycle(const zvTool* t) const {
    // The state tool is kept besides link and globals, since each new setup enters "loop" again.
    return t && (t == link || t == globals || zv::sameText(t->handle(), "state"));
}

void zvPendingCall::onRecycle() {
    // As a released call's tools: the countdown stops without its exit hook, links and globals go.
    resetKeptTools();
    clearCall();
}

void zvPendingCall::clearCall() {
    remaining_ = 0;
    method_.clear();
    args_.clear();
    hasArgs_ = false;
}
