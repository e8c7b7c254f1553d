// The game server's hot paths: decoding and encoding a relayed frame, and one relay on loopback
// (a broadcast from one client until the other has it) through the server started as its own
// process. The thousand-room load is zelvane_load's (tools/loadtest).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "platform/net/ServerClient.h"
#include "platform/net/WireFrame.h"
#include "server/ServerProcess.h"

namespace {
// Times the wire codec on its own and then a relay between two clients through a real server
// process. All three cases carry the same player figures, built once before the timed loop. For
// the relay both clients log in, one creates a room and the other joins it, and their listeners
// raise counters that the polling helper waits on. The counters are plain ints, so the listeners
// have to run on the polling thread.
zvp::ServerObject stats() {
    zvp::ServerObject p;
    p.putText("commandType", "updateActivePlayer")
        .putFloat("activePassiveIncome", 1250.5)
        .putFloat("activeTotalExpenses", 3000)
        .putFloat("activeBankruptCount", 0)
        .putFloat("activeDownsizeCount", 1);
    return p;
}

// Wraps the figures as a client's broadcast request, which is why the decode case reads it in the
// ToServer direction.
zvp::Bytes relayFrame() {
    zvp::ServerObject b;
    b.putText("cmd", "broadcast").putObject("params", stats());
    return zvp::WireFrame::encode(zvp::FrameKind::Extension, b);
}

// Tests the condition before the clock, so one that already holds returns true without polling.
// Every client is polled in each round, as either may have to act for the condition to come true.
// It spins without sleeping, so no sleep interval is added to the measured relay, and gives up
// with false after 5 s.
bool pollUntil(std::initializer_list<zvp::ServerClient*> clients, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        for (auto* c : clients) c->poll();
    }
    return true;
}
}  // namespace

static void BM_ServerFrameDecode(benchmark::State& state) {
    const zvp::Bytes bytes = relayFrame();
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(zvp::WireFrame::decode(bytes, zvp::FrameDirection::ToServer, error));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ServerFrameDecode);

static void BM_ServerFrameEncode(benchmark::State& state) {
    zvp::ServerObject b;
    // The answer form of the same message: the command name moves into cmd and the sender's number
    // is added.
    b.putText("cmd", "updateActivePlayer").putObject("params", stats()).putInt("sender", 12);
    for (auto _ : state) benchmark::DoNotOptimize(zvp::WireFrame::encode(zvp::FrameKind::ExtensionResponse, b));
}
BENCHMARK(BM_ServerFrameEncode);

static void BM_ServerRelayOnLoopback(benchmark::State& state) {
    // Without the rate cap: one user relays as fast as it can here.
    zvs::ServerProcess server(zvs::serverExecutable(), {"--rate=100000", "--burst=100000"});
    if (!server.ok()) return state.SkipWithError("the server did not start");
    zvp::ServerConfig cfg;
    cfg.ip = "127.0.0.1";
    cfg.port = server.port();
    cfg.httpPort = server.httpPort();
    cfg.zone = "Zelvane";
    zvp::ServerObject::registerClass("PlayerSlot");
    // Declared after the server, so both clients are destroyed before its process object.
    zvp::ServerClient a, b;
    int received = 0, inRooms = 0, logins = 0;
    for (zvp::ServerClient* c : {&a, &b}) {
        c->setConfig(cfg);
        // c is captured by value because the loop variable changes; the counters are shared by
        // reference. Login is sent from the connection event, since it needs an established
        // connection.
        c->setListener([&, c](const zvp::ServerEvent& e) {
            if (e.type == zvp::ServerEvent::Type::Connection && e.success) c->login("bench", "", "Zelvane");
            if (e.type == zvp::ServerEvent::Type::Login) ++logins;
            if (e.type == zvp::ServerEvent::Type::RoomJoin) ++inRooms;
            if (e.type == zvp::ServerEvent::Type::ExtensionResponse && e.command == "updateActivePlayer") ++received;
        });
        c->connect();
    }
    if (!pollUntil({&a, &b}, [&] { return logins == 2; })) return state.SkipWithError("no login");
    zvp::RoomSettings room;
    room.name = "Bench{{0.1.17}}";
    a.createRoom(room);
    // The creator's own entry brings inRooms to 1. Waiting for it ensures the room exists before
    // the second client asks to join, which brings the count to 2.
    if (!pollUntil({&a, &b}, [&] { return inRooms == 1; })) return state.SkipWithError("no room");
    b.joinRoom(room.name, "");
    if (!pollUntil({&a, &b}, [&] { return inRooms == 2; })) return state.SkipWithError("no join");
    const zvp::ServerObject p = stats();
    for (auto _ : state) {
        // Compared with the count before the send, so only one relay is under way at a time and
        // the figure is a latency, not a throughput.
        const int before = received;
        a.sendExtensionRequest("broadcast", p);
        if (!pollUntil({&a, &b}, [&] { return received > before; })) return state.SkipWithError("a relay was lost");
    }
}
// Wall time is used because the server works in another process, whose CPU time would not be
// counted here.
BENCHMARK(BM_ServerRelayOnLoopback)->Unit(benchmark::kMicrosecond)->UseRealTime();
