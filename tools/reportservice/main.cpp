// The report service's program: reads its options, makes or reads its keys, and serves HTTPS on
// one thread until stopped (SIGINT, SIGTERM, or the end of --run-seconds).
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <fstream>
#include <iostream>
#include <memory>

#include "ReportKeys.h"
#include "ReportService.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// 1 MiB (1,048,576 bytes). A longer body makes the read fail, and the connection closes without an
// HTTP answer.
constexpr size_t kMaxBody = 1 << 20;
constexpr auto kIdle = std::chrono::seconds(30);
constexpr int kMaxConnections = 64;
// Live Session objects, counted by their constructor and destructor. A plain int is enough because
// every handler runs on the thread inside io.run().
int connections = 0;

// One connection: a handshake, then requests and answers in turn until an error or a request
// without keep-alive. Each pending handler holds a shared_ptr to the Session, and nothing else
// keeps it, so it is destroyed once a handler ends without starting another operation. It must
// therefore be owned by a shared_ptr before run() is called.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, ssl::context& tls, reportservice::ReportService& service)
        : stream_(std::move(socket), tls), service_(service) {
        ++connections;
    }
    ~Session() { --connections; }
    void run() {
        beast::get_lowest_layer(stream_).expires_after(kIdle);
        stream_.async_handshake(ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->read();
        });
    }

private:
    void read() {
        // A parser handles a single message, so each request gets a new one. buffer_ stays, as it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(kMaxBody);
        // The deadline covers the whole request, not the gap between bytes, and still runs while
        // the answer is written.
        beast::get_lowest_layer(stream_).expires_after(kIdle);
        http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->close();
            self->answer(self->parser_->release());
        });
    }
    void answer(http::request<http::string_body> req) {
        const std::string target(req.target());
        // Drops the query: "/api/publickey?x=1" becomes "/api/publickey". Without a '?', find
        // gives npos and the target is kept whole.
        const std::string path = target.substr(0, target.find('?'));
        const reportservice::Answer a =
            service_.handle(std::string(req.method_string()), path, std::string(req["Authorization-Session"]), req.body());
        std::cout << req.method_string() << ' ' << path << ' ' << a.status << (a.note.empty() ? "" : " ") << a.note
                  << std::endl;
        // async_write does not copy the message, so the handler shares ownership of it until the
        // write ends.
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(a.status), req.version());
        res->set(http::field::content_type, "application/json");
        res->body() = a.body;
        res->keep_alive(req.keep_alive());
        // Sets Content-Length from the body, so it has to come after the body is assigned.
        res->prepare_payload();
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, size_t) {
            if (ec || !res->keep_alive()) return self->close();
            self->read();
        });
    }
    void close() {
        // A client that never answers the TLS shutdown would otherwise hold its Session, and its
        // place under kMaxConnections. The empty handler is there for its capture, which keeps the
        // stream alive until the shutdown ends.
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
        stream_.async_shutdown([self = shared_from_this()](beast::error_code) {});
    }
    beast::ssl_stream<beast::tcp_stream> stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    reportservice::ReportService& service_;
};

// Each completed accept starts the next, also after an error. The arguments are captured by
// reference, so they must outlive the io_context's run.
void accept(tcp::acceptor& acceptor, ssl::context& tls, reportservice::ReportService& service) {
    acceptor.async_accept([&](beast::error_code ec, tcp::socket socket) {
        // At the limit no Session takes the socket, and it closes when the handler returns.
        if (!ec && connections < kMaxConnections) std::make_shared<Session>(std::move(socket), tls, service)->run();
        if (acceptor.is_open()) accept(acceptor, tls, service);
    });
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream state after the flush covers a failed open, write or flush alike.
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    reportservice::Options options;
    std::string message;
    if (!reportservice::parseOptions(argc, argv, options, message)) {
        std::cerr << message;
        // Exit status 0 is only for --help as the first argument; a missing --reports also prints
        // the usage text but gives 2.
        return message.rfind("usage", 0) == 0 && argc > 1 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    std::string error;
    reportservice::Pkey rsa = options.rsaKey.empty() ? reportservice::ReportKeys::generateRsa(options.rsaBits, error)
                                                     : reportservice::ReportKeys::readRsa(options.rsaKey, error);
    if (!rsa) {
        std::cerr << error << "\n";
        return 1;
    }
    ssl::context tls(ssl::context::tls_server);
    // With these versions switched off, TLS 1.2 is the lowest a client can use.
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    try {
        if (!options.selfSignedOut.empty()) {
            // The certificate's key is its own, made now and kept in memory; only the certificate
            // is written, for the clients to trust.
            reportservice::Pkey tlsKey = reportservice::ReportKeys::generateRsa(2048, error);
            // Valid for 2 days. A failed key leaves cert null too, so one check below reports
            // either error.
            reportservice::Certificate cert =
                tlsKey ? reportservice::ReportKeys::selfSigned(tlsKey.get(), 2, error) : nullptr;
            if (!cert) {
                std::cerr << error << "\n";
                return 1;
            }
            const std::string pem = reportservice::ReportKeys::certificatePem(cert.get());
            const std::string keyPem = reportservice::ReportKeys::privateKeyPem(tlsKey.get());
            tls.use_certificate_chain(asio::buffer(pem));
            tls.use_private_key(asio::buffer(keyPem), ssl::context::pem);
            // Written only after the context has accepted certificate and key, so a failure there
            // leaves no new file for clients to trust.
            if (!writeFile(options.selfSignedOut, pem)) {
                std::cerr << "cannot write " << options.selfSignedOut << "\n";
                return 1;
            }
        } else {
            // With the certificate loaded first, a key that does not belong to it is refused on
            // the next line.
            tls.use_certificate_chain_file(options.tlsCert);
            tls.use_private_key_file(options.tlsKey, ssl::context::pem);
        }
    } catch (const std::exception& e) {
        std::cerr << "TLS: " << e.what() << "\n";
        return 1;
    }

    reportservice::ReportService service(options, std::move(rsa));
    asio::io_context io;
    tcp::acceptor acceptor(io);
    try {
        // make_address takes numeric addresses only, so a host name throws and ends in the message
        // below. The cast loses nothing, since parseOptions keeps the port within 0 to 65535.
        const tcp::endpoint at(asio::ip::make_address(options.host), static_cast<unsigned short>(options.port));
        acceptor.open(at.protocol());
        // Has to precede bind. Without it, a restart could fail while connections of the previous
        // run linger.
        acceptor.set_option(asio::socket_base::reuse_address(true));
        acceptor.bind(at);
        acceptor.listen();
    } catch (const std::exception& e) {
        std::cerr << "cannot listen on " << options.host << ":" << options.port << ": " << e.what() << "\n";
        return 1;
    }
    // Read back from the acceptor because port 0 turns into a real number only at bind.
    std::cout << "listening on " << acceptor.local_endpoint().port() << std::endl;
    accept(acceptor, tls, service);

    asio::signal_set signals(io, SIGINT, SIGTERM);
    // stop() makes io.run() return without waiting for open connections, whose pending operations
    // are dropped.
    signals.async_wait([&](beast::error_code, int) { io.stop(); });
    asio::steady_timer deadline(io);
    if (options.runSeconds > 0) {
        deadline.expires_after(std::chrono::seconds(options.runSeconds));
        deadline.async_wait([&](beast::error_code ec) {
            if (!ec) io.stop();
        });
    }
    // Blocks here: a pending accept always leaves work to do, so normally only stop() ends it.
    io.run();
    std::cout << "stopped" << std::endl;
    return 0;
}
