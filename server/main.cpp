// zelvane_server: the game server. Listens on the loopback address by default; stops cleanly on
// SIGINT or SIGTERM. Prints one line with the ports it listens on once it is ready.
#include <utility>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <boost/asio.hpp>

#include "server/GameServer.h"
#include "server/ServerOptions.h"
#include "server/Zone.h"

int main(int argc, char** argv) {
    zvs::ServerOptions options;
    std::string error;
    const zvs::ParseResult parsed = zvs::parseOptions(argc, argv, options, error);
    if (parsed == zvs::ParseResult::Help) {
        std::fputs(zvs::usage().c_str(), stdout);
        return 0;
    }
    if (parsed == zvs::ParseResult::Error) {
        std::fprintf(stderr, "zelvane_server: %s\n%s", error.c_str(), zvs::usage().c_str());
        return 2;
    }
    boost::asio::io_context io(1);
    auto log = [](const std::string& line) {
        std::fprintf(stderr, "[server] %s\n", line.c_str());
        std::fflush(stderr);
    };
    zvs::GameServer server(io, options, log);
    if (!server.start(error)) {
        std::fprintf(stderr, "zelvane_server: %s\n", error.c_str());
        return 1;
    }
    std::thread watchdog;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& ec, int sig) {
        if (ec) return;
        log(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + " with " +
            std::to_string(server.zone().userCount()) + " users in " + std::to_string(server.zone().roomCount()) +
            " rooms");
        server.stop();
        // The loop ends once every link has said goodbye, or after two seconds whatever they did.
        watchdog = std::thread([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, std::chrono::seconds(2), [&] { return done; })) io.stop();
        });
    });
    std::printf("zelvane_server zone %s on %s port %d http %d%s\n", options.zone.c_str(), options.bind.c_str(),
                server.port(), server.httpPort(), server.tls() ? " tls" : "");
    std::fflush(stdout);
    io.run();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_all();
    if (watchdog.joinable()) watchdog.join();
    log("stopped");
    return 0;
}
