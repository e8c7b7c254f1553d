// How clients reach the server process: the polling fall-back when the socket port is closed, what a
// client sending garbage or flooding gets, and TLS with the certificate checked.
#include <utility>

#include <gmock/gmock.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "net/NetFixture.h"
#include "platform/net/WireFrame.h"

using E = zvp::ServerEvent::Type;
using zvp::ServerObject;
using ::testing::HasSubstr;

namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;

/// A bare WebSocket to the server that sends whatever bytes it is given.
class RawSocket {
public:
    // Connects and shakes hands synchronously; failures throw and end the test. The first read is
    // only queued here and makes progress when readUntilClosed() runs the io_context.
    explicit RawSocket(int port) : ws_(io_) {
        asio::ip::tcp::resolver r(io_);
        asio::connect(ws_.next_layer(), r.resolve("127.0.0.1", std::to_string(port)));
        ws_.handshake("127.0.0.1", "/");
        // Frames are arbitrary bytes, while a WebSocket text message has to be valid UTF-8.
        ws_.binary(true);
        read();
    }
    void send(const zvp::Bytes& b) { ws_.write(asio::buffer(b)); }
    /// Takes the frames the server sent until it closed the socket or `bound` passed.
    std::vector<zvp::Frame> readUntilClosed(std::chrono::milliseconds bound) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!closed && std::chrono::steady_clock::now() < deadline) io_.run_for(std::chrono::milliseconds(10));
        // Empties got_ as it returns it, so each call gives only the frames that came since the
        // previous one.
        return std::exchange(got_, {});
    }
    bool closed = false;

private:
    // Takes one message and then queues the next read, so one is pending until an error. Messages
    // that do not decode are skipped.
    void read() {
        ws_.async_read(buf_, [this](beast::error_code ec, size_t) {
            // Any read error counts as closed, an orderly close included. No further read is
            // queued after it.
            if (ec) {
                closed = true;
                return;
            }
            std::string error;
            if (auto f = zvp::WireFrame::decode(
                    std::span<const uint8_t>(static_cast<const uint8_t*>(buf_.cdata().data()), buf_.size()),
                    zvp::FrameDirection::ToClient, error))
                got_.push_back(*f);
            // Without this the next message would be appended behind the old one, and decode()
            // would be given both.
            buf_.consume(buf_.size());
            read();
        });
    }
    // Declared before ws_, which is built on it and must be destroyed first.
    asio::io_context io_;
    beast::websocket::stream<asio::ip::tcp::socket> ws_;
    beast::flat_buffer buf_;
    std::vector<zvp::Frame> got_;
};

// Builds the login by hand because RawSocket bypasses the client library.
zvp::Bytes loginFrame(const std::string& name) {
    ServerObject b;
    b.putText("name", name).putText("password", "").putText("zone", "Zelvane");
    return zvp::WireFrame::encode(zvp::FrameKind::Login, b);
}
}  // namespace

TEST_F(NetTest, TheWebPortCarriesEverythingWhenTheSocketPortIsClosed) {
    zvp::ServerConfig c = config();
    // Only the socket port is wrong; httpPort still leads to the server, so the client can connect
    // by falling back to it.
    c.port = zvs::closedLoopbackPort();
    Peer& polled = rawPeer(c);
    polled.client.connect();
    ASSERT_TRUE(until([&] { return polled.count(E::Connection) > 0; }));
    ASSERT_TRUE(polled.last(E::Connection)->success) << polled.last(E::Connection)->message;
    EXPECT_TRUE(polled.client.tunnelled());
    polled.client.login("polled", "", "Zelvane");
    ASSERT_TRUE(until([&] { return polled.count(E::Login) > 0; }));
    // rawPeer() leaves the id at 0, and the sender check further down needs the real one.
    polled.id = polled.last(E::Login)->user.id;

    Peer& direct = peer("direct");
    EXPECT_FALSE(direct.client.tunnelled());
    host(polled, "Polled{{0.1.17}}");
    join(direct, "Polled{{0.1.17}}");
    direct.client.sendExtensionRequest("broadcast", relay("applyRoll", ServerObject().putInt("rollValue", 5)));
    polled.client.sendExtensionRequest("announce", relay("nextTurn"));
    // One message in each direction, so both the polled and the direct client are tested as sender
    // and as receiver.
    ASSERT_TRUE(until([&] { return !polled.commands("applyRoll").empty() && !direct.commands("nextTurn").empty(); }));
    EXPECT_EQ(polled.commands("applyRoll")[0]->sender, direct.id);
    EXPECT_EQ(direct.commands("nextTurn")[0]->sender, polled.id);

    // A polled user who says goodbye is gone at once.
    polled.client.disconnect();
    ASSERT_TRUE(until([&] { return direct.count(E::UserExitRoom) > 0 && polled.count(E::ConnectionLost) > 0; }));
    EXPECT_EQ(polled.last(E::ConnectionLost)->message, "manual");
}

TEST_F(NetTest, APolledUserWhoStopsPollingIsDroppedAfterTheTimeout) {
    // Replaces the server that SetUp started. It has to come before any client is made, because
    // startServer() discards them all.
    startServer({"--tunnel-timeout=300"});
    zvp::ServerConfig c = config();
    c.port = zvs::closedLoopbackPort();
    Peer& polled = rawPeer(c);
    polled.client.connect();
    ASSERT_TRUE(until([&] { return polled.client.connected(); }));
    polled.client.login("polled", "", "Zelvane");
    ASSERT_TRUE(until([&] { return polled.count(E::Login) > 0; }));
    host(polled, "Quiet{{0.1.17}}");
    Peer& direct = peer("direct");
    join(direct, "Quiet{{0.1.17}}");
    // Only the direct client is polled from now on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // until() would poll every peer and so keep the polled one alive; this loop polls `direct`
    // alone and has its own deadline.
    while (direct.count(E::UserExitRoom) == 0 && std::chrono::steady_clock::now() < deadline) {
        direct.client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(direct.count(E::UserExitRoom), 1u);
}

TEST_F(NetTest, MalformedFramesAreDroppedAndAClientThatKeepsSendingThemIsDisconnected) {
    RawSocket raw(server->port());
    raw.send(zvp::Bytes{0xc1, 0xc1, 0xc1});
    // Ten bytes over the limit, so this frame is refused for its size.
    raw.send(zvp::Bytes(zvp::WireFrame::kMaxFrameBytes + 10, 0xa0));
    raw.send(loginFrame("raw"));
    // The socket should stay open, so this call is expected to use its whole 300 ms.
    auto got = raw.readUntilClosed(std::chrono::milliseconds(300));
    // Two frames dropped, the connection went on and the login was answered (with the room list).
    EXPECT_FALSE(raw.closed);
    // Only the login is answered; the two dropped frames bring no reply.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, zvp::FrameKind::LoginOk);
    EXPECT_EQ(got[1].kind, zvp::FrameKind::RoomList);
    EXPECT_THAT(server->log(), HasSubstr("no MessagePack"));
    EXPECT_THAT(server->log(), HasSubstr("too big"));

    // Thirty more bad frames on the same connection exceed what the server puts up with.
    for (int i = 0; i < 30; ++i) raw.send(zvp::Bytes{0x93, 0x01});
    got = raw.readUntilClosed(std::chrono::seconds(5));
    EXPECT_TRUE(raw.closed);
    // The earlier two frames were already handed over, so the Bye is all that is left.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, zvp::FrameKind::Bye);
    EXPECT_EQ(*got[0].body.getText("reason"), "kick");
    EXPECT_THAT(server->log(), HasSubstr("too many refused frames"));
}

TEST_F(NetTest, AFloodIsCutToTheRateAndThenDisconnected) {
    // A small allowance, so that the 200 requests below go far beyond it.
    startServer({"--rate=20", "--burst=20"});
    Peer& flood = peer("flood");
    Peer& other = peer("other");
    host(flood, "Flood{{0.1.17}}");
    join(other, "Flood{{0.1.17}}");
    for (int i = 0; i < 200; ++i)
        flood.client.sendExtensionRequest("broadcast", relay("applyRoll", ServerObject().putInt("rollValue", i)));
    ASSERT_TRUE(until([&] { return flood.count(E::ConnectionLost) > 0; }));
    EXPECT_EQ(flood.last(E::ConnectionLost)->message, "kick");
    // Lets relays still under way reach the other client before they are counted.
    settle();
    const size_t relayed = other.commands("applyRoll").size();
    // The burst of 20 may pass and the rate adds more while the flood lasts, which depends on
    // timing. The bounds of 10 and 60 leave room for that, yet stay far from all 200.
    EXPECT_GE(relayed, 10u);
    EXPECT_LT(relayed, 60u);
    EXPECT_THAT(server->log(), HasSubstr("over its rate"));
}

// Starts the server with a fresh certificate for every test. SetUp does not call NetTest::SetUp,
// so no server without TLS is started first.
class TlsTest : public NetTest {
protected:
    void SetUp() override {
        // The process id keeps test runs that go on at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("zv_tls_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=zelvane-test "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                                (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string() +
                                " >/dev/null 2>&1";
        // The output of openssl is thrown away, so a missing tool or a rejected option shows up
        // only here.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        startServer({"--cert=" + (dir / "cert.pem").string(), "--key=" + (dir / "key.pem").string()});
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(TlsTest, AClientThatTrustsTheCertificateConnectsOnBothPorts) {
    for (bool viaWeb : {false, true}) {
        SCOPED_TRACE(viaWeb ? "web port" : "socket port");
        zvp::ServerConfig c = config();
        c.tls = true;
        c.tlsCaFile = (dir / "cert.pem").string();
        // With the socket port closed the client has to use the web port, which tests TLS there
        // too.
        if (viaWeb) c.port = zvs::closedLoopbackPort();
        Peer& p = rawPeer(c);
        p.client.connect();
        ASSERT_TRUE(until([&] { return p.count(E::Connection) > 0; }));
        ASSERT_TRUE(p.last(E::Connection)->success) << p.last(E::Connection)->message;
        EXPECT_EQ(p.client.tunnelled(), viaWeb);
        p.client.login("secure", "", "Zelvane");
        ASSERT_TRUE(until([&] { return p.count(E::Login) > 0; }));
    }
}

TEST_F(TlsTest, AClientRefusesACertificateItCannotVerify) {
    struct Case {
        const char* what;
        bool tls;
        std::string ip;
        bool trust;
    };
    // Each case breaks one condition: the issuer is not trusted, the name is not in a trusted
    // certificate, or the client speaks no TLS to a server that expects it.
    for (const Case& k : {Case{"unknown issuer", true, "127.0.0.1", false},
                          Case{"another name", true, "localhost", true}, Case{"plain client", false, "127.0.0.1", false}}) {
        SCOPED_TRACE(k.what);
        zvp::ServerConfig c = config();
        c.tls = k.tls;
        c.ip = k.ip;
        c.tlsCaFile = k.trust ? (dir / "cert.pem").string() : "";
        Peer& p = rawPeer(c);
        p.client.connect();
        // Allows 15 seconds instead of the default five, since the result comes only once the
        // client has given up.
        ASSERT_TRUE(until([&] { return p.count(E::Connection) > 0; }, std::chrono::seconds(15)));
        EXPECT_FALSE(p.last(E::Connection)->success);
    }
}
