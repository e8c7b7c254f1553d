#include "zelvane/tools/helpers/zvURLLoader.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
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
    uint64_t epoch = 0;
    std::atomic<bool> cancelled{false};
    zvURLLoader* loader = nullptr;  // main thread only
    // Filled on the worker:
    bool ok = false;
    std::string text;
    std::string error;
};

namespace {

constexpr size_t kMaxBody = 64u << 20;  // nothing the game loads comes near this

struct Settings {
    std::string dataRoot;  // empty: the executable's folder
    uint64_t epoch = 1;    // main thread only; bumped by a reset
};
Settings& settings() {
    static Settings s;
    return s;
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
    if (fs::file_size(job.path, ec) > kMaxBody) {
        job.error = "file larger than " + std::to_string(kMaxBody) + " bytes";
        return;
    }
    std::ifstream in(job.path, std::ios::binary);
    if (!in) {
        job.error = "cannot open the file";
        return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        job.error = "read failed";
        return;
    }
    job.text = std::move(ss).str();
    job.ok = true;
}

struct Transfer {
    zvURLLoader::Job* job;
    const std::atomic<bool>* stopping;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    if (t->job->text.size() + bytes > kMaxBody) {
        t->tooLarge = true;
        return 0;
    }
    t->job->text.append(data, bytes);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return (t->job->cancelled.load() || t->stopping->load()) ? 1 : 0;
}

void fetchHttp(zvURLLoader::Job& job, const std::atomic<bool>& stopping) {
    CURL* h = curl_easy_init();
    if (!h) {
        job.error = "cannot start a transfer";
        return;
    }
    Transfer t{&job, &stopping};
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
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
    if (t.tooLarge) {
        job.error = "response larger than " + std::to_string(kMaxBody) + " bytes";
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

/// The workers that run loads off the main thread.
class Pool {
public:
    Pool() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // Make sure the main loop's queue outlives the workers, which post into it.
        zv::MainLoop::post([] {});
        for (int i = 0; i < 4; ++i) workers_.emplace_back([this] { work(); });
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
            if (job->http) fetchHttp(*job, stopping_);
            else readFile(*job);
            if (stopping_.load()) return;
            zv::MainLoop::post([job] {
                zvURLLoader* l = job->loader;
                if (job->cancelled.load() || job->epoch != settings().epoch || !l) return;
                l->deliver(job);
            });
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::shared_ptr<zvURLLoader::Job>> queue_;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

void zvURLLoader::start(const std::string& url, Client* client) {
    close();
    url_ = url;
    client_ = client;
    auto job = std::make_shared<Job>();
    job->url = url;
    job->http = isHttp(url);
    job->epoch = settings().epoch;
    job->loader = this;
    job_ = job;
    if (!job->http) {
        std::string error;
        if (!resolvePath(url, job->path, error)) {
            // Refused before any I/O, but still reported later, like every outcome.
            job->error = error;
            zv::MainLoop::post([job] {
                zvURLLoader* l = job->loader;
                if (job->cancelled.load() || job->epoch != settings().epoch || !l) return;
                l->deliver(job);
            });
            return;
        }
    }
    pool().submit(std::move(job));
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
    if (!c) return;
    if (job->ok) c->loaderDone(this, job->text);
    else c->loaderFailed(this, job->error);
}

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
    // Only what lies below the data root may be read.
    auto f = full.begin();
    for (auto r = root.begin(); r != root.end(); ++r) {
        if (f == full.end() || *f != *r) {
            error = "outside the data root";
            return false;
        }
        ++f;
    }
    path = full.string();
    return true;
}

void zvURLLoader::resetForTests() {
    ++settings().epoch;
    settings().dataRoot.clear();
}
