#pragma once
// One client's link to the server, whatever carries it (a WebSocket or the polling fall-back): what
// the zone sends through, and what the server counts against the client (its rate and its refused
// frames).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/Strikes.h"

namespace zvs {

using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

class Connection {
public:
    virtual ~Connection() = default;
    /// Queues one encoded frame. Thread: the server's.
    virtual void send(const SharedBytes& frame) = 0;
    /// Ends the link once what is queued went out.
    virtual void close() = 0;
    virtual bool open() const = 0;
    /// "ws" or "http", for log lines.
    virtual const char* transport() const = 0;

    uint64_t id = 0;
    /// The user logged in on this link; 0 before the login.
    int32_t userId = 0;
    Strikes strikes;
};

}  // namespace zvs
