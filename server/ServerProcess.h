#pragma once
// The game server started as its own process on free loopback ports, by tests, benchmarks and the
// load tool; stopped (SIGTERM, then SIGKILL after a bound) when the object goes.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zvs {

class ServerProcess {
public:
    /// Starts `exe` with the arguments (ports are picked by the server unless given); waits at most
    /// `ready` for its ready line. `ok()` tells whether it came.
    explicit ServerProcess(const std::string& exe, std::vector<std::string> args = {},
                           std::chrono::milliseconds ready = std::chrono::seconds(10));
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    int httpPort() const { return httpPort_; }
    pid_t pid() const { return pid_; }
    /// Sends SIGTERM and waits at most `bound` for the exit; gives the exit status (-1 when it had
    /// to be killed).
    int stop(std::chrono::milliseconds bound = std::chrono::seconds(5));
    /// Everything the server wrote to standard error so far.
    std::string log() const;
    /// The server's resident memory in bytes (from /proc), and its CPU time in seconds.
    long residentBytes() const;
    double cpuSeconds() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int httpPort_ = 0;
    std::string logPath_;
};

/// A loopback port nothing listens on (bound once and closed).
int closedLoopbackPort();
/// The zelvane_server built beside the program that asks.
std::string serverExecutable();

}  // namespace zvs
