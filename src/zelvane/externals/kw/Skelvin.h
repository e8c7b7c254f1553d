#pragma once
// The report client: usage reports wait in three persistent queues of the local store
// "com.brommel.Skelvin_blob" (`reportQueue` waiting, `reportingQueue` in flight, `reportedQueue`
// posted, the newest `kReportedCap` kept) and go to the report service in batches, 120 s after
// the last report of a burst and once at every start. A send: a key and a session first when none
// is kept, then one POST of every waiting report. Only a 2xx answer is success; a 403 (the session
// ran out) gets one fresh session and one more POST per send; every other failure puts the batch
// back in front of the queue and leaves the state `failed` until the next send.
#include <cstdint>
#include <string>

#include "zelvane/externals/kw/KWWebService.h"

class Skelvin : public KWWebService {
    ZV_CLASS(Skelvin, KWWebService)
public:
    static constexpr const char* kReportQueue = "reportQueue";
    static constexpr const char* kReportingQueue = "reportingQueue";
    static constexpr const char* kReportedQueue = "reportedQueue";
    static constexpr size_t kReportedCap = 500;
    static constexpr double kSendDelayS = 120;

    /// Added to every report as `tag` when not empty.
    static std::string BUILD_TAG;

    bool _reporting = false;

    std::string savePath() const override { return "com.brommel.Skelvin"; }

    void onCreate();
    /// The base setup (the service address defaults to its setting), then the queue counts and a send.
    void setup(const std::string& appId, const std::string& url = "");
    /// The bus message `Report`: stamps and queues the report and sends 120 s after the last one.
    void onReport(int32_t schemaId, const zv::Value& fields);
    void onSendReports() { sendReports(); }
    void sendReports();
    void logQueueStats();

    void enterSendReports();
    void enterPostReports();

    void onError() override;
    void onCredentialsLoaded() override;

    static void resetStatics();

private:
    void startSend();
    void posted(int32_t status, const std::string& text, const std::string& problem);
    void putBack(const char* line, int32_t status);
    void endSend(const char* state);
    /// The reports of `from` appended to `to` (or put in front of it), `from` emptied.
    static void moveAll(zv::List from, zv::List to, bool front);
    bool waitingForCredentials_ = false;
    /// This send has had its fresh session after a 403.
    bool renewed_ = false;
    size_t inFlight_ = 0;
};
