/*
 * Turns command-line arguments into Options and answers requests from state held in memory. A
 * request enters through handle, which picks one handler by path. A client fetches the public key
 * first, then trades a sealed application identifier for a session, and needs that session to post
 * reports. Opening and posting share the session map without a lock, so calls must come from one
 * thread at a time.
 */
#include "ReportService.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace reportservice {

namespace {
constexpr size_t kMaxSessions = 10000;
constexpr size_t kMaxReports = 10000;

Answer json(int status, const nlohmann::json& j, std::string note = {}) { return {status, j.dump(), std::move(note)}; }
// The note goes both to the client, as "Error", and to the log, so it must be fit for both.
Answer refuse(int status, std::string note) { return {status, nlohmann::json{{"Error", note}}.dump(), note}; }

const char* kUsage =
    "usage: zelvane_report_service --app-id=ID [--app-id=ID ...] --reports=FILE\n"
    "         (--tls-cert=PEM --tls-key=PEM | --self-signed=CERT_OUT)\n"
    "         [--host=127.0.0.1] [--port=8443] [--rsa-key=PEM | --rsa-bits=2048]\n"
    "         [--session-seconds=3600] [--run-seconds=0]\n";

// The whole text must be a number: "80x" fails because parsing stops at the x. Values too big for
// long are clamped by strtol and so fail the range test. On failure out keeps its old value.
bool number(const std::string& text, int low, int high, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

bool parseOptions(int argc, char** argv, Options& o, std::string& message) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t eq = a.find('=');
        // Splits at the first '=', so a value may contain more of them. Without one, eq is npos
        // and the whole argument becomes the key.
        const std::string key = a.substr(0, eq), value = eq == std::string::npos ? "" : a.substr(eq + 1);
        bool ok = true;
        if (key == "--host") o.host = value;
        else if (key == "--port") ok = number(value, 0, 65535, o.port);
        else if (key == "--tls-cert") o.tlsCert = value;
        else if (key == "--tls-key") o.tlsKey = value;
        else if (key == "--self-signed") o.selfSignedOut = value;
        else if (key == "--rsa-key") o.rsaKey = value;
        else if (key == "--rsa-bits") ok = number(value, 2048, 8192, o.rsaBits);
        else if (key == "--app-id") ok = !value.empty() && o.appIds.insert(value).second;
        else if (key == "--reports") o.reportsFile = value;
        else if (key == "--session-seconds") ok = number(value, 0, 30 * 86400, o.sessionSeconds);
        else if (key == "--run-seconds") ok = number(value, 0, 365 * 86400, o.runSeconds);
        else if (key == "--help") {
            message = kUsage;
            return false;
        } else ok = false;
        if (!ok || value.empty()) {
            message = "cannot use " + a + "\n" + kUsage;
            return false;
        }
    }
    // Equal sides mean that neither certificate source is usable or that both are given, and
    // either is refused.
    if (o.appIds.empty() || o.reportsFile.empty() ||
        (o.selfSignedOut.empty() == (o.tlsCert.empty() || o.tlsKey.empty()))) {
        message = kUsage;
        return false;
    }
    return true;
}

// Members are initialised in declaration order, so rsa_ already owns the key when keyXml_ is built
// from it; the parameter is null by then.
ReportService::ReportService(Options options, Pkey rsa)
    : options_(std::move(options)), rsa_(std::move(rsa)), keyXml_(ReportKeys::publicKeyXml(rsa_.get())) {}

Answer ReportService::handle(const std::string& method, const std::string& path, const std::string& sessionHeader,
                             const std::string& body) {
    if (path != "/api/publickey" && path != "/api/authenticate" && path != "/api/postanything")
        return refuse(404, "no such path");
    if (method != "POST") return refuse(405, "POST only");
    if (path == "/api/publickey") return publicKey();
    if (path == "/api/authenticate") return authenticate(body);
    return post(sessionHeader, body);
}

Answer ReportService::publicKey() const { return json(200, {{"PublicKey", keyXml_}}); }

void ReportService::forgetExpired() {
    const auto now = std::chrono::steady_clock::now();
    // erase returns the next iterator, which keeps the loop valid. An expiry equal to now counts
    // as expired, so a lifetime of 0 seconds ends at once.
    for (auto it = sessions_.begin(); it != sessions_.end();) it = it->second <= now ? sessions_.erase(it) : std::next(it);
}

Answer ReportService::authenticate(const std::string& body) {
    const auto appId = ReportKeys::decryptText(rsa_.get(), body);
    if (!appId) return refuse(400, "unreadable application token");
    if (!options_.appIds.count(*appId)) return refuse(403, "application not accepted");
    forgetExpired();
    // At the limit, the entry with the lowest identifier makes room, not the oldest one, since the
    // map is ordered by identifier.
    if (sessions_.size() >= kMaxSessions) sessions_.erase(sessions_.begin());
    const std::string id = ReportKeys::randomHex(16);
    sessions_[id] = std::chrono::steady_clock::now() + std::chrono::seconds(options_.sessionSeconds);
    return json(200, {{"SessionId", id}}, "session opened");
}

Answer ReportService::post(const std::string& sessionHeader, const std::string& body) {
    const auto id = ReportKeys::decryptText(rsa_.get(), sessionHeader);
    if (!id) return refuse(403, "unreadable session token");
    forgetExpired();
    if (!sessions_.count(*id)) return refuse(403, "unknown or expired session");
    // The false turns exceptions off: malformed JSON yields a discarded value, which is no array
    // and gets the 400 below.
    const nlohmann::json reports = nlohmann::json::parse(body, nullptr, false);
    if (!reports.is_array() || reports.size() > kMaxReports) return refuse(400, "the body is no array of reports");
    // Lines are gathered before the file is opened, so one bad report rejects the whole batch with
    // nothing written.
    std::string lines;
    for (const auto& r : reports) {
        if (!r.is_object() || !r.contains("SchemaId") || !r["SchemaId"].is_number_integer() || !r.contains("Data") ||
            !r["Data"].is_string())
            return refuse(400, "a report is no {SchemaId, Data}");
        lines += nlohmann::json{{"SchemaId", r["SchemaId"]}, {"Data", r["Data"]}}.dump() + "\n";
    }
    std::ofstream out(options_.reportsFile, std::ios::app | std::ios::binary);
    out << lines;
    // Buffered output may fail only when flushed, so the stream is tested after this.
    out.flush();
    if (!out) return refuse(500, "cannot store the reports");
    return json(200, {{"Received", reports.size()}}, "reports=" + std::to_string(reports.size()));
}

}  // namespace reportservice
