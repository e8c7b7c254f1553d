#pragma once
// One active state of a state tool: it calls the state's hooks on the element and puts its frame
// hooks on the clock's lists while the element publishes them.
#include "zelvane/zvObject.h"

class zvElement;
class zvStatesT;

class zvState : public zvObject {
    ZV_CLASS(zvState, zvObject)
public:
    /// The hook names of one state, interned once per state name.
    struct Hooks {
        zv::Symbol enter, exit, reactivate, update, lateUpdate, fixedUpdate, release;
        std::string prefix;  // "$<state>_"
    };
    static const Hooks& hooksFor(const std::string& state);

    void activate(const std::string& stateName);
    void restart();
    void sendRelease();
    void relay(const std::string& op, zv::Args args);
    /// Leaves: frame hooks off the lists, then releases this state object.
    void deactivate();
    void exitAndDeactivate();
    void onUpdate();
    void onLateUpdate();
    void onFixedUpdate();
    void onRecycle();

private:
    zvStatesT* tool() const;
    zvElement* element() const;
    void call(zv::Symbol hook);
    void frame(zv::Symbol Hooks::*hook);
    void offLists();
    const Hooks* hooks_ = nullptr;
    bool onUpdateList_ = false, onLateList_ = false, onFixedList_ = false;
};
