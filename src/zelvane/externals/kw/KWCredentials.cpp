/*
 * Keeps an application's named strings in memory and, when the keyring is in use, stores them
 * there too. get reads only the map; load fills it and set changes it at once, then queues the
 * write. Keyring lookups and stores run one by one on a single worker thread, and load's results
 * return through the main loop, so the map needs no lock. Until load has finished, get finds only
 * what set has put there.
 */
#include "zelvane/externals/kw/KWCredentials.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Keyring.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/zv.h"

namespace {

constexpr const char* kTag = "[KWWeb]";

struct Setting {
    // Read when a KWCredentials is built, so a change does not affect objects that already exist.
    bool keyring = true;
};
Setting& setting() {
    static Setting s;
    return s;
}

/// One thread that runs the keyring's calls in the order they were asked.
class Worker {
public:
    Worker() {
        // The main loop's queue must outlive this thread, which posts into it.
        zv::MainLoop::post([] {});
        thread_ = std::thread([this] { run(); });
    }
    // run returns only once the queue is empty, so the join waits until the writes already asked
    // for have been tried.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    void submit(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(m_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_all();
    }
    // busy_ covers the job already taken off the queue. A job must not call this, since its own
    // busy_ would keep it waiting for ever. Results posted to the main loop may still be pending
    // on return.
    void settle() {
        std::unique_lock<std::mutex> lock(m_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to write
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // The lock is released while the job runs, so a slow keyring call does not block
            // submit.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }
    std::mutex m_;
    std::condition_variable cv_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    bool busy_ = false;
    std::thread thread_;
};

[[maybe_unused]] const bool resets = zv::addResetHook(&KWCredentials::resetForTests);

Worker& worker() {
    static Worker w;
    return w;
}

}  // namespace

struct KWCredentials::Shared {
    std::string application;
    std::map<std::string, std::string> values;  // main thread only
    bool keyring = false;
    bool loading = false;
    bool loaded = false;
    std::function<void()> ready;
};

KWCredentials::KWCredentials(std::string application) : shared_(std::make_shared<Shared>()) {
    shared_->application = std::move(application);
    shared_->keyring = setting().keyring && zvp::Keyring::reachable();
}

KWCredentials::~KWCredentials() { shared_->ready = nullptr; }

void KWCredentials::load(const std::vector<std::string>& names, std::function<void()> ready) {
    shared_->ready = std::move(ready);
    // While loading, only the callback is replaced, and the latest one runs when the values
    // arrive. Once loaded, it runs before load returns.
    if (shared_->loading || shared_->loaded) {
        if (shared_->loaded && shared_->ready) shared_->ready();
        return;
    }
    if (!shared_->keyring) {
        shared_->loaded = true;
        if (shared_->ready) shared_->ready();
        return;
    }
    shared_->loading = true;
    // A weak pointer lets the result be dropped if the object is destroyed before it arrives.
    std::weak_ptr<Shared> weak = shared_;
    const std::string app = shared_->application;
    worker().submit([weak, app, names] {
        auto found = std::make_shared<std::map<std::string, std::string>>();
        std::string problem;
        for (const std::string& n : names) {
            std::string error;
            // The first error text is kept, but the remaining names are still tried and the values
            // found are still used.
            if (auto v = zvp::Keyring::lookup(app, n, error)) (*found)[n] = *v;
            else if (problem.empty()) problem = error;
        }
        zv::MainLoop::post([weak, found, problem] {
            auto s = weak.lock();
            if (!s) return;
            if (!problem.empty()) {
                // No keyring after all: the values live in memory for this run.
                zv::log(kTag, "keyring not available, the session is kept in memory only:", problem);
                // Later calls of set then stay in memory; writes already queued still run.
                s->keyring = false;
            }
            // What was written meanwhile is newer than what was kept.
            for (auto& [k, v] : *found) s->values.emplace(k, v);
            s->loading = false;
            s->loaded = true;
            if (s->ready) {
                // A copy is called because the callback may call load again or destroy the object,
                // and both change s->ready while it runs.
                auto ready = s->ready;
                ready();
            }
        });
    });
}

bool KWCredentials::loaded() const { return shared_->loaded; }

const std::string& KWCredentials::get(const std::string& name) const {
    static const std::string none;
    const auto it = shared_->values.find(name);
    // A missing name reads the same as one set to an empty value.
    return it == shared_->values.end() ? none : it->second;
}

void KWCredentials::set(const std::string& name, const std::string& value) {
    // Changing the map first lets get see the value at once, and a load still under way does not
    // replace it.
    shared_->values[name] = value;
    if (!shared_->keyring) return;
    const std::string app = shared_->application;
    // The job holds copies and not the object, so the write goes on after the object is gone.
    worker().submit([app, name, value] {
        std::string error;
        if (!zvp::Keyring::store(app, name, value, error))
            zv::MainLoop::post([error] { zv::log(kTag, "keyring refused the session:", error); });
    });
}

void KWCredentials::useKeyring(bool on) { setting().keyring = on; }
bool KWCredentials::keyringUsed() { return setting().keyring; }
void KWCredentials::settle() { worker().settle(); }
void KWCredentials::resetForTests() { setting() = Setting(); }
