/*
 * Carries frames between a game and its server over one link at a time, and turns what comes back
 * into events and cached user and room state. A link reports up, failed, frame or closed to Impl
 * through LinkOwner; Impl decodes each frame, updates its lists and then emits. A failed WebSocket
 * attempt may be followed by one HTTP attempt, never the other way round. With its own io_context,
 * events queue until poll hands them out; with a borrowed one, the listener runs inside the
 * handlers. Nothing here locks, so calls must not overlap with those handlers.
 */
#include "platform/net/ServerClient.h"

#include <chrono>
#include <utility>
#include <cstdio>
#include <deque>
#include <span>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "platform/net/WireFrame.h"

namespace zvp {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {
// Used as the limit for connecting with the TLS handshake, for the WebSocket handshake, and for
// each HTTP request with its answer.
constexpr auto kConnectTimeout = std::chrono::seconds(5);
/// Frames waiting to go out beyond this are dropped: the link is not keeping up.
constexpr size_t kMaxQueuedBytes = 4 * 1024 * 1024;
/// The polling fall-back's request header that names the tunnel.
constexpr const char* kTunnelHeader = "X-Zv-Tunnel";

/// What a link tells its client.
struct LinkOwner {
    virtual ~LinkOwner() = default;
    virtual void linkUp() = 0;
    virtual void linkFailed(const std::string& error) = 0;
    virtual void linkFrame(std::span<const uint8_t> frame) = 0;
    virtual void linkClosed(const std::string& error) = 0;
};

/// One way of carrying frames to the server.
class Link {
public:
    virtual ~Link() = default;
    virtual void start() = 0;
    virtual void send(Bytes frame) = 0;
    /// Ends the link in good order; linkClosed follows.
    virtual void close() = 0;
    /// Drops the link at once; linkClosed follows unless the owner was taken away first.
    virtual void abort() = 0;
    // Not owned. It becomes null once the end of the link has been reported or the client has
    // dropped the link, so link code must test it before each call, also between two frames of one
    // batch.
    LinkOwner* owner = nullptr;
    /// What the link's stream needs to outlive it (its TLS context); the base goes last.
    std::shared_ptr<void> keep;

protected:
    /// Tells the owner once: a failure to connect before the link was up, a close after.
    void fail(const std::string& why) {
        // Goes through the virtual closed, so a link that was up also gets its own clean-up from a
        // subclass override.
        if (up_) return closed(why);
        // The pointer is cleared before the call because linkFailed may release this link and
        // start another. A second error arriving later from the same link then finds no owner and
        // reports nothing.
        if (LinkOwner* o = std::exchange(owner, nullptr)) o->linkFailed(why);
    }
    // Several operations may end with an error when one socket closes, for example a pending read
    // and a close. The exchange lets only the first of them reach the owner.
    virtual void closed(const std::string& why) {
        up_ = false;
        if (LinkOwner* o = std::exchange(owner, nullptr)) o->linkClosed(why);
    }
    bool up_ = false;
};

// The certificate chain is checked against the system's store, or against tlsCaFile when one is
// named. A file that cannot be loaded throws here; startLink catches that and treats it as a
// failed connection.
std::shared_ptr<asio::ssl::context> clientTls(const ServerConfig& c) {
    auto ctx = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    ctx->set_verify_mode(asio::ssl::verify_peer);
    if (c.tlsCaFile.empty()) ctx->set_default_verify_paths();
    else ctx->load_verify_file(c.tlsCaFile);
    return ctx;
}

/// Resolves and connects the lowest layer of `stream`, then (for TLS) shakes hands with the
/// server's name checked; `done` gets the first error or success.
template <class Stream>
void openStream(const std::shared_ptr<tcp::resolver>& resolver, Stream& stream, const std::string& host, int port,
                std::function<void(error_code, const char* step)> done) {
    // The stream is captured by reference, so `done` must hold whatever owns it; both links pass a
    // lambda with a shared pointer to themselves. The resolver is captured as well, to live until
    // its answer is in.
    resolver->async_resolve(
        host, std::to_string(port),
        [&stream, host, done, resolver](error_code ec, const tcp::resolver::results_type& results) {
            if (ec) return done(ec, "resolve");
            // The deadline starts only after the name is resolved. It is not renewed before the
            // TLS handshake, so connecting and handshaking share the same five seconds.
            beast::get_lowest_layer(stream).expires_after(kConnectTimeout);
            beast::get_lowest_layer(stream).async_connect(
                results, [&stream, host, done](error_code ec2, const tcp::endpoint&) {
                    if (ec2) return done(ec2, "connect");
                    if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
                        // The host name must be set before the handshake, since it travels in the
                        // client's first message and lets a server with several names choose its
                        // certificate. A zero result is turned into an error code from OpenSSL's
                        // queue.
                        if (!SSL_set_tlsext_host_name(stream.native_handle(), host.c_str()))
                            return done(error_code(static_cast<int>(::ERR_get_error()),
                                                   asio::error::get_ssl_category()),
                                        "tls");
                        // Chain verification alone would accept a valid certificate issued for
                        // another host; this callback also compares the name with `host`.
                        stream.set_verify_callback(asio::ssl::host_name_verification(host));
                        stream.async_handshake(asio::ssl::stream_base::client,
                                               [done](error_code ec3) { done(ec3, "tls"); });
                    } else {
                        done({}, "");
                    }
                });
        });
}

std::string describe(error_code ec, const char* step) { return std::string(step) + ": " + ec.message(); }

// ---- the WebSocket link

template <class Stream>
class WsLink : public Link, public std::enable_shared_from_this<WsLink<Stream>> {
public:
    template <class... A>
    WsLink(asio::io_context& io, ServerConfig c, A&&... streamArgs)
        : cfg_(std::move(c)), resolver_(std::make_shared<tcp::resolver>(io)), ws_(std::forward<A>(streamArgs)...) {}

    // Runs resolve, connect, optional TLS and the WebSocket handshake in turn. Every handler holds
    // `self`, so the link lives until its last operation has ended, even after the client has let
    // go of it.
    void start() override {
        auto self = this->shared_from_this();
        openStream(resolver_, ws_.next_layer(), cfg_.ip, cfg_.port, [self](error_code ec, const char* step) {
            if (ec) return self->fail(describe(ec, step));
            // The deadline set for connecting would otherwise still be running and cut the
            // connection a few seconds later. From here the WebSocket stream keeps its own
            // timeouts.
            beast::get_lowest_layer(self->ws_).expires_never();
            websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::client);
            t.handshake_timeout = kConnectTimeout;
            self->ws_.set_option(t);
            self->ws_.binary(true);
            // A message larger than four times kMaxFrameBytes makes the read fail, and a failed
            // read closes the link.
            self->ws_.read_message_max(WireFrame::kMaxFrameBytes * 4);
            self->ws_.async_handshake(self->cfg_.ip + ":" + std::to_string(self->cfg_.port), "/",
                                      [self](error_code ec2) {
                                          if (ec2) return self->fail(describe(ec2, "websocket"));
                                          // up_ is set before linkUp because a listener called
                                          // from there may send at once, and send only starts a
                                          // write when the link is up. The flush below then
                                          // returns early if that write is already running.
                                          self->up_ = true;
                                          if (self->owner) self->owner->linkUp();
                                          self->read();
                                          self->flush();
                                      });
        });
    }

    void send(Bytes frame) override {
        // The frame being written still counts, as queued_ shrinks only when its write completes.
        // With 4,194,000 bytes queued, a frame of 304 bytes just fits the limit of 4,194,304 and
        // one of 305 is dropped; nothing tells the caller.
        if (queued_ + frame.size() > kMaxQueuedBytes) return;
        queued_ += frame.size();
        out_.push_back(std::move(frame));
        if (up_) flush();
    }

    void close() override {
        // With a write running, the close waits: flush sends the rest of the queue first and calls
        // doClose once it is empty.
        closing_ = true;
        if (!up_) return abort();
        if (!writing_) doClose();
    }

    void abort() override {
        // Cancelling the resolver covers an attempt that has no connected socket yet. Closing the
        // socket makes pending operations complete with an error, and it is their handlers that
        // report to the owner, not this method.
        resolver_->cancel();
        error_code ec;
        beast::get_lowest_layer(ws_).socket().close(ec);
    }

private:
    void read() {
        auto self = this->shared_from_this();
        ws_.async_read(in_, [self](error_code ec, size_t) {
            if (ec) return self->closed(ec.message());
            const auto data = self->in_.cdata();
            // The span points into in_ and holds only until linkFrame returns, because the bytes
            // are consumed right after. An owner that wants to keep data must copy it.
            if (self->owner)
                self->owner->linkFrame(std::span<const uint8_t>(static_cast<const uint8_t*>(data.data()), data.size()));
            self->in_.consume(self->in_.size());
            // Exactly one read is pending at a time, each started by the handler of the one
            // before.
            self->read();
        });
    }

    void flush() {
        // A WebSocket stream allows one write at a time. Callers may therefore call flush freely:
        // while a write runs it does nothing, and that write's handler calls it again.
        if (writing_ || !up_) return;
        if (out_.empty()) {
            if (closing_) doClose();
            return;
        }
        writing_ = true;
        auto self = this->shared_from_this();
        // The buffer refers to the front frame without copying it, so the frame must stay in out_
        // until the handler runs. Frames pushed at the back meanwhile do not move it, as a deque
        // keeps references to its elements valid.
        ws_.async_write(asio::buffer(out_.front()), [self](error_code ec, size_t) {
            self->writing_ = false;
            // The size is taken off before the pop, while the front is still the frame that was
            // written, and also after a failed write.
            self->queued_ -= self->out_.front().size();
            self->out_.pop_front();
            if (ec) return self->closed(ec.message());
            self->flush();
        });
    }

    void doClose() {
        auto self = this->shared_from_this();
        // The pending read may end first and report the close with its own text; the call to
        // closed here then finds no owner. The error code is ignored because the link ends either
        // way.
        ws_.async_close(websocket::close_code::normal, [self](error_code) {
            self->abort();
            self->closed("closed");
        });
    }

    ServerConfig cfg_;
    std::shared_ptr<tcp::resolver> resolver_;
    websocket::stream<Stream> ws_;
    beast::flat_buffer in_;
    std::deque<Bytes> out_;
    size_t queued_ = 0;
    bool writing_ = false;
    bool closing_ = false;
};

// ---- the polling fall-back: POST /tunnel/open gives a token; POST /tunnel/poll carries the frames
// queued since the last request and brings back those the server queued; POST /tunnel/close ends it.

template <class Stream>
class TunnelLink : public Link, public std::enable_shared_from_this<TunnelLink<Stream>> {
public:
    template <class... A>
    TunnelLink(asio::io_context& io, ServerConfig c, A&&... streamArgs)
        : cfg_(std::move(c)),
          resolver_(std::make_shared<tcp::resolver>(io)),
          timer_(io),
          stream_(std::forward<A>(streamArgs)...) {}

    // Opens one HTTP connection and keeps it for all requests. The link counts as up only once the
    // open request has been answered with a token, not when the socket connects.
    void start() override {
        auto self = this->shared_from_this();
        openStream(resolver_, stream_, cfg_.ip, cfg_.httpPort, [self](error_code ec, const char* step) {
            if (ec) return self->fail(describe(ec, step));
            self->request("/tunnel/open", [self](const std::string& body) {
                // A body of any other length than 32 is taken as a failed connection. request adds
                // a token header only when token_ is filled, so the open request goes without one.
                if (body.size() != 32) return self->fail("tunnel: no token");
                self->token_ = body;
                self->up_ = true;
                if (self->owner) self->owner->linkUp();
                self->next();
            });
        });
    }

    // Frames are packed one after another into pending_, which becomes the body of the next
    // request. A frame that would take that body past kMaxTunnelBody, with 4 bytes on top of its
    // own size, is dropped without notice.
    void send(Bytes frame) override {
        if (pending_.size() + frame.size() + 4 > WireFrame::kMaxTunnelBody) return;
        WireFrame::appendTunnel(pending_, frame);
        if (up_ && !inFlight_) {
            // Cancelling the wait runs its handler early; next then finds pending_ filled and
            // polls. While a request is in flight nothing needs waking, because its answer leads
            // to next anyway.
            timer_.cancel();
        }
    }

    void close() override {
        if (!up_) return abort();
        // Only next starts the close request, so it never overlaps another one: it goes out after
        // the current answer, or at once when the cancelled timer wakes next.
        closing_ = true;
        if (!inFlight_) timer_.cancel();
    }

    void abort() override {
        resolver_->cancel();
        timer_.cancel();
        error_code ec;
        beast::get_lowest_layer(stream_).socket().close(ec);
    }

private:
    // Stops the timer before the owner hears of the end, so the wait does not run out its
    // interval; up_ is then false and the woken handler does nothing.
    void closed(const std::string& why) override {
        timer_.cancel();
        Link::closed(why);
    }

    /// Waits for the polling interval, or less when frames wait to go.
    void next() {
        if (!up_) return;
        // Tested before pending_, so a closing link does not poll again. Frames still pending
        // travel as the body of the close request.
        if (closing_) {
            auto self = this->shared_from_this();
            return request("/tunnel/close", [self](const std::string&) {
                self->abort();
                self->closed("closed");
            });
        }
        if (!pending_.empty()) return poll();
        auto self = this->shared_from_this();
        timer_.expires_after(std::chrono::milliseconds(cfg_.httpTunnelPollingRate));
        // The error code is ignored on purpose: a cancelled wait is the signal to go on early. up_
        // and inFlight_ are tested because the link may have closed, or a request may have
        // started, before the handler ran.
        timer_.async_wait([self](error_code) {
            if (self->up_ && !self->inFlight_) self->next();
        });
        waiting_ = true;
    }

    void poll() {
        auto self = this->shared_from_this();
        request("/tunnel/poll", [self](const std::string& body) {
            // The spans point into the response body held by parser_, which is replaced only after
            // the next request has been written. They stay valid while the loop below hands them
            // out, even if a listener sends during it.
            std::vector<std::span<const uint8_t>> frames;
            const auto* p = reinterpret_cast<const uint8_t*>(body.data());
            const bool whole = WireFrame::splitTunnel(std::span<const uint8_t>(p, body.size()), frames);
            for (auto f : frames) {
                // A listener may drop the client while handling a frame. The remaining frames are
                // then left alone and no further request is made.
                if (!self->owner) return;
                self->owner->linkFrame(f);
            }
            if (!whole && self->owner) self->owner->linkFrame({});  // counted as a refused frame
            self->next();
        });
    }

    // req_, parser_ and in_ are shared by all requests, so only one may be in flight; a caller
    // must come from a finished request or from a wait that saw inFlight_ false.
    void request(const char* target, std::function<void(const std::string&)> onBody) {
        waiting_ = false;
        inFlight_ = true;
        req_ = {};
        req_.method(http::verb::post);
        req_.target(target);
        req_.version(11);
        req_.set(http::field::host, cfg_.ip);
        req_.set(http::field::content_type, "application/octet-stream");
        req_.keep_alive(true);
        if (!token_.empty()) req_.set(kTunnelHeader, token_);
        req_.body().assign(pending_.begin(), pending_.end());
        // Emptied as soon as its bytes are in the request, so frames sent while this one is in
        // flight gather for the next and do not go twice. A request that fails takes its frames
        // with it.
        pending_.clear();
        // Sets the content length from the body, so it must come after the body is assigned.
        req_.prepare_payload();
        auto self = this->shared_from_this();
        // One deadline covers writing the request and reading the answer, since it is lifted only
        // in the read's handler. An answer slower than that ends the link.
        beast::get_lowest_layer(stream_).expires_after(kConnectTimeout);
        http::async_write(stream_, req_, [self, onBody](error_code ec, size_t) {
            if (ec) return self->fail(describe(ec, "tunnel"));
            // A parser serves a single message, so each answer needs a new one, with its body
            // limit set before reading. in_ is kept across requests, as a read may take in more
            // bytes than the answer needs.
            self->parser_.emplace();
            self->parser_->body_limit(WireFrame::kMaxTunnelBody);
            http::async_read(self->stream_, self->in_, *self->parser_, [self, onBody](error_code ec2, size_t) {
                // Cleared before onBody, because onBody usually starts the next request or wait.
                self->inFlight_ = false;
                beast::get_lowest_layer(self->stream_).expires_never();
                if (ec2) return self->fail(describe(ec2, "tunnel"));
                const auto& res = self->parser_->get();
                if (res.result() != http::status::ok) return self->fail("tunnel: HTTP " + std::to_string(res.result_int()));
                onBody(res.body());
            });
        });
        // A send while waiting cancels the timer; the wait's handler sees inFlight_ and does nothing.
    }

    ServerConfig cfg_;
    std::shared_ptr<tcp::resolver> resolver_;
    asio::steady_timer timer_;
    Stream stream_;
    beast::flat_buffer in_;
    http::request<http::string_body> req_;
    std::optional<http::response_parser<http::string_body>> parser_;
    std::string token_;
    Bytes pending_;
    bool inFlight_ = false;
    bool waiting_ = false;
    bool closing_ = false;
};
}  // namespace

// Gives the name that trace lines use. A value outside the enumeration yields "?".
const char* serverEventName(ServerEvent::Type t) {
    using E = ServerEvent::Type;
    switch (t) {
        case E::ConfigLoaded: return "configLoaded";
        case E::ConfigLoadFailure: return "configLoadFailure";
        case E::Connection: return "connection";
        case E::ConnectionLost: return "connectionLost";
        case E::Login: return "login";
        case E::LoginError: return "loginError";
        case E::RoomJoin: return "roomJoin";
        case E::RoomJoinError: return "roomJoinError";
        case E::RoomCreationError: return "roomCreationError";
        case E::RoomAdded: return "roomAdded";
        case E::RoomRemoved: return "roomRemoved";
        case E::UserCountChange: return "userCountChange";
        case E::UserEnterRoom: return "userEnterRoom";
        case E::UserExitRoom: return "userExitRoom";
        case E::PublicMessage: return "publicMessage";
        case E::ExtensionResponse: return "extensionResponse";
    }
    return "?";
}

struct ServerClient::Impl : LinkOwner {
    // Empty when the caller lends an io_context. It is declared before link so that it is
    // destroyed after it, since sockets and timers need their context.
    std::unique_ptr<asio::io_context> ownIo;
    asio::io_context* io = nullptr;
    bool immediate = false;
    bool debug = false;
    Listener listener;
    Logger logger;
    // Each link copies these settings when it is made, so a change reaches only links made
    // afterwards, the fall-back attempt included.
    ServerConfig cfg;
    std::shared_ptr<Link> link;
    enum class State { Idle, Connecting, Connected } state = State::Idle;
    // Limits a connect to one fall-back attempt; only connect clears it.
    bool triedTunnel = false;
    bool tunnel = false;
    // Set by disconnect. It stops the fall-back from starting and makes "manual" the reason for a
    // lost connection.
    bool manual = false;
    std::string byeReason;
    std::optional<ServerUser> me;
    /// The login is reported once the room list that follows it is whole.
    bool loginPending = false;
    /// Pages of a room list are coming: the next page adds to it instead of starting it.
    bool listing = false;
    // Kept when the connection closes, unlike joined; the first page of the next list replaces it.
    std::vector<ServerRoom> rooms;
    std::vector<ServerRoom> joined;
    std::deque<ServerEvent> events;
    uint64_t dropped = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~Impl() override {
        *alive = false;
        // Handlers still waiting in a borrowed io_context may run after this object is gone;
        // taking the owner away keeps them from calling into it.
        dropLink();
    }

    void say(const std::string& line) {
        if (logger) logger(line);
        else std::fprintf(stderr, "%s\n", line.c_str());
    }
    void trace(const std::string& line) {
        if (debug || cfg.debug) say("[ServerClient] " + line);
    }

    // Callers update state before emitting, because in immediate mode the listener runs right here
    // and may query the client or call connect again.
    void emit(ServerEvent e) {
        trace(std::string("event ") + serverEventName(e.type));
        if (immediate) {
            if (listener) listener(e);
        } else {
            events.push_back(std::move(e));
        }
    }

    void dropLink() {
        if (!link) return;
        // The owner goes first, so that whatever the aborted operations report reaches nobody. No
        // ConnectionLost event follows a dropped link.
        link->owner = nullptr;
        link->abort();
        link.reset();
    }

    // L is one of the two link templates, and the settings choose its stream: plain TCP or TLS
    // over TCP. The arguments after cfg go to the stream's constructor, which takes the context
    // for TCP and the TLS context as well for TLS.
    template <template <class> class L>
    std::shared_ptr<Link> makeLink() {
        if (!cfg.tls) return std::make_shared<L<beast::tcp_stream>>(*io, cfg, *io);
        std::shared_ptr<asio::ssl::context> ctx = clientTls(cfg);
        auto l = std::make_shared<L<beast::ssl_stream<beast::tcp_stream>>>(*io, cfg, *io, *ctx);
        l->keep = ctx;
        return l;
    }

    void startLink(bool viaTunnel) {
        tunnel = viaTunnel;
        try {
            // Making a TLS link can throw while the certificates load. The catch passes that on as
            // an ordinary failure, so with the fall-back allowed a bad file fails here twice:
            // triedTunnel is set by then, and the second round emits the failed Connection event.
            link = viaTunnel ? makeLink<TunnelLink>() : makeLink<WsLink>();
        } catch (const std::exception& e) {
            link.reset();
            return linkFailed(std::string("tls: ") + e.what());
        }
        link->owner = this;
        trace(std::string("connecting to ") + cfg.ip + ":" + std::to_string(viaTunnel ? cfg.httpPort : cfg.port) +
              (viaTunnel ? " over the polling fall-back" : ""));
        link->start();
    }

    void linkUp() override {
        state = State::Connected;
        ServerEvent e;
        e.type = ServerEvent::Type::Connection;
        e.success = true;
        emit(std::move(e));
    }

    void linkFailed(const std::string& error) override {
        link.reset();
        // Only a link that never came up gets here, so a connection lost later does not switch to
        // the fall-back. State stays Connecting during the second attempt, and the first error is
        // only traced.
        if (!triedTunnel && cfg.useHttpTunnel && !manual) {
            triedTunnel = true;
            trace("socket failed (" + error + "); trying the polling fall-back");
            return startLink(true);
        }
        state = State::Idle;
        ServerEvent e;
        e.type = ServerEvent::Type::Connection;
        e.success = false;
        e.message = error;
        emit(std::move(e));
    }

    void linkClosed(const std::string& error) override {
        link.reset();
        state = State::Idle;
        me.reset();
        loginPending = false;
        listing = false;
        joined.clear();
        ServerEvent e;
        e.type = ServerEvent::Type::ConnectionLost;
        // The user's own disconnect outranks a reason given by the server. After a Bye with reason
        // "idle" the event says "idle", but "manual" if disconnect was called as well; the link's
        // own error text is only traced.
        e.message = manual ? "manual" : !byeReason.empty() ? byeReason : "unknown";
        trace("connection closed: " + error);
        emit(std::move(e));
    }

    void linkFrame(std::span<const uint8_t> bytes) override {
        std::string error;
        auto f = WireFrame::decode(bytes, FrameDirection::ToClient, error);
        // A frame that cannot be decoded costs only itself: it is counted and logged even without
        // debug, and the connection stays up.
        if (!f) {
            ++dropped;
            say("[ServerClient] dropped a frame from the server: " + error);
            return;
        }
        trace(std::string("got ") + WireFrame::kindName(f->kind));
        handle(*f);
    }

    void send(FrameKind kind, const ServerObject& body) {
        // Requests are not saved for later: before the Connection event, or after a loss, they are
        // dropped with only a debug line.
        if (state != State::Connected || !link) {
            trace(std::string("not connected: dropped ") + WireFrame::kindName(kind));
            return;
        }
        Bytes frame = WireFrame::encode(kind, body);
        if (frame.size() > WireFrame::kMaxFrameBytes) {
            say(std::string("[ServerClient] dropped a ") + WireFrame::kindName(kind) + " frame of " +
                std::to_string(frame.size()) + " bytes: too big to send");
            return;
        }
        trace(std::string("sent ") + WireFrame::kindName(kind));
        link->send(std::move(frame));
    }

    static ServerRoom roomOr(const ServerObject* o) {
        auto r = o ? ServerRoom::fromObject(*o) : std::nullopt;
        return r ? *r : ServerRoom{};
    }

    // A known room keeps its place and a new one goes to the end, which keeps the list in the
    // order rooms became known.
    void upsert(std::vector<ServerRoom>& list, const ServerRoom& r) {
        for (ServerRoom& x : list) {
            if (x.id == r.id) {
                x = r;
                return;
            }
        }
        list.push_back(r);
    }
    static void erase(std::vector<ServerRoom>& list, int32_t id) {
        std::erase_if(list, [id](const ServerRoom& r) { return r.id == id; });
    }
    // The page is parsed in full before anything is stored, so one malformed room leaves rooms and
    // listing untouched. With pages of 50 rooms (more true) and 20 (more false), the first clears
    // the old list and leaves listing set; the second adds to it, giving 70, and ends the listing.
    bool readRooms(const ServerArray& arr, bool more) {
        std::vector<ServerRoom> page;
        for (const ServerObject& o : arr) {
            auto r = ServerRoom::fromObject(o);
            if (!r) return false;
            page.push_back(*r);
        }
        if (!listing) rooms.clear();
        rooms.insert(rooms.end(), page.begin(), page.end());
        listing = more;
        return true;
    }
    void refused(const Frame& f) {
        ++dropped;
        say(std::string("[ServerClient] dropped a ") + WireFrame::kindName(f.kind) + " frame: a field is malformed");
    }

    // Applies a decoded frame to the cached state and emits at most one event. The getters'
    // results are used without a test, so the body must hold the fields of its kind with the right
    // types; rooms and users inside it are checked here and refused when malformed.
    void handle(const Frame& f) {
        using E = ServerEvent::Type;
        const ServerObject& b = f.body;
        ServerEvent e;
        switch (f.kind) {
            case FrameKind::LoginOk:
                me = ServerUser{*b.getInt("userId"), *b.getText("name")};
                loginPending = true;
                // A list broken off before this login must not be added to, so the next page
                // starts afresh.
                listing = false;
                return;
            case FrameKind::LoginError:
                e.type = E::LoginError;
                e.message = *b.getText("message");
                break;
            case FrameKind::RoomList:
                if (!readRooms(*b.getObjectArray("rooms"), *b.getBool("more"))) refused(f);
                // A list that comes without a pending login refreshes rooms silently. After
                // LoginOk, pages with more true return here, and the last one goes on to emit
                // Login, so the listener finds the room list filled.
                if (listing || !loginPending || !me) return;
                loginPending = false;
                e.type = E::Login;
                e.user = *me;
                break;
            case FrameKind::RoomAdded:
            case FrameKind::RoomRemoved:
            case FrameKind::UserCountChange: {
                auto r = ServerRoom::fromObject(*b.getObject("room"));
                if (!r) return refused(f);
                if (f.kind == FrameKind::RoomRemoved) {
                    erase(rooms, r->id);
                    erase(joined, r->id);
                } else {
                    upsert(rooms, *r);
                    // Joined rooms are separate copies and have to be updated too. A room this
                    // user has not joined is not added here.
                    for (ServerRoom& j : joined)
                        if (j.id == r->id) j = *r;
                }
                e.type = f.kind == FrameKind::RoomAdded     ? E::RoomAdded
                         : f.kind == FrameKind::RoomRemoved ? E::RoomRemoved
                                                            : E::UserCountChange;
                e.room = *r;
                break;
            }
            case FrameKind::RoomJoined: {
                auto r = ServerRoom::fromObject(*b.getObject("room"));
                if (!r) return refused(f);
                // A user is in one game room at a time.
                if (r->isGame) std::erase_if(joined, [](const ServerRoom& x) { return x.isGame; });
                // Erasing and then appending moves a room joined again to the end, where
                // lastJoinedRoom looks. With joined rooms 1 and game 5, joining game 7 gives 1, 7;
                // joining 1 again gives 7, 1.
                erase(joined, r->id);
                joined.push_back(*r);
                upsert(rooms, *r);
                e.type = E::RoomJoin;
                e.room = *r;
                break;
            }
            case FrameKind::RoomJoinError:
                e.type = E::RoomJoinError;
                e.code = *b.getInt("code");
                e.message = *b.getText("message");
                break;
            case FrameKind::RoomCreationError:
                e.type = E::RoomCreationError;
                e.message = *b.getText("message");
                break;
            case FrameKind::UserEnterRoom:
            case FrameKind::UserExitRoom:
            case FrameKind::PublicMessageEvent: {
                const int32_t roomId = *b.getInt("roomId");
                auto u = ServerUser::fromObject(*b.getObject(f.kind == FrameKind::PublicMessageEvent ? "sender" : "user"));
                if (!u) return refused(f);
                e.type = f.kind == FrameKind::UserEnterRoom  ? E::UserEnterRoom
                         : f.kind == FrameKind::UserExitRoom ? E::UserExitRoom
                                                             : E::PublicMessage;
                // Counts are adjusted in the joined copy only, not in rooms, and never below zero.
                // A later UserCountChange replaces both with the server's number. The room is
                // copied into the event after the change, so a count of 3 reaches the listener as
                // 4 when a user enters.
                for (ServerRoom& j : joined) {
                    if (j.id != roomId) continue;
                    if (f.kind == FrameKind::UserEnterRoom) ++j.userCount;
                    if (f.kind == FrameKind::UserExitRoom && j.userCount > 0) --j.userCount;
                    e.room = j;
                }
                // A room that is not among the joined ones leaves no copy to pass on, so the event
                // then carries just its id.
                if (e.room.id < 0) e.room.id = roomId;
                e.user = *u;
                if (f.kind == FrameKind::PublicMessageEvent) e.message = *b.getText("text");
                break;
            }
            case FrameKind::ExtensionResponse:
                e.type = E::ExtensionResponse;
                e.command = *b.getText("cmd");
                e.params = *b.getObject("params");
                e.sender = *b.getInt("sender");
                break;
            case FrameKind::Bye:
                // Only remembered here; it shows up as the message of ConnectionLost when the link
                // closes.
                byeReason = *b.getText("reason");
                return;
            // Kinds not listed above, such as the client's own requests, are ignored without being
            // counted as dropped.
            default: return;
        }
        emit(std::move(e));
    }
};

// The private io_context runs only inside poll and the destructor, so all handlers run on the
// caller's thread. The hint of 1 tells it that a single thread will do so.
ServerClient::ServerClient(bool debug) : impl_(std::make_shared<Impl>()) {
    impl_->ownIo = std::make_unique<asio::io_context>(1);
    impl_->io = impl_->ownIo.get();
    impl_->debug = debug;
}

// The io_context is borrowed and must be run by its owner. Its handlers change Impl without a
// lock, so if it runs on another thread, calls to this client belong on that thread too.
ServerClient::ServerClient(asio::io_context& io, bool debug) : impl_(std::make_shared<Impl>()) {
    impl_->io = &io;
    impl_->immediate = true;
    impl_->debug = debug;
}

ServerClient::~ServerClient() {
    // Done before the context runs a last time, so the handlers that finish there find no owner
    // and emit nothing.
    impl_->dropLink();
    if (impl_->ownIo) {
        // Let the aborted operations finish so that nothing of the links outlives the client.
        impl_->ownIo->restart();
        impl_->ownIo->poll();
    }
}

void ServerClient::setListener(Listener l) { impl_->listener = std::move(l); }
void ServerClient::setLogger(Logger l) { impl_->logger = std::move(l); }
bool ServerClient::debug() const { return impl_->debug || impl_->cfg.debug; }

void ServerClient::loadConfig(const std::string& path, bool connectOnLoad) {
    std::string error;
    auto c = ServerConfig::load(path, error);
    ServerEvent e;
    if (!c) {
        e.type = ServerEvent::Type::ConfigLoadFailure;
        e.message = error;
        impl_->emit(std::move(e));
        return;
    }
    // Settings are replaced only after a successful load; a failure keeps the old ones and does
    // not connect.
    impl_->cfg = *c;
    e.type = ServerEvent::Type::ConfigLoaded;
    impl_->emit(std::move(e));
    // In immediate mode the listener has already seen ConfigLoaded and may have adjusted the
    // settings with setConfig, which this connect then uses. If it called connect itself, this
    // call finds the state no longer Idle and does nothing.
    if (connectOnLoad) connect();
}

void ServerClient::setConfig(const ServerConfig& c) { impl_->cfg = c; }
const ServerConfig& ServerClient::config() const { return impl_->cfg; }

void ServerClient::connect() {
    if (impl_->state != Impl::State::Idle) {
        impl_->trace("connect: already connecting or connected");
        return;
    }
    // Must be set before startLink, which can fail before it returns. linkFailed then sets Idle,
    // and setting Connecting afterwards would block every later connect.
    impl_->state = Impl::State::Connecting;
    impl_->triedTunnel = false;
    impl_->manual = false;
    impl_->byeReason.clear();
    impl_->startLink(false);
}

bool ServerClient::connected() const { return impl_->state == Impl::State::Connected; }
bool ServerClient::tunnelled() const { return connected() && impl_->tunnel; }

void ServerClient::login(const std::string& name, const std::string& password, const std::string& zone) {
    ServerObject b;
    b.putText("name", name).putText("password", password).putText("zone", zone);
    impl_->send(FrameKind::Login, b);
}

void ServerClient::createRoom(const RoomSettings& s) {
    ServerObject b;
    b.putText("name", s.name)
        .putInt("maxUsers", s.maxUsers)
        .putBool("isGame", s.isGame)
        .putText("password", s.password)
        .putInt("maxVariables", s.maxVariables)
        .putBool("joinAtOnce", s.joinAtOnce);
    impl_->send(FrameKind::CreateRoom, b);
}

void ServerClient::joinRoom(const std::string& name, const std::string& password) {
    ServerObject b;
    b.putText("name", name).putText("password", password);
    impl_->send(FrameKind::JoinRoom, b);
}

void ServerClient::leaveRoom(int32_t roomId) {
    ServerObject b;
    b.putInt("roomId", roomId);
    impl_->send(FrameKind::LeaveRoom, b);
    // The room leaves the joined list at once, without waiting for the server and even if the
    // request was dropped. It stays in the zone's room list.
    Impl::erase(impl_->joined, roomId);
}

void ServerClient::sendPublicMessage(const std::string& text) {
    ServerObject b;
    b.putText("text", text);
    impl_->send(FrameKind::PublicMessage, b);
}

void ServerClient::sendExtensionRequest(const std::string& command, const ServerObject& params) {
    ServerObject b;
    b.putText("cmd", command).putObject("params", params);
    impl_->send(FrameKind::Extension, b);
}

void ServerClient::disconnect() {
    // Set before the link is touched, so that aborting an attempt still under way does not lead to
    // the fall-back.
    impl_->manual = true;
    if (!impl_->link) return;
    if (impl_->state == Impl::State::Connected) impl_->link->close();
    else impl_->link->abort();
}

// manual is left alone, so a loss caused here is not reported as "manual" unless disconnect came
// first, and an attempt still connecting may go on to the fall-back.
void ServerClient::killConnection() {
    if (impl_->link) impl_->link->abort();
}

std::optional<ServerUser> ServerClient::mySelf() const { return impl_->me; }
// Refers to the live list: handlers run by poll, or by the borrowed context, may change it, so
// copy what must last longer.
const std::vector<ServerRoom>& ServerClient::roomList() const { return impl_->rooms; }

std::optional<ServerRoom> ServerClient::roomById(int32_t id) const {
    for (const ServerRoom& r : impl_->rooms)
        if (r.id == id) return r;
    return std::nullopt;
}

const std::vector<ServerRoom>& ServerClient::joinedRooms() const { return impl_->joined; }

std::optional<ServerRoom> ServerClient::lastJoinedRoom() const {
    if (impl_->joined.empty()) return std::nullopt;
    return impl_->joined.back();
}

size_t ServerClient::poll() {
    if (impl_->ownIo) {
        // An io_context that has run out of work is stopped, and its poll would return at once;
        // without the restart, operations started since then would not run.
        if (impl_->ownIo->stopped()) impl_->ownIo->restart();
        impl_->ownIo->poll();
    }
    // The listener may drop this client: hold its state and stop once it is gone.
    std::shared_ptr<Impl> keep = impl_;
    std::shared_ptr<bool> alive = keep->alive;
    size_t n = 0;
    while (*alive && !keep->events.empty()) {
        ServerEvent e = std::move(keep->events.front());
        // Taken off the queue before the listener runs, since the listener may add events itself,
        // for instance through loadConfig. Those go to the back and are handed out in this same
        // call.
        keep->events.pop_front();
        // Events count as handed out even when no listener is set, and they are gone afterwards.
        // In immediate mode the queue stays empty and the result is 0.
        ++n;
        if (keep->listener) keep->listener(e);
    }
    return n;
}

// Counts over the client's whole life; connecting again does not reset it.
uint64_t ServerClient::droppedFrames() const { return impl_->dropped; }

}  // namespace zvp
