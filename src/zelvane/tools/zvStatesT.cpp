/*
 * Keeps named states in groups and moves each group from one state to the next. Activating a state
 * first takes the group's current state through its exit, then creates a zvState under the tool
 * and starts it. Activations asked for while their own group is exiting are set aside and run once
 * no group is exiting. A queue and a default per group feed next, and entries_ mirrors the outcome
 * for lookups by name. A state's group is fixed the first time the state is named, so group and
 * defaultState have to come before its first activate or queue if it is not to land in "main".
 */
#include "zelvane/tools/zvStatesT.h"

#include <algorithm>

#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvState.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvStatesT, "zelvane.tools", 0)

namespace {
const std::string kMain = "main";
}

namespace {
// By name the relayed arguments come as one list.
void relayList(zvStatesT& t, const std::string& op, const zv::List& args) {
    // An empty operation name is ignored, and a null list relays no arguments.
    if (!op.empty()) t.relay(op, args ? zv::Args(args.items().data(), args.size()) : zv::Args());
}
}  // namespace

void zvStatesT::bind(zv::Binder<zvStatesT>& b) {
    b.method<&zvStatesT::activate>("activate")
        .method<&zvStatesT::deactivate>("deactivate")
        .method<&zvStatesT::next>("next", "")
        .method<&zvStatesT::queue>("queue", false)
        .method<&zvStatesT::group>("group")
        .method<&zvStatesT::defaultState>("defaultState")
        .method<&relayList>("relay")
        .method<&zvStatesT::entry>("entry")
        .ZV_METHOD(zvStatesT, onPreRelease);
}

bool zvStatesT::exiting(const std::string& g) const {
    return std::find(exiting_.begin(), exiting_.end(), g) != exiting_.end();
}
void zvStatesT::startExiting(const std::string& g) {
    if (!exiting(g)) exiting_.push_back(g);
}
void zvStatesT::stopExiting(const std::string& g) { std::erase(exiting_, g); }

// A state not named before is put in "main" here, so a mere lookup settles its group. The
// reference stays valid as the map grows.
const std::string& zvStatesT::groupOf(const std::string& s) {
    auto it = groups_.find(s);
    if (it == groups_.end()) it = groups_.emplace(s, kMain).first;
    return it->second;
}

zvState* zvStatesT::activate(const std::string& s) {
    // Activating a state that is already active restarts it in place, with no exit and no new
    // object.
    if (auto it = states_.find(s); it != states_.end()) {
        it->second->restart();
        return it->second;
    }
    const std::string g = groupOf(s);
    // An Exit hook that activates another state of its own group would leave the same state again
    // and again: such an activation waits until the one under way is complete.
    if (exiting(g)) {
        deferred_.emplace_back(s);
        return nullptr;
    }
    // Without an explicit default, the first state activated in a group becomes its default.
    if (!defaults_.count(g)) defaults_[g] = s;
    if (auto c = current_.find(g); c != current_.end()) {
        // Copied, because the Exit hook may change the map this name lives in.
        const std::string cur = c->second;
        entries_[cur] = false;
        startExiting(g);
        if (auto st = states_.find(cur); st != states_.end()) {
            zvState* obj = st->second;
            // Taken out before the exit runs, so the hook finds the state inactive and cannot
            // restart it.
            states_.erase(st);
            obj->exitAndDeactivate();
        }
        stopExiting(g);
    }
    current_[g] = s;
    entries_[s] = true;
    entries_[g] = s;
    auto* obj = static_cast<zvState*>(zvFactory::create(&zvState::staticClass(), this));
    states_[s] = obj;
    obj->activate(s);
    runDeferred();
    return obj;
}

// Suppose idle is current and its Exit hook activates run while walk is being activated, all in
// "main". Run is deferred, walk starts, and then this loop activates run, which exits walk; run
// ends as current. Each name is removed before its activation, because activate calls back into
// this loop.
void zvStatesT::runDeferred() {
    while (!deferred_.empty() && exiting_.empty()) {
        const std::string s = deferred_.front();
        deferred_.erase(deferred_.begin());
        activate(s);
    }
}

void zvStatesT::deactivate(const std::string& nameOrGroup) {
    std::string n = nameOrGroup;
    // An active state's name wins over a group's. With idle current in "main", deactivating "main"
    // therefore resolves to idle.
    if (auto c = current_.find(n); c != current_.end() && !states_.count(n)) n = c->second;
    auto st = states_.find(n);
    if (st == states_.end()) return;
    const std::string g = groupOf(n);
    entries_[n] = false;
    current_.erase(g);
    // The group's entry becomes an empty string, not nothing, so a group that had a state reads
    // differently from one never used.
    entries_[g] = std::string();
    zvState* obj = st->second;
    states_.erase(st);
    startExiting(g);
    obj->exitAndDeactivate();
    stopExiting(g);
    queues_[g].clear();  // states queued by the Exit hook go as well
    runDeferred();
}

// Takes the oldest queued state, or the group's default once the queue is empty; with neither it
// only logs. The name is popped before activation, so a hook calling next moves on to the
// following one.
void zvStatesT::next(const std::string& group) {
    const std::string g = group.empty() ? kMain : group;
    auto q = queues_.find(g);
    if (q != queues_.end() && !q->second.empty()) {
        const std::string s = q->second.front();
        q->second.pop_front();
        activate(s);
        return;
    }
    if (auto d = defaults_.find(g); d != defaults_.end()) {
        activate(d->second);
        return;
    }
    log("group", g, "has no default state set");
}

void zvStatesT::queue(const std::string& s, bool reset) {
    const std::string& g = groupOf(s);
    auto& q = queues_[g];
    if (reset) q.clear();
    q.push_back(s);
}

void zvStatesT::group(const std::string& s, const std::string& g) {
    auto it = groups_.find(s);
    if (it == groups_.end()) groups_.emplace(s, g);
    else log("cannot change state", s, "group more than once");
}

// Places a state with no group yet into this one; a state already in another group is refused and
// the default stays as it was.
void zvStatesT::defaultState(const std::string& s, const std::string& g) {
    auto it = groups_.find(s);
    if (it == groups_.end()) it = groups_.emplace(s, g).first;
    if (it->second == g) defaults_[g] = s;
    else log("cannot make state", s, "the default in group", g, "since it is in group", it->second);
}

void zvStatesT::relay(const std::string& op, zv::Args args) {
    // Collected first, since a relayed operation may change the current states while the loop
    // runs. States released meanwhile are skipped.
    std::vector<zvState*> active;
    for (auto& [g, s] : current_)
        if (auto it = states_.find(s); it != states_.end()) active.push_back(it->second);
    for (zvState* st : active)
        if (!st->released) st->relay(op, args);
}

// Gives nothing for a name that was never active; a state that has been left gives false.
zv::Value zvStatesT::entry(const std::string& n) const {
    auto it = entries_.find(n);
    return it == entries_.end() ? zv::Value() : it->second;
}

void zvStatesT::onPreRelease() {
    // The tool goes with its element: active states get their Release hook, not their Exit hook.
    std::map<std::string, zvState*> active;
    // Emptied before the hooks run, so a Release hook finds no state active.
    active.swap(states_);
    for (auto& [n, st] : active) {
        st->sendRelease();
        st->deactivate();
    }
    groups_.clear();
    defaults_.clear();
    current_.clear();
    queues_.clear();
    deferred_.clear();
}

void zvStatesT::reset() {
    // The release path leaves entries_ and exiting_ as they are; a tool that lives on needs those
    // cleared too.
    onPreRelease();
    entries_.clear();
    exiting_.clear();
}
