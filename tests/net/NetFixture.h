#pragma once
// Clients of the game-server library against the real server, started as its own process on free
// loopback ports. Every wait is bounded; the server stops with the fixture.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/ServerClient.h"
#include "server/ServerProcess.h"

/// One client with everything it was told.
struct Peer {
    zvp::ServerClient client;
    std::vector<zvp::ServerEvent> events;
    std::vector<std::string> logLines;
    int32_t id = 0;

    explicit Peer(const zvp::ServerConfig& c);
    /// Extension responses with that command, in arrival order.
    std::vector<const zvp::ServerEvent*> commands(const std::string& cmd) const;
    size_t count(zvp::ServerEvent::Type t) const;
    const zvp::ServerEvent* last(zvp::ServerEvent::Type t) const;
};

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The game's seats travel as objects of their class.
        zvp::ServerObject::registerClass("PlayerSlot");
        startServer({});
    }
    void startServer(std::vector<std::string> args);

    zvp::ServerConfig config() const;
    /// A connected, logged-in client.
    Peer& peer(const std::string& name = "Obs1");
    /// A client with its own settings, not connected.
    Peer& rawPeer(const zvp::ServerConfig& c);
    /// Polls every client until `done` holds or `bound` passes; false on the bound.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(5));
    /// Polls every client for a while, for checks that something did not arrive.
    void settle(std::chrono::milliseconds span = std::chrono::milliseconds(150));
    /// `p` creates a game room and is in it.
    void host(Peer& p, const std::string& room, int32_t seats = 6, const std::string& password = "");
    void join(Peer& p, const std::string& room, const std::string& password = "");
    static zvp::ServerObject relay(const std::string& type, zvp::ServerObject fields = {});

    std::unique_ptr<zvs::ServerProcess> server;
    std::vector<std::unique_ptr<Peer>> peers;
};
