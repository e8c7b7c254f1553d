#include "zelvane/tools/helpers/zvURLLoader.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <strings.h>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "zelvane/core/zvMainLoop.h"

ZV_REGISTER(zvURLLoader, "zelvane.tools.helpers", 0)

void zvURLLoader::bind(zv::Binder<zvURLLoader>& b) {
    b.method<&zvURLLoader::url>("url")
        .ZV_METHOD(zvURLLoader, active)
        .ZV_METHOD(zvURLLoader, close)
        .ZV_METHOD(zvURLLoader, onRelease);
}

namespace fs = std::filesystem;

struct zvURLLoader::Job {
    std::string url;
    std::string path;  // the file for a file load
    bool http = false;
    zvURLLoader::Request request;
    uint64_t epoch = 0;
    std::chrono::steady_clock::time_point deadline;
    Prepare prepare = nullptr;
    std::atomic<bool> cancelled{false};
    zvURLLoader* loader = nullptr;  // main thread only
    // Filled on the worker:
    bool ok = false;
    long status = 0;
    std::string text;
    std::shared_ptr<void> prepared;
    std::string error;
};

namespace {

constexpr size_t kMaxBody = 64u << 20;  // nothing the game loads comes near this
// A load that has not ended by then fails. A data file is at most some hundred kilobytes, so a
// minute still serves a link of a few kilobytes a second; a server that trickles gets no longer.
constexpr std::chrono::milliseconds kDefaultDeadline{60'000};

struct Settings {
    std::string dataRoot;  // empty: the executable's folder
    uint64_t epoch = 1;    // main thread only; bumped by a reset
    std::chrono::milliseconds deadline = kDefaultDeadline;
};
Settings& settings() {
    static Settings s;
    return s;
}

/// Whether path lies at or below folder (both normalised).
bool within(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end()) break;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

std::string defaultRoot() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path().string();
    return fs::current_path(ec).string();
}

void readFile(zvURLLoader::Job& job) {
    std::error_code ec;
    if (!fs::is_regular_file(job.path, ec)) {
        job.error = "no such file";
        return;
    }
    const uintmax_t size = fs::file_size(job.path, ec);
    if (ec || size > kMaxBody) {
        job.error = ec ? "cannot read the file size" : "file larger than " + std::to_string(kMaxBody) + " bytes";
        return;
    }
    std::ifstream in(job.path, std::ios::binary);
    if (!in) {
        job.error = "cannot open the file";
        return;
    }
    // Read straight into the text: one buffer the size of the file, no copies.
    job.text.resize(static_cast<size_t>(size));
    in.read(job.text.data(), static_cast<std::streamsize>(size));
    if (in.bad() || static_cast<uintmax_t>(in.gcount()) != size) {
        job.text.clear();
        job.error = "read failed";
        return;
    }
    job.ok = true;
}

struct Transfer {
    zvURLLoader::Job* job;
    const std::atomic<bool>* stopping;
    CURL* handle = nullptr;
    bool tooLarge = false;
    bool sized = false;
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    if (t->job->text.size() + bytes > kMaxBody) {
        t->tooLarge = true;
        return 0;
    }
    if (!t->sized) {
        // Reserve the announced size once, so that a large body is not copied as it grows.
        t->sized = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(t->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
            static_cast<uint64_t>(length) <= kMaxBody)
            t->job->text.reserve(static_cast<size_t>(length));
    }
    t->job->text.append(data, bytes);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    const bool late = std::chrono::steady_clock::now() >= t->job->deadline;
    return (t->job->cancelled.load() || t->stopping->load() || late) ? 1 : 0;
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

/// The request's own headers; a POST without a content type of its own sends none (libcurl would
/// add a form type), and never waits for a "100 Continue".
curl_slist* headerList(const zvURLLoader::Request& r, std::string& error) {
    curl_slist* list = nullptr;
    bool contentType = false;
    auto add = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (next) list = next;
        return next != nullptr;
    };
    for (const auto& [name, value] : r.headers) {
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos) {
            error = "bad request header";
            curl_slist_free_all(list);
            return nullptr;
        }
        if (strcasecmp(name.c_str(), "content-type") == 0) contentType = true;
        if (!add(name + ": " + value)) error = "cannot build the request";
    }
    if (r.post) {
        if (!contentType) add("Content-Type:");
        add("Expect:");
    }
    if (!error.empty()) {
        curl_slist_free_all(list);
        return nullptr;
    }
    return list;
}

void fetchHttp(zvURLLoader::Job& job, const std::atomic<bool>& stopping) {
    const zvURLLoader::Request& request = job.request;
    std::string headerError;
    curl_slist* headers = headerList(request, headerError);
    if (!headerError.empty()) {
        job.error = headerError;
        return;
    }
    CURL* h = curl_easy_init();
    if (!h) {
        curl_slist_free_all(headers);
        job.error = "cannot start a transfer";
        return;
    }
    Transfer t{&job, &stopping, h};
    char curlError[CURL_ERROR_SIZE] = {};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(job.deadline - std::chrono::steady_clock::now());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, left.count())));
    curl_easy_setopt(h, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirect would take a POST's body and headers to wherever the answer points.
    const bool follow = !request.httpsOnly && !request.post;
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, request.caFile.c_str());
    if (request.post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    curl_slist_free_all(headers);
    job.status = status;
    if (t.tooLarge) {
        job.error = "response larger than " + std::to_string(kMaxBody) + " bytes";
    } else if (rc == CURLE_OPERATION_TIMEDOUT ||
               (rc == CURLE_ABORTED_BY_CALLBACK && std::chrono::steady_clock::now() >= job.deadline)) {
        job.error = "no answer within the load deadline";
    } else if (rc != CURLE_OK) {
        job.error = curlError[0] ? curlError : curl_easy_strerror(rc);
    } else if (status < 200 || status > 299) {
        // An error page is no content: a refused answer takes the failure path.
        job.error = "HTTP status " + std::to_string(status);
    } else {
        job.ok = true;
        return;
    }
    job.text.clear();
}

void post(std::shared_ptr<zvURLLoader::Job> job) {
    zv::MainLoop::post([job = std::move(job)] {
        zvURLLoader* l = job->loader;
        if (!job->cancelled.load() && job->epoch == settings().epoch && l) l->deliver(job);
        // What was prepared for nobody goes here, on the main thread, like everything delivered.
        job->prepared.reset();
    });
}

/// Runs the load's preparation (parsing) on the worker, so a large file never stalls the loop.
void prepare(zvURLLoader::Job& job) {
    if (!job.ok || !job.prepare) return;
    std::string error;
    if (!job.prepare(job.text, job.prepared, error)) {
        job.ok = false;
        job.error = error;
        job.prepared.reset();
    }
    std::string().swap(job.text);
}

/// Workers that run loads off the main thread; files and network loads have pools of their own,
/// so a slow server never holds up a local file.
class Pool {
public:
    explicit Pool(int workers) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Make sure the main loop's queue outlives the workers, which post into it.
        zv::MainLoop::post([] {});
        for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
        }
        cv_.notify_all();
        for (auto& w : workers_) w.join();
    }
    void submit(std::shared_ptr<zvURLLoader::Job> job) {
        {
            std::lock_guard<std::mutex> lock(m_);
            queue_.push_back(std::move(job));
        }
        cv_.notify_one();
    }

private:
    void work() {
        for (;;) {
            std::shared_ptr<zvURLLoader::Job> job;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            if (job->cancelled.load()) continue;
            if (std::chrono::steady_clock::now() >= job->deadline) {
                job->error = "no answer within the load deadline";
            } else {
                if (job->http) fetchHttp(*job, stopping_);
                else readFile(*job);
                prepare(*job);
            }
            if (stopping_.load()) return;
            post(std::move(job));
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<zvURLLoader::Job>> queue_;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};

Pool& filePool() {
    static Pool p(2);
    return p;
}
Pool& networkPool() {
    static Pool p(4);
    return p;
}

}  // namespace

void zvURLLoader::start(const std::string& url, Client* client, Prepare prepare) {
    start(url, client, Request(), prepare);
}

void zvURLLoader::start(const std::string& url, Client* client, const Request& request, Prepare prepare) {
    close();
    url_ = url;
    client_ = client;
    status_ = 0;
    auto job = std::make_shared<Job>();
    job->url = url;
    job->http = isHttp(url);
    job->request = request;
    job->epoch = settings().epoch;
    job->deadline = std::chrono::steady_clock::now() + settings().deadline;
    job->prepare = prepare;
    job->loader = this;
    job_ = job;
    if (job->http) {
        networkPool().submit(std::move(job));
        return;
    }
    if (request.httpsOnly || request.post) {
        job->error = request.post ? "only http(s) takes a POST" : "only https may be loaded";
        post(std::move(job));
        return;
    }
    std::string error;
    if (!resolvePath(url, job->path, error)) {
        // Refused before any I/O, but still reported later, like every outcome.
        job->error = error;
        post(std::move(job));
        return;
    }
    filePool().submit(std::move(job));
}

void zvURLLoader::close() {
    if (!job_) return;
    job_->cancelled.store(true);
    job_->loader = nullptr;
    job_.reset();
}

void zvURLLoader::deliver(const std::shared_ptr<Job>& job) {
    if (job != job_) return;
    Client* c = client_;
    job_.reset();
    job->loader = nullptr;
    status_ = static_cast<int>(job->status);
    if (!c) return;
    if (!job->ok) c->loaderFailed(this, job->error);
    else if (job->prepare) c->loaderPrepared(this, std::move(job->prepared));
    else c->loaderDone(this, job->text);
}

void zvURLLoader::setDeadline(std::chrono::milliseconds deadline) {
    settings().deadline = deadline.count() > 0 ? deadline : kDefaultDeadline;
}

std::chrono::milliseconds zvURLLoader::deadline() { return settings().deadline; }

void zvURLLoader::setDataRoot(const std::string& path) { settings().dataRoot = path; }

std::string zvURLLoader::dataRoot() {
    const std::string& r = settings().dataRoot;
    return r.empty() ? defaultRoot() : r;
}

bool zvURLLoader::isHttp(const std::string& url) {
    auto starts = [&](const char* p) {
        const size_t n = std::char_traits<char>::length(p);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

bool zvURLLoader::resolvePath(const std::string& url, std::string& path, std::string& error) {
    std::string p = url;
    if (p.rfind("file://", 0) == 0) p.erase(0, 7);
    const size_t cut = p.find_first_of("?#");
    if (cut != std::string::npos) p.erase(cut);
    if (p.empty()) {
        error = "empty path";
        return false;
    }
    std::error_code ec;
    fs::path root = fs::absolute(fs::path(dataRoot()), ec).lexically_normal();
    if (!root.has_filename() && root.has_relative_path()) root = root.parent_path();
    fs::path full = fs::path(p).is_absolute() ? fs::path(p) : root / p;
    full = full.lexically_normal();
    // Only what lies below the data root may be read: by its name, and by where it really lies,
    // so that a link inside the folder cannot lead out of it.
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    const fs::path realFull = ec ? fs::path() : fs::weakly_canonical(full, ec);
    if (ec || !within(full, root) || !within(realFull, realRoot)) {
        error = "outside the data root";
        return false;
    }
    path = full.string();
    return true;
}

void zvURLLoader::resetForTests() {
    ++settings().epoch;
    settings().dataRoot.clear();
    settings().deadline = kDefaultDeadline;
}
