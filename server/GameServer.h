#pragma once
// The game server: one zone on one io_context (one thread, nothing locked), reached by WebSocket on
// the socket port and by the polling fall-back over HTTP on the web port, both plain or both TLS
// when given a certificate and its key.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/Strikes.h"

namespace boost::asio {
class io_context;
}

namespace zvs {

class Zone;

struct ServerOptions {
    /// Address the two ports listen on.
    std::string bind = "127.0.0.1";
    /// 0 picks a free port.
    int port = 5151;
    int httpPort = 8080;
    std::string zone = "Zelvane";
    /// PEM files; TLS on both ports when both are given.
    std::string certFile;
    std::string keyFile;
    Limits limits;
    /// A polling client not heard from for this long is gone.
    std::chrono::milliseconds tunnelTimeout{15000};
    /// Open links beyond this are closed at once.
    size_t maxConnections = 20000;
    bool verbose = false;
};

class GameServer {
public:
    using Log = std::function<void(const std::string&)>;

    GameServer(boost::asio::io_context& io, ServerOptions options, Log log);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    /// Opens both ports; false (and `error`) when one cannot be opened or the TLS files not read.
    bool start(std::string& error);
    /// Closes the ports and every link; the io_context then runs out of work.
    void stop();
    int port() const;
    int httpPort() const;
    bool tls() const;
    Zone& zone();
    size_t connectionCount() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace zvs
