/*
 * Boots an application root with a message recorder and a connector, and drives them by a manual
 * clock. For online tests it also starts a server process, writes a settings file that leads the
 * connector to it, and logs in further clients. Waiting goes through until, which ticks the game
 * and polls those clients together. startServer must come before connect or peer.
 */
#include "network/ConnectorFixture.h"

#include <unistd.h>

#include <fstream>
#include <thread>

#include "app/DataLoader.h"
#include "app/Report.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"

using E = zvp::ServerEvent::Type;

namespace {
const int kDataOwner = 0;

zv::Record vocab() {
    auto group = [](std::initializer_list<std::pair<std::string_view, zv::Value>> e) { return zv::Value(zv::Record(e)); };
    return zv::Record{
        {"playerleft", group({{"copy", "A player left the game."}})},
        {"host", group({{"copy", "You are now the host."}})},
        {"joined", group({{"copy", "Joined "}})},
        {"lobbyconnectionlost", group({{"copy1", "The connection to the game was lost."}, {"copy2", "Connection lost"}})},
        {"ok", group({{"copy", "OK"}})},
    };
}
}  // namespace

void ConnectorTest::SetUp() {
    FrameworkTest::SetUp();
    root = std::make_unique<zvApp>();
    zvTime::start();
    zv::Globals::set("vocab", zv::Value(vocab()), &kDataOwner);
    Report::gameSessionID.clear();
    zvp::NativeAlert::setHandler([this](const zvp::AlertRequest& a) { alerts.push_back(a); });
    // The recorder is created ahead of the connector, so it is already listening when the
    // connector starts up.
    bus = zvApp::create<BusLog>();
    zvApp::create<GameServerConnector>();
}

void ConnectorTest::TearDown() {
    // The handler captures this fixture, so it is taken away before the fixture goes.
    zvp::NativeAlert::setHandler(nullptr);
    root.reset();
    FrameworkTest::TearDown();
    // The clients are dropped while the server still runs, and the server stops last.
    peers.clear();
    server.reset();
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
    DataLoader::path.clear();
}

GameServerConnector* ConnectorTest::live() const {
    return static_cast<GameServerConnector*>(zvFactory::singletonOf(GameServerConnector::staticClass()));
}

void ConnectorTest::advance(double ms) { zv::MainLoop::advance(clock, ms); }

bool ConnectorTest::until(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
        // Game time runs ahead of real time: a pass moves the clock 33.3 ms but sleeps about 1 ms.
        // A settle of 150 ms can thus cover up to some 5 seconds of game time.
        advance(1000.0 / 30);
        for (auto& p : peers) p->client.poll();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ConnectorTest::settle(std::chrono::milliseconds span) {
    until([] { return false; }, span);
}

zvp::ServerEvent ConnectorTest::command(const std::string& cmd, const zvp::ServerObject& params, int32_t sender) {
    zvp::ServerEvent e;
    e.type = E::ExtensionResponse;
    e.command = cmd;
    e.params = params;
    e.sender = sender;
    return e;
}

void ConnectorTest::startServer(std::vector<std::string> args) {
    server = std::make_unique<zvs::ServerProcess>(zvs::serverExecutable(), std::move(args));
    ASSERT_TRUE(server->ok()) << server->log();
    // The process id in the folder name keeps test processes running side by side from overwriting
    // each other's settings.
    dataDir = std::filesystem::temp_directory_path() / ("zv_connector_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / GameServerConnector::kConfigFile)
        << "<GameServerConfig><ip>127.0.0.1</ip><port>" << server->port() << "</port><zone>Zelvane</zone>"
        << "<httpPort>" << server->httpPort() << "</httpPort><httpTunnelPollingRate>20</httpTunnelPollingRate>"
        << "</GameServerConfig>";
    DataLoader::path = dataDir.string() + "/";
}

void ConnectorTest::connect() {
    zv::shout("Connect");
    ASSERT_TRUE(until([&] { return !bus->of("RoomListUpdate").empty(); })) << ::testing::PrintToString(logLines);
}

Peer& ConnectorTest::peer(const std::string& name) {
    zvp::ServerConfig c;
    c.ip = "127.0.0.1";
    c.port = server->port();
    c.httpPort = server->httpPort();
    c.zone = "Zelvane";
    peers.push_back(std::make_unique<Peer>(c));
    // The reference stays good when more peers are added, because the vector holds pointers and
    // the Peer itself doesn't move.
    Peer& p = *peers.back();
    p.client.connect();
    EXPECT_TRUE(until([&] { return p.client.connected(); }));
    p.client.login(name, "", "Zelvane");
    EXPECT_TRUE(until([&] { return p.count(E::Login) > 0; }));
    // If the login never came, the expectation above has failed and id keeps its initial value.
    if (const auto* l = p.last(E::Login)) p.id = l->user.id;
    return p;
}
