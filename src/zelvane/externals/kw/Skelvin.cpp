/*
 * Queues usage reports and drives each send through the states of its base class. `sendReports`
 * starts a send unless one is running, `startSend` gathers the batch, `enterSendReports` queues
 * the key and session steps when no token is kept, and `enterPostReports` posts; `posted` or
 * `onError` then ends it. `_reporting` is true from `startSend` until that end. Each move between
 * the stored queues is followed by a save, so a send that was cut off can be picked up later.
 */
#include "zelvane/externals/kw/Skelvin.h"

#include <stdexcept>

#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/zv.h"

ZV_REGISTER(Skelvin, "zelvane.externals.kw", zv::ISingleton)

std::string Skelvin::BUILD_TAG;

namespace {
constexpr const char* kTag = "[Skelvin]";
const std::string kDashes(34, '-');
[[maybe_unused]] const bool resets = zv::addResetHook(&Skelvin::resetStatics);
}  // namespace

void Skelvin::bind(zv::Binder<Skelvin>& b) {
    b.ZV_METHOD(Skelvin, onCreate)
        .method<&Skelvin::setup>("setup", "")
        .ZV_METHOD(Skelvin, onReport)
        .ZV_METHOD(Skelvin, onSendReports)
        .ZV_METHOD(Skelvin, sendReports)
        .ZV_METHOD(Skelvin, logQueueStats)
        .method<&Skelvin::enterSendReports>("$sendReports_onEnter")
        .method<&Skelvin::enterPostReports>("$postReports_onEnter")
        .field<&Skelvin::_reporting>("_reporting");
}

void Skelvin::resetStatics() { BUILD_TAG.clear(); }

void Skelvin::onCreate() {
    KWWebService::onCreate();
    // The command outlives any one client: it reaches the live one over the bus.
    if (zvCommandManager::GetInstance().hasCommand("skelvin")) return;
    zvCommandManager::add("skelvin", [](const zv::Record&) {
        zvObject::shout(ZV_MSG("SendReports"));
        return std::string();
    }).addMan("sends the queued usage reports now");
}

void Skelvin::setup(const std::string& appId, const std::string& url) {
    KWWebService::setup(appId, url);
    logQueueStats();
    sendReports();
}

void Skelvin::onReport(int32_t schemaId, const zv::Value& fields) {
    try {
        zv::Record f = fields.asRecord();
        if (!f) throw std::invalid_argument("no record");
        f.set("time", zv::Value(date));
        f.set("timeZone", zv::Value(timeZone));
        if (!BUILD_TAG.empty()) f.set("tag", zv::Value(BUILD_TAG));
        std::string text, error;
        // The fields are stored as JSON text, not as a record, so `Data` reaches the service as a
        // string inside the batch's JSON.
        if (!zvJSONCodec::stringify(zv::Value(f), text, error)) throw std::invalid_argument(error);
        getArray(kReportQueue).push(zv::Value(zv::Record{{"SchemaId", zv::Value(schemaId)}, {"Data", zv::Value(text)}}));
        saveBlob();
        // Each report restarts the wait: reports at 0 s and 50 s give one send at 170 s.
        action()->cancel("sendReports");
        action()->delayS(kSendDelayS, "sendReports");
    } catch (const std::exception&) {
        log(kTag, "error with report", schemaId, fields);
    }
}

void Skelvin::onCredentialsLoaded() {
    if (!waitingForCredentials_) return;
    waitingForCredentials_ = false;
    sendReports();
}

void Skelvin::sendReports() {
    if (_reporting) return;
    if (!credentialsLoaded()) {
        // The kept session is still being read; the send follows as soon as it is known.
        waitingForCredentials_ = true;
        return;
    }
    // Reset here and not in `startSend`, which `posted` calls for its second try: a reset there
    // would let repeated 403 answers loop.
    renewed_ = false;
    startSend();
}

void Skelvin::startSend() {
    zv::List inFlight = getArray(kReportingQueue);
    zv::List waiting = getArray(kReportQueue);
    // Left from a send that was cut off. They are older, so they go in front: [a, b] in flight and
    // [c] waiting become [a, b, c].
    if (!inFlight.empty()) {
        log(kTag, "recovering unsent reports");
        moveAll(inFlight, waiting, true);
        saveBlob();
    }
    if (waiting.empty()) {
        log(kTag, "post aborted 0 reports in queue");
        log(kDashes);
        return;
    }
    log(kDashes);
    _reporting = true;
    queueState("sendReports", true);
    nextState();
}

void Skelvin::enterSendReports() {
    log(kTag, "attempting to send queued reports");
    if (sessionToken().empty()) {
        log(kTag, "requesting new session token");
        queueState("getPublicKey");
        queueState("authenticate");
    } else {
        log(kTag, "using existing session token");
    }
    queueState("postReports");
    nextState();
}

void Skelvin::enterPostReports() {
    zv::List waiting = getArray(kReportQueue);
    zv::List inFlight = getArray(kReportingQueue);
    log(kTag, "sending", static_cast<int32_t>(waiting.size()), "reports");
    // Moved and saved before the POST: reports that arrive meanwhile go to the other queue and
    // stay out of this batch, and if the run ends here, a later `startSend` finds the batch.
    moveAll(waiting, inFlight, false);
    saveBlob();
    inFlight_ = inFlight.size();
    std::string body, error;
    if (!zvJSONCodec::stringify(zv::Value(inFlight), body, error)) {
        putBack("sending reports failed", 0);
        endSend("failed");
        return;
    }
    postRequestSession(serviceAddress(kPostPath), body, static_cast<Completion>(&Skelvin::posted));
}

void Skelvin::posted(int32_t status, const std::string&, const std::string&) {
    if (success(status)) {
        log(kTag, static_cast<int32_t>(inFlight_), "reports sent successfully");
        _reporting = false;
        zv::List reported = getArray(kReportedQueue);
        moveAll(getArray(kReportingQueue), reported, false);
        // The posted reports are a record of what went out, not a backlog: only the newest are kept.
        auto& items = reported.items();
        // The size test comes first because `end() - 500` would lie before the start of a shorter
        // list. With 503 posted, the oldest 3 go.
        if (items.size() > kReportedCap) items.erase(items.begin(), items.end() - static_cast<ptrdiff_t>(kReportedCap));
        endSend("success");
        return;
    }
    if (status == 403 && !renewed_) {
        // The session ran out: one fresh key and session, and the same reports once more.
        log(kTag, "report failed");
        _reporting = false;
        moveAll(getArray(kReportingQueue), getArray(kReportQueue), true);
        saveBlob();
        log(kTag, "session token expired", status);
        // An empty token makes `enterSendReports` ask for a key and a session again; `renewed_`
        // sends a second 403 to the failure path below.
        setSessionToken("");
        renewed_ = true;
        startSend();
        return;
    }
    putBack("sending reports failed", status);
    endSend("failed");
}

// Does not save: `endSend` has to follow, which logs the counts and saves with the batch already
// back.
void Skelvin::putBack(const char* line, int32_t status) {
    _reporting = false;
    moveAll(getArray(kReportingQueue), getArray(kReportQueue), true);
    log(kTag, line, status);
}

void Skelvin::endSend(const char* state) {
    log(kDashes);
    logQueueStats();
    saveBlob();
    queueState(state, true);
    nextState();
}

void Skelvin::onError() {
    // The key or the session could not be had: the reports stay waiting for the next send.
    _reporting = false;
    // No `putBack` is needed: the key and session steps run before `enterPostReports` moves the
    // batch.
    endSend("failed");
}

void Skelvin::logQueueStats() {
    log(kTag, static_cast<int32_t>(getArray(kReportQueue).size()), "reports queued");
    log(kTag, static_cast<int32_t>(getArray(kReportedQueue).size()), "reports posted");
}

// The lists are passed by value but share their items with the store. `from` and `to` must be
// different lists, since a range cannot be inserted into its own container.
void Skelvin::moveAll(zv::List from, zv::List to, bool front) {
    auto& src = from.items();
    auto& dst = to.items();
    dst.insert(front ? dst.begin() : dst.end(), src.begin(), src.end());
    src.clear();
}
