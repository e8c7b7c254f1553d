#pragma once
// A pending call: it counts down in its state "loop" and then calls the method on the action
// tool's element. zvTimeAction counts milliseconds, zvFrameAction ticks.
#include "zelvane/zvElement.h"

class zvPendingCall : public zvElement {
    ZV_CLASS(zvPendingCall, zvElement)
public:
    void setup(double delay, const std::string& method, zv::Args args);
    void onLoopUpdate();
    void perform();
    void cancel(const std::string& method);
    void onPause();
    void onResume();
    void onRelease() { clearCall(); }
    void onRecycle();
    const std::string& method() const { return method_; }
    double remaining() const { return remaining_; }

protected:
    virtual double step() const = 0;
    /// The state tool that counts down stays for the next call (reset in onRecycle).
    bool keepsToolOnRecycle(const zvTool* t) const override;

private:
    void clearCall();
    double remaining_ = 0;
    std::string method_;
    zv::Values args_;
    bool hasArgs_ = false;
};

class zvTimeAction : public zvPendingCall {
    ZV_CLASS(zvTimeAction, zvPendingCall)
protected:
    double step() const override;
};

class zvFrameAction : public zvPendingCall {
    ZV_CLASS(zvFrameAction, zvPendingCall)
protected:
    double step() const override { return 1; }
};
