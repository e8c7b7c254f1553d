/*
 * Accepts clients on two ports and passes their frames to one Zone. A WebSocket client is one
 * WsLink for the life of its socket; a polling client is a TunnelLink, found by its token and
 * served by whichever HttpLink carries the request. Both pass through Impl::admit() on the way in
 * and Impl::detach() on the way out, so the zone sees only a Connection. Asynchronous handlers
 * hold shared pointers to their link and to Impl, which keeps both alive while an operation is
 * outstanding. The state has no locks, so all of it must run on the io_context's one thread.
 */
#include "server/GameServer.h"

#include <utility>
#include <deque>
#include <span>
#include <unordered_map>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/rand.h>

#include "platform/net/WireFrame.h"
#include "server/Connection.h"
#include "server/Zone.h"

namespace zvs {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

namespace {
/// A client whose unsent frames pass this is not keeping up and is let go.
constexpr size_t kMaxQueuedBytes = 8 * 1024 * 1024;
// A TLS WebSocket client gets this long twice, once for the TLS handshake and once for the
// upgrade.
constexpr auto kHandshakeTimeout = std::chrono::seconds(10);
// Runs from the start of each read, so it covers the wait for a next request on a kept connection
// as well as its arrival.
constexpr auto kHttpIdleTimeout = std::chrono::seconds(30);
constexpr const char* kTunnelHeader = "X-Zv-Tunnel";

// Gives 32 hex digits from 16 random bytes, high half first: 0xA7 becomes "a7". The token alone
// ties later requests to their tunnel, so a failing RAND_bytes throws and no token is made.
std::string newToken() {
    unsigned char raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes for a tunnel token");
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (unsigned char b : raw) {
        t += hex[b >> 4];
        t += hex[b & 15];
    }
    return t;
}
}  // namespace

class TunnelLink;

// Links hold this object and `links` holds them, a cycle that stop() breaks by emptying the map.
struct GameServer::Impl : std::enable_shared_from_this<GameServer::Impl> {
    asio::io_context& io;
    ServerOptions opt;
    Log log;
    // Must stay declared below opt and log: members are built in declaration order, and the zone
    // is built from both.
    Zone zone;
    tcp::acceptor wsAcceptor;
    tcp::acceptor httpAcceptor;
    // Null means plain sockets on both ports; accept() picks the stream type by it.
    std::unique_ptr<asio::ssl::context> tlsCtx;
    asio::steady_timer sweeper;
    uint64_t nextId = 1;
    bool stopping = false;
    // Every admitted link of either kind, by id. A tunnel is in `tunnels` too, and whoever ends
    // one must take it out of both.
    std::unordered_map<uint64_t, std::shared_ptr<Connection>> links;
    std::unordered_map<std::string, std::shared_ptr<TunnelLink>> tunnels;

    Impl(asio::io_context& i, ServerOptions o, Log l)
        : io(i),
          opt(std::move(o)),
          log(std::move(l)),
          zone(opt.zone, opt.limits, log, opt.verbose),
          wsAcceptor(i),
          httpAcceptor(i),
          sweeper(i) {}

    // Each step runs only if the one before it worked, so ec holds the first failure. `port` is
    // written back with the port really bound, which is how a requested 0 turns into the number
    // port() reports.
    bool listen(tcp::acceptor& a, int& port, std::string& error) {
        error_code ec;
        const auto addr = asio::ip::make_address(opt.bind, ec);
        if (ec) {
            error = "bad address " + opt.bind;
            return false;
        }
        tcp::endpoint ep(addr, static_cast<unsigned short>(port));
        a.open(ep.protocol(), ec);
        if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) a.bind(ep, ec);
        if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            error = "cannot listen on " + opt.bind + ":" + std::to_string(port) + ": " + ec.message();
            return false;
        }
        port = a.local_endpoint().port();
        return true;
    }

    /// A new link: counted, or refused when the server is full.
    bool admit(const std::shared_ptr<Connection>& c) {
        // A handshake can still finish after stop() has emptied the map; such a link must not get
        // in.
        if (stopping) return false;
        if (links.size() >= opt.maxConnections) {
            log("refused a link: " + std::to_string(links.size()) + " links are open");
            return false;
        }
        // Ids start at 1 and are not given out twice, so erasing by id cannot hit a later link.
        c->id = nextId++;
        links[c->id] = c;
        return true;
    }

    void received(Connection& c, std::span<const uint8_t> bytes) { zone.receive(c, bytes); }

    // The caller must hold its own shared pointer to c, since the erase may drop the last other
    // one while c is still in use.
    void detach(Connection& c) {
        zone.drop(c);
        links.erase(c.id);
    }

    /// Takes the links that come to `acceptor`, each as an L over the plain or the TLS stream.
    template <template <class> class L>
    void accept(tcp::acceptor& acceptor);
    void sweep();
};

// ---- the WebSocket link

template <class Stream>
class WsLink : public Connection, public std::enable_shared_from_this<WsLink<Stream>> {
public:
    // Passes on what the stream is built from: a socket, or a socket and the TLS context.
    template <class... A>
    WsLink(std::shared_ptr<GameServer::Impl> server, A&&... a)
        : server_(std::move(server)), ws_(std::forward<A>(a)...) {}

    // The handlers' copies of `self` are what keep the link alive until admit() stores it.
    void run() {
        auto self = this->shared_from_this();
        beast::get_lowest_layer(ws_).expires_after(kHandshakeTimeout);
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            ws_.next_layer().async_handshake(asio::ssl::stream_base::server, [self](error_code ec) {
                if (ec) return;  // not a TLS client, or gone: nothing to tell
                self->accept();
            });
        } else {
            accept();
        }
    }

    // Frames sent before admission or after close() are dropped. The limit counts the frame being
    // written too: with 8,388,600 bytes queued, 8 more just fit and 9 end the link.
    void send(const SharedBytes& frame) override {
        if (!open_ || closing_) return;
        if (queued_ + frame->size() > kMaxQueuedBytes) {
            server_->log("disconnected user " + std::to_string(userId) + ": not reading its frames");
            return abort();
        }
        queued_ += frame->size();
        out_.push_back(frame);
        flush();
    }

    void close() override {
        if (!open_ || closing_) return;
        closing_ = true;
        // send() starts writing at once, so with no write under way nothing is waiting. Otherwise
        // flush() closes when the queue has run empty.
        if (!writing_) doClose();
    }

    bool open() const override { return open_; }
    const char* transport() const override { return "ws"; }

    // Only closes the socket and may be called repeatedly. The link is not detached here: its read
    // fails, and gone() does that later, outside the caller's loop over users or links.
    void abort() {
        error_code ec;
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

private:
    void accept() {
        auto self = this->shared_from_this();
        websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::server);
        t.handshake_timeout = kHandshakeTimeout;
        // The WebSocket stream keeps its own timeouts. Left running, the handshake deadline of the
        // TCP layer would cut off a healthy link.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(t);
        ws_.binary(true);
        // A longer message fails the read, which ends the link.
        ws_.read_message_max(zvp::WireFrame::kMaxFrameBytes * 4);
        ws_.async_accept([self](error_code ec) {
            if (ec) return;
            // Admission comes before open_, so a refused link has never been open and gone() has
            // nothing to undo.
            if (!self->server_->admit(self)) return self->abort();
            self->open_ = true;
            self->read();
        });
    }

    // One read is outstanding at a time, and each handler starts the next. A failed read is the
    // one way to gone().
    void read() {
        auto self = this->shared_from_this();
        ws_.async_read(in_, [self](error_code ec, size_t) {
            if (ec) return self->gone();
            if (!self->ws_.got_binary()) {
                self->server_->zone.refuse(*self, "a text message");
            } else {
                const auto d = self->in_.cdata();
                // The span points into in_, so the zone must be done with the bytes before they
                // are consumed below.
                self->server_->received(*self, std::span<const uint8_t>(static_cast<const uint8_t*>(d.data()), d.size()));
            }
            // Without this the next message would be appended to this one.
            self->in_.consume(self->in_.size());
            if (self->open_) self->read();
        });
    }

    // Beast allows one write at a time, so writing_ holds others back and each completed write
    // starts the next. The frame stays at the front of out_ until then, because the write reads
    // from its bytes.
    void flush() {
        if (writing_ || !open_) return;
        if (out_.empty()) {
            if (closing_) doClose();
            return;
        }
        writing_ = true;
        auto self = this->shared_from_this();
        ws_.async_write(asio::buffer(*out_.front()), [self](error_code ec, size_t) {
            self->writing_ = false;
            self->queued_ -= self->out_.front()->size();
            self->out_.pop_front();
            if (ec) return self->abort();
            self->flush();
        });
    }

    void doClose() {
        auto self = this->shared_from_this();
        // Whether or not the closing handshake succeeds, the socket is closed.
        ws_.async_close(websocket::close_code::normal, [self](error_code) { self->abort(); });
    }

    void gone() {
        if (!open_) return;
        // Cleared before detach(), so that anything the zone sends while dropping the user is
        // ignored here.
        open_ = false;
        abort();
        server_->detach(*this);
    }

    std::shared_ptr<GameServer::Impl> server_;
    websocket::stream<Stream> ws_;
    beast::flat_buffer in_;
    std::deque<SharedBytes> out_;
    size_t queued_ = 0;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;
};

// ---- the polling fall-back: a link whose frames wait until the client's next request

class TunnelLink : public Connection {
public:
    explicit TunnelLink(std::string token) : token_(std::move(token)), seen_(std::chrono::steady_clock::now()) {}

    // Frames only gather here until a poll takes them. Overflow marks the tunnel as not open, and
    // the next sweep removes it.
    void send(const SharedBytes& frame) override {
        if (!open_) return;
        if (pending_.size() + frame->size() + 4 > zvp::WireFrame::kMaxTunnelBody) {
            // The client has not polled for a long time: it is not keeping up.
            open_ = false;
            return;
        }
        zvp::WireFrame::appendTunnel(pending_, *frame);
    }
    // Leaves the waiting frames in place; the next poll delivers them and then removes the tunnel.
    void close() override { closing_ = true; }
    bool open() const override { return open_ && !closing_; }
    const char* transport() const override { return "http"; }

    /// Takes what waits for the client.
    std::string take() {
        std::string body(pending_.begin(), pending_.end());
        pending_.clear();
        return body;
    }
    void seen() { seen_ = std::chrono::steady_clock::now(); }
    // An overflowed tunnel counts as expired however lately it polled.
    bool expired(std::chrono::milliseconds timeout) const {
        return !open_ || std::chrono::steady_clock::now() - seen_ > timeout;
    }
    bool closing() const { return closing_; }
    const std::string& token() const { return token_; }

private:
    std::string token_;
    zvp::Bytes pending_;
    std::chrono::steady_clock::time_point seen_;
    bool open_ = true;
    bool closing_ = false;
};

// One HTTP connection, answering requests one after another. It is no Connection itself: a tunnel
// outlives it and may be polled over a different socket each time.
template <class Stream>
class HttpLink : public std::enable_shared_from_this<HttpLink<Stream>> {
public:
    template <class... A>
    HttpLink(std::shared_ptr<GameServer::Impl> server, A&&... a)
        : server_(std::move(server)), stream_(std::forward<A>(a)...) {}

    void run() {
        auto self = this->shared_from_this();
        beast::get_lowest_layer(stream_).expires_after(kHandshakeTimeout);
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            stream_.async_handshake(asio::ssl::stream_base::server, [self](error_code ec) {
                if (!ec) self->read();
            });
        } else {
            read();
        }
    }

private:
    void read() {
        auto self = this->shared_from_this();
        // A Beast parser serves one message, so each request gets a new one. in_ is kept, as it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(zvp::WireFrame::kMaxTunnelBody);
        beast::get_lowest_layer(stream_).expires_after(kHttpIdleTimeout);
        http::async_read(stream_, in_, *parser_, [self](error_code ec, size_t) {
            if (ec) return self->end();
            self->answer(self->parser_->get());
        });
    }

    // Answers 405 to anything but POST, 404 to an unknown path or token, and 503 when a new tunnel
    // is not admitted. `req` lives in parser_, which is not replaced until the answer has been
    // written.
    void answer(const http::request<http::string_body>& req) {
        auto res = std::make_shared<http::response<http::string_body>>(http::status::ok, req.version());
        res->set(http::field::content_type, "application/octet-stream");
        res->keep_alive(req.keep_alive());
        Impl& s = *server_;
        const std::string target(req.target());
        std::shared_ptr<TunnelLink> t;
        if (req.method() != http::verb::post) {
            res->result(http::status::method_not_allowed);
        } else if (target == "/tunnel/open") {
            t = std::make_shared<TunnelLink>(newToken());
            if (s.admit(t)) {
                s.tunnels[t->token()] = t;
                res->body() = t->token();
            } else {
                res->result(http::status::service_unavailable);
            }
        } else if (target == "/tunnel/poll" || target == "/tunnel/close") {
            const auto it = s.tunnels.find(std::string(req[kTunnelHeader]));
            if (it == s.tunnels.end()) {
                res->result(http::status::not_found);
            } else {
                // A tunnel being closed still hands over what waits (the server's last word).
                t = it->second;
                t->seen();
                std::vector<std::span<const uint8_t>> frames;
                const auto* p = reinterpret_cast<const uint8_t*>(req.body().data());
                const bool whole = zvp::WireFrame::splitTunnel(std::span<const uint8_t>(p, req.body().size()), frames);
                for (auto f : frames) {
                    // A frame may lead to the tunnel's closing; those after it are then skipped.
                    if (!t->open()) break;
                    s.received(*t, f);
                }
                if (!whole) s.zone.refuse(*t, "a polling body that does not split into frames");
                // Taken after the frames were handled, so replies they caused go back in this same
                // response.
                res->body() = t->take();
                if (target == "/tunnel/close" || t->closing()) {
                    // `t` keeps the tunnel alive through both removals.
                    s.tunnels.erase(t->token());
                    s.detach(*t);
                }
            }
        } else {
            res->result(http::status::not_found);
        }
        // Sets the content length from the body, so the body must be complete by now.
        res->prepare_payload();
        auto self = this->shared_from_this();
        http::async_write(stream_, *res, [self, res](error_code ec, size_t) {
            if (ec || !res->keep_alive()) return self->end();
            self->read();
        });
    }

    // Closes the socket only; a tunnel served over it stays until it is closed or expires.
    void end() {
        error_code ec;
        beast::get_lowest_layer(stream_).socket().close(ec);
    }

    using Impl = GameServer::Impl;
    std::shared_ptr<Impl> server_;
    Stream stream_;
    beast::flat_buffer in_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

// Keeps one accept waiting per port. Closing the acceptor in stop() completes it with an error,
// and `stopping` then ends the chain; other errors just try again.
template <template <class> class L>
void GameServer::Impl::accept(tcp::acceptor& acceptor) {
    auto self = shared_from_this();
    acceptor.async_accept([self, &acceptor](error_code ec, tcp::socket sock) {
        if (ec) {
            if (!self->stopping) self->accept<L>(acceptor);
            return;
        }
        // A failure to set this is ignored: the link works without it, only with small frames
        // possibly delayed.
        sock.set_option(tcp::no_delay(true), ec);
        if (self->tlsCtx) std::make_shared<L<TlsStream>>(self, std::move(sock), *self->tlsCtx)->run();
        else std::make_shared<L<PlainStream>>(self, std::move(sock))->run();
        self->accept<L>(acceptor);
    });
}

// Looks once a second, so with a timeout of 15 s a silent tunnel goes roughly 15 to 16 s after its
// last request.
void GameServer::Impl::sweep() {
    auto self = shared_from_this();
    sweeper.expires_after(std::chrono::seconds(1));
    sweeper.async_wait([self](error_code ec) {
        // Both tests are needed: a timer that has already fired when stop() cancels it reports no
        // error.
        if (ec || self->stopping) return;
        for (auto it = self->tunnels.begin(); it != self->tunnels.end();) {
            // A copy, because the erase below would otherwise destroy the tunnel before detach()
            // uses it.
            const std::shared_ptr<TunnelLink> t = it->second;
            if (t->expired(self->opt.tunnelTimeout)) {
                it = self->tunnels.erase(it);
                self->detach(*t);
            } else {
                ++it;
            }
        }
        self->sweep();
    });
}

GameServer::GameServer(asio::io_context& io, ServerOptions options, Log log)
    : impl_(std::make_shared<Impl>(io, std::move(options), std::move(log))) {}

GameServer::~GameServer() { stop(); }

// Reads the TLS files before opening a port, and opens both ports before accepting on either.
bool GameServer::start(std::string& error) {
    Impl& s = *impl_;
    if (!s.opt.certFile.empty() || !s.opt.keyFile.empty()) {
        if (s.opt.certFile.empty() || s.opt.keyFile.empty()) {
            error = "TLS needs both a certificate and its key";
            return false;
        }
        try {
            s.tlsCtx = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            // Leaves TLS 1.2 and newer.
            s.tlsCtx->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                  asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                  asio::ssl::context::no_tlsv1_1);
            s.tlsCtx->use_certificate_chain_file(s.opt.certFile);
            s.tlsCtx->use_private_key_file(s.opt.keyFile, asio::ssl::context::pem);
        } catch (const std::exception& e) {
            error = std::string("TLS files: ") + e.what();
            return false;
        }
    }
    if (!s.listen(s.wsAcceptor, s.opt.port, error)) return false;
    if (!s.listen(s.httpAcceptor, s.opt.httpPort, error)) return false;
    s.accept<WsLink>(s.wsAcceptor);
    s.accept<HttpLink>(s.httpAcceptor);
    s.sweep();
    return true;
}

// A second call does nothing, so the destructor may follow an explicit stop. The links are moved
// out first, so a detach() during the loop cannot disturb it.
void GameServer::stop() {
    Impl& s = *impl_;
    if (s.stopping) return;
    s.stopping = true;
    error_code ec;
    s.wsAcceptor.close(ec);
    s.httpAcceptor.close(ec);
    s.sweeper.cancel();
    // Every user leaves the zone; the links close.
    auto links = std::move(s.links);
    s.links.clear();
    s.tunnels.clear();
    zvp::ServerObject bye;
    bye.putText("reason", "shutdown");
    const SharedBytes last = Zone::encode(zvp::FrameKind::Bye, bye);
    for (auto& [id, c] : links) {
        s.zone.drop(*c);
        // Queued before close(), since a WebSocket link takes no frames afterwards but still
        // writes those it has.
        c->send(last);
        c->close();
    }
}

// The configured port until start() has succeeded, then the bound one.
int GameServer::port() const { return impl_->opt.port; }
int GameServer::httpPort() const { return impl_->opt.httpPort; }
bool GameServer::tls() const { return impl_->tlsCtx != nullptr; }
Zone& GameServer::zone() { return impl_->zone; }
// Counts admitted links of both kinds, not sockets still in a handshake.
size_t GameServer::connectionCount() const { return impl_->links.size(); }

}  // namespace zvs
