#pragma once
// Listens to the bus messages that the game-server connector sends and records each with its
// arguments, in order. It also answers RemoteCommand (as the turn engine would, accepting all)
// when asked to.
#include <string>
#include <vector>

#include "zelvane/zvObject.h"

struct Heard {
    std::string message;
    zv::Values args;
    /// "Message(arg, arg)" with each argument in its readable form.
    std::string text() const;
};

class BusLog : public zvObject {
    ZV_CLASS(BusLog, zvObject)
public:
    std::vector<Heard> heard;
    /// Reply to RemoteCommand; absent leaves the question to a turn engine, if one listens.
    zv::Value remoteReply = zv::Value(true);

    void record(const char* message, zv::Args args);
    /// The heard messages named `message`.
    std::vector<const Heard*> of(const std::string& message) const;
    /// The texts of every heard message named in `messages`, in order.
    std::vector<std::string> texts(const std::vector<std::string>& messages = {}) const;
    void clear() { heard.clear(); }
};
