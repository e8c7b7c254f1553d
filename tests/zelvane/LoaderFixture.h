#pragma once
// Shared pieces of the loader tests: an element that records its callbacks, a scratch folder,
// waiting for posted completions, and a one-answer HTTP server on 127.0.0.1.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/FrameworkTest.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/zvElement.h"

/// Records every loader callback as a line ("json <value>", "error <text>" ...).
class LoadRecorder : public zvElement {
    ZV_CLASS(LoadRecorder, zvElement)
public:
    void onJSONLoad(zv::Value v, zv::Value ev);
    void onXMLLoad(zv::Value v, zv::Value ev);
    void onURLLoad(zv::Value v, zv::Value ev);
    void onError(zv::Value ev);
    void onSoundEnd(zv::Value s);
    void onAssetsLoaded();
    std::vector<std::string> calls;
    std::vector<zv::Value> values;  // what each call carried first
    std::vector<zv::Value> events;
    std::vector<int32_t> lineAtCall;   // the log's next line number when each call came
    std::vector<bool> loaderAlive;     // whether the event's loader still existed then
    bool releaseOnLoad = false;
};

/// A fresh folder below the system's temporary folder, removed afterwards.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    std::string write(const std::string& relative, const std::string& text) const;
    std::filesystem::path path;
};

/// Runs posted completions until `done` says so or two seconds pass.
bool pumpUntil(const std::function<bool()>& done);
/// Runs posted completions for a while.
void pumpFor(int ms);

/// A server on 127.0.0.1 that answers every connection with the head of a large body and then
/// drips it, two bytes a second, until it is stopped.
class DripServer {
public:
    DripServer();
    ~DripServer();
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int connections() const { return connections_.load(); }

private:
    void serve();
    void drip(int client);
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex m_;
    std::vector<std::thread> clients_;
    std::thread thread_;
};

/// Serves canned answers on 127.0.0.1, one per connection, and keeps the request lines.
class TinyHttpServer {
public:
    explicit TinyHttpServer(std::string response);
    ~TinyHttpServer();
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> requestLines();
    /// Every request as it came: head and body.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(m_);
        return whole_;
    }
    static std::string answer(int status, const std::string& reason, const std::string& body);

private:
    void serve();
    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::vector<std::string> requests_;
    std::vector<std::string> whole_;
    std::thread thread_;
};
