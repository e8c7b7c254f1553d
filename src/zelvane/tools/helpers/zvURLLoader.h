#pragma once
// One text load in flight: a file under the data root (read on a worker thread) or an http(s)
// resource (libcurl, certificates checked). The result is posted to the main loop and handed to
// the loader's client there; a closed loader delivers nothing.
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zelvane/zvObject.h"

class zvURLLoader : public zvObject {
    ZV_CLASS(zvURLLoader, zvObject)
public:
    /// Gets the outcome of a load, on the main thread: the text, or for a load started with a
    /// preparation, what the preparation made of it.
    class Client {
    public:
        virtual ~Client() = default;
        virtual void loaderDone(zvURLLoader* loader, const std::string& text) = 0;
        virtual void loaderPrepared(zvURLLoader* loader, std::shared_ptr<void> prepared) {
            (void)prepared;
            loaderDone(loader, std::string());
        }
        virtual void loaderFailed(zvURLLoader* loader, const std::string& message) = 0;
    };
    /// Work on the loaded text done on the worker thread (parsing): it may touch nothing shared,
    /// and may take the text over. False and a message make the load fail.
    using Prepare = bool (*)(std::string& text, std::shared_ptr<void>& out, std::string& error);
    struct Job;
    /// What an http(s) load sends besides its URL: a GET, or a POST with a body. Header names and
    /// values may hold no line break.
    struct Request {
        bool post = false;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        /// Only https, and no redirect followed (a POST, or headers meant for one host only).
        bool httpsOnly = false;
        /// A PEM file of the certificates trusted for this load instead of the system's; empty: the
        /// system's. Certificates are always checked.
        std::string caFile;
    };

    /// Starts the load; the client hears of it later, never from inside this call.
    void start(const std::string& url, Client* client, Prepare prepare = nullptr);
    void start(const std::string& url, Client* client, const Request& request, Prepare prepare = nullptr);
    /// The status code of the http(s) answer, readable while the client hears of the outcome (also of
    /// a failure: an answer outside 200-299 fails with its status); 0 while none came.
    int status() const { return status_; }
    /// Stops watching: whatever arrives later is dropped.
    void close();
    const std::string& url() const { return url_; }
    bool active() const { return job_ != nullptr; }
    void onRelease() { close(); }

    /// The folder that relative file URLs are read from; by default the folder of the executable.
    static void setDataRoot(const std::string& path);
    static std::string dataRoot();
    /// The file behind a URL that is no http(s) URL: relative to the data root, query and
    /// fragment dropped. False with a reason when it would lie outside the data root.
    static bool resolvePath(const std::string& url, std::string& path, std::string& error);
    static bool isHttp(const std::string& url);
    /// The time a load may take from its start to its end, queueing included; a load that has not
    /// ended by then fails ("no answer within the load deadline"). One minute unless set.
    static void setDeadline(std::chrono::milliseconds deadline);
    static std::chrono::milliseconds deadline();
    /// Forgets every load in flight (their results are dropped) and restores the default root.
    static void resetForTests();

    /// Hands a finished job to the client (main thread; the workers post it).
    void deliver(const std::shared_ptr<Job>& job);

private:
    std::shared_ptr<Job> job_;
    std::string url_;
    int status_ = 0;
    Client* client_ = nullptr;
};
