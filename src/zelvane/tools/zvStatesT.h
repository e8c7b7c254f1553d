#pragma once
// Named states in groups: each group has at most one current state. What a state does lies in the
// element's operations "$<state>_on<Hook>".
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "zelvane/core/TextHash.h"
#include "zelvane/zvTool.h"

class zvState;

class zvStatesT : public zvTool {
    ZV_CLASS(zvStatesT, zvTool)
public:
    zvState* activate(const std::string& s);
    /// A state, or a group (its current state).
    void deactivate(const std::string& n);
    void next(const std::string& group = "");
    void queue(const std::string& s, bool reset = false);
    void group(const std::string& s, const std::string& g);
    void defaultState(const std::string& s, const std::string& g);
    void relay(const std::string& op, zv::Args args);
    /// state.<name>: for a state whether it is active, for a group its current state's name.
    zv::Value entry(const std::string& name) const;
    bool isActive(const std::string& s) const { return states_.count(s) != 0; }
    void onPreRelease();
    /// As a new tool: active states get their Release hook (not their Exit hook) and every group,
    /// queue and entry goes. For an element that keeps the tool from one life to the next.
    void reset();

private:
    const std::string& groupOf(const std::string& s);
    void runDeferred();
    // Groups whose current state is running its Exit hook: a set, kept as a short list (there are
    // seldom more than one or two) so that a change of state allocates nothing for it.
    std::vector<std::string> exiting_;
    bool exiting(const std::string& g) const;
    void startExiting(const std::string& g);
    void stopExiting(const std::string& g);
    std::vector<std::string> deferred_;      // activations asked for meanwhile
    void leave(const std::string& s);
    std::map<std::string, zvState*> states_;
    std::unordered_map<std::string, std::string, zv::TextHash, std::equal_to<>> groups_;  // every state named so far: its group
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> current_;
    std::map<std::string, std::deque<std::string>> queues_;
    std::unordered_map<std::string, zv::Value, zv::TextHash, std::equal_to<>> entries_;
};
