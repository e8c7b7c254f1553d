#pragma once
// A booted root with the game-server connector and a recorder of what it sends on the bus; for the
// online cases, the server started as its own process and clients of the library as the other
// devices. Every wait is bounded.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/NetFixture.h"
#include "network/BusLog.h"
#include "network/GameServerConnector.h"
#include "platform/NativeAlert.h"
#include "zelvane/FrameworkTest.h"

class ConnectorTest : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The connector that is live now (CleanupGame makes a new one).
    GameServerConnector* live() const;
    /// Moves the manual clock by `ms`, a tick at a time.
    void advance(double ms);
    /// Ticks the game and polls the other devices until `done` holds or `bound` passes.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(5));
    void settle(std::chrono::milliseconds span = std::chrono::milliseconds(150));
    /// An extension response as the client would report it.
    static zvp::ServerEvent command(const std::string& cmd, const zvp::ServerObject& params, int32_t sender);

    // ---- online
    /// Starts the server and writes the settings file that points at it under a data folder of
    /// the test's own.
    void startServer(std::vector<std::string> args = {});
    /// Connect, and wait for the login and the first room list.
    void connect();
    Peer& peer(const std::string& name);

    std::unique_ptr<zvApp> root;
    BusLog* bus = nullptr;
    std::vector<zvp::AlertRequest> alerts;
    std::unique_ptr<zvs::ServerProcess> server;
    std::vector<std::unique_ptr<Peer>> peers;
    std::filesystem::path dataDir;
};
