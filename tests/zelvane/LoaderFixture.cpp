/*
 * Records loader callbacks, makes scratch files, runs posted completions and serves HTTP on
 * loopback, so that loader tests need no outside network. A test starts a server, hands its url to
 * a loader, then pumps: posted completions run on the thread that calls pumpUntil or pumpFor, and
 * there the recorder notes them. Each server accepts on its own thread and polls a stop flag that
 * its destructor sets before joining. TinyHttpServer answers one connection at a time, while
 * DripServer gives each connection a thread, so that slow bodies overlap.
 */
#include "LoaderFixture.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cctype>
#include <cstdlib>

#include <random>

ZV_REGISTER(LoadRecorder, "tests", 0)

void LoadRecorder::bind(zv::Binder<LoadRecorder>& b) {
    b.ZV_METHOD(LoadRecorder, onJSONLoad)
        .ZV_METHOD(LoadRecorder, onXMLLoad)
        .ZV_METHOD(LoadRecorder, onURLLoad)
        .ZV_METHOD(LoadRecorder, onError)
        .ZV_METHOD(LoadRecorder, onSoundEnd)
        .ZV_METHOD(LoadRecorder, onAssetsLoaded);
}

// Takes the log line and the loader's state first, before anything here can change them. A handle
// to a released object reads as null, so loaderAlive shows whether the loader still existed.
// release() comes last, so the record is complete even when the recorder drops itself in its own
// callback.
void LoadRecorder::onJSONLoad(zv::Value v, zv::Value ev) {
    lineAtCall.push_back(zvLog::lineNumber());
    loaderAlive.push_back(ev["target"].asObject() != nullptr);
    calls.push_back("json " + ev["url"].toString());
    values.push_back(v);
    events.push_back(ev);
    if (releaseOnLoad) release();
}
void LoadRecorder::onXMLLoad(zv::Value v, zv::Value ev) {
    lineAtCall.push_back(zvLog::lineNumber());
    loaderAlive.push_back(ev["target"].asObject() != nullptr);
    calls.push_back("xml " + ev["url"].toString());
    values.push_back(v);
    events.push_back(ev);
    if (releaseOnLoad) release();
}
void LoadRecorder::onURLLoad(zv::Value v, zv::Value ev) {
    lineAtCall.push_back(zvLog::lineNumber());
    loaderAlive.push_back(ev["target"].asObject() != nullptr);
    calls.push_back("text " + ev["url"].toString());
    values.push_back(v);
    events.push_back(ev);
}
// An error carries no value, so the event is stored in both lists, and values keeps one entry for
// this call as it does for a load.
void LoadRecorder::onError(zv::Value ev) {
    lineAtCall.push_back(zvLog::lineNumber());
    loaderAlive.push_back(ev["target"].asObject() != nullptr);
    calls.push_back("error " + ev["type"].toString());
    values.push_back(ev);
    events.push_back(ev);
}
void LoadRecorder::onSoundEnd(zv::Value s) {
    calls.push_back("soundEnd");
    values.push_back(s);
}
// Adds to calls alone, so after this an index into calls no longer matches the same index in
// values.
void LoadRecorder::onAssetsLoaded() { calls.push_back("assetsLoaded"); }

ScratchDir::ScratchDir() {
    std::random_device rd;
    // The process id and a random number keep test programs that run side by side out of each
    // other's folders.
    path = std::filesystem::temp_directory_path() / ("zv-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
}
ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec, where the other overload would
    // throw out of a destructor.
    std::filesystem::remove_all(path, ec);
}
std::string ScratchDir::write(const std::string& relative, const std::string& text) const {
    const auto p = path / relative;
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

// Drains before it asks, so a completion already posted is seen without a sleep.
bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        zv::MainLoop::drainPosted();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last drain catches what was posted during the final sleep, so a result just at the
    // deadline still counts.
    zv::MainLoop::drainPosted();
    return done();
}

void pumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        zv::MainLoop::drainPosted();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    zv::MainLoop::drainPosted();
}

namespace {
/// A listening socket on a free loopback port: its descriptor, and the port in `port`.
int listenOnLoopback(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}
}  // namespace

TinyHttpServer::TinyHttpServer(std::string response) : response_(std::move(response)) {
    // The port is known and the socket listening before the thread starts, so url() can be used as
    // soon as the constructor returns.
    fd_ = listenOnLoopback(8, port_);
    thread_ = std::thread([this] { serve(); });
}

TinyHttpServer::~TinyHttpServer() {
    // The socket is closed only after the join, because serve() polls it until it sees the flag.
    stop_ = true;
    thread_.join();
    ::close(fd_);
}

std::vector<std::string> TinyHttpServer::requestLines() {
    std::lock_guard<std::mutex> lock(m_);
    return requests_;
}

std::string TinyHttpServer::answer(int status, const std::string& reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void TinyHttpServer::serve() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The short wait lets the loop look at stop_ about every 20 ms while no client comes.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        std::string req;
        char buf[2048];
        // A request may come in pieces, so it reads on until the blank line that ends the head. A
        // client silent for a second, or one that closes, ends the wait, and what came so far is
        // kept.
        while (req.find("\r\n\r\n") == std::string::npos) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 1000) <= 0) break;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<size_t>(n));
        }
        // The body, as long as the head says.
        const size_t head = req.find("\r\n\r\n");
        std::string lower = req.substr(0, head == std::string::npos ? req.size() : head);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const size_t cl = lower.find("\r\ncontent-length:");
        // 17 is the length of "\r\ncontent-length:", so strtoul starts just after the colon and
        // skips the space. Without the header no body is awaited.
        const size_t want = cl == std::string::npos ? 0 : std::strtoul(lower.c_str() + cl + 17, nullptr, 10);
        // The 4 is the blank line's own "\r\n\r\n". With the head ending at 60 and a length of 5,
        // it reads until 69 bytes are there.
        while (head != std::string::npos && req.size() < head + 4 + want) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 1000) <= 0) break;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<size_t>(n));
        }
        {
            // Recorded before the answer goes out, so a client that has its answer can already
            // find its request in requestLines().
            std::lock_guard<std::mutex> lock(m_);
            requests_.push_back(req.substr(0, req.find("\r\n")));
            whole_.push_back(req);
        }
        // send may take only part of the data, so it goes on from where the last call stopped.
        size_t sent = 0;
        while (sent < response_.size()) {
            const ssize_t n = ::send(c, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::close(c);
    }
}

DripServer::DripServer() {
    fd_ = listenOnLoopback(16, port_);
    thread_ = std::thread([this] { serve(); });
}

DripServer::~DripServer() {
    stop_ = true;
    // The accepting thread ends first, so clients_ can no longer grow while its threads are
    // joined.
    thread_.join();
    std::lock_guard<std::mutex> lock(m_);
    for (auto& t : clients_) t.join();
    ::close(fd_);
}

void DripServer::serve() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        ++connections_;
        std::lock_guard<std::mutex> lock(m_);
        clients_.emplace_back([this, c] { drip(c); });
    }
}

void DripServer::drip(int c) {
    // The promised 100000 bytes are never reached: two bytes a second for at most 60 seconds is
    // about 120, so a client is left with an unfinished body.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n";
    ::send(c, head.data(), head.size(), MSG_NOSIGNAL);
    // Never more than a minute, whatever the test does.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        if (::send(c, "[ ", 2, MSG_NOSIGNAL) <= 0) break;
        // The one-second pause is cut into 50 naps of 20 ms, so stopping the server need not wait
        // out a whole second.
        for (int i = 0; i < 50 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(c);
}
