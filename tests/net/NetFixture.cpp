/*
 * Runs several clients and one server process from a single test thread. A Peer's listener stores
 * what its client hears in the Peer's vectors, and the tests query those afterwards. until() polls
 * the clients, and peer(), host(), join() and settle() all wait through it. startServer() must
 * have succeeded before config(), which reads the ports of the running server.
 */
#include "net/NetFixture.h"

#include <thread>

using E = zvp::ServerEvent::Type;

Peer::Peer(const zvp::ServerConfig& c) {
    client.setConfig(c);
    // The listener captures `this`, so a Peer must keep its address. NetTest holds each one by
    // unique_ptr, and growth of `peers` moves only the pointers.
    client.setListener([this](const zvp::ServerEvent& e) { events.push_back(e); });
    client.setLogger([this](const std::string& l) { logLines.push_back(l); });
}

// The pointers lead into `events`, which may reallocate on the next poll, so use them before
// waiting again.
std::vector<const zvp::ServerEvent*> Peer::commands(const std::string& cmd) const {
    std::vector<const zvp::ServerEvent*> out;
    for (const auto& e : events)
        if (e.type == E::ExtensionResponse && e.command == cmd) out.push_back(&e);
    return out;
}

size_t Peer::count(E t) const {
    size_t n = 0;
    for (const auto& e : events) n += e.type == t;
    return n;
}

const zvp::ServerEvent* Peer::last(E t) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->type == t) return &*it;
    return nullptr;
}

void NetTest::startServer(std::vector<std::string> args) {
    // Drops the clients before their server; Peer references taken earlier dangle from here on.
    peers.clear();
    server.reset();
    server = std::make_unique<zvs::ServerProcess>(zvs::serverExecutable(), std::move(args));
    ASSERT_TRUE(server->ok()) << server->log();
}

zvp::ServerConfig NetTest::config() const {
    zvp::ServerConfig c;
    c.ip = "127.0.0.1";
    c.port = server->port();
    c.httpPort = server->httpPort();
    c.zone = "Zelvane";
    c.httpTunnelPollingRate = 20;
    return c;
}

Peer& NetTest::rawPeer(const zvp::ServerConfig& c) {
    peers.push_back(std::make_unique<Peer>(c));
    return *peers.back();
}

Peer& NetTest::peer(const std::string& name) {
    Peer& p = rawPeer(config());
    p.client.connect();
    // Checks with EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(until([&] { return p.count(E::Connection) > 0; }));
    const auto* c = p.last(E::Connection);
    EXPECT_TRUE(c && c->success) << (c ? c->message : "no connection event");
    p.client.login(name, "", "Zelvane");
    EXPECT_TRUE(until([&] { return p.count(E::Login) > 0; }));
    if (const auto* l = p.last(E::Login)) p.id = l->user.id;
    return p;
}

bool NetTest::until(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
        for (auto& p : peers) p->client.poll();
        // Tested after a poll and before the deadline, so even a zero bound gives one full try.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void NetTest::settle(std::chrono::milliseconds span) {
    until([] { return false; }, span);
}

void NetTest::host(Peer& p, const std::string& room, int32_t seats, const std::string& password) {
    zvp::RoomSettings s;
    s.name = room;
    s.password = password;
    s.maxUsers = seats;
    // Counted first because one client may host twice: with one list already received, only a
    // second ends the wait.
    const size_t before = p.commands("receiveCurrentGameOccupants").size();
    p.client.createRoom(s);
    ASSERT_TRUE(until([&] { return p.commands("receiveCurrentGameOccupants").size() > before; }));
}

void NetTest::join(Peer& p, const std::string& room, const std::string& password) {
    const size_t before = p.commands("receiveCurrentGameOccupants").size();
    p.client.joinRoom(room, password);
    ASSERT_TRUE(until([&] { return p.commands("receiveCurrentGameOccupants").size() > before; }));
}

zvp::ServerObject NetTest::relay(const std::string& type, zvp::ServerObject fields) {
    fields.putText("commandType", type);
    return fields;
}
