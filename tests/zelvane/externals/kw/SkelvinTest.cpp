/*
 * Drives the Skelvin report client against a real HTTPS service in a child process and checks what
 * it queues, posts, logs and keeps on disk. A report is shouted into the client's waiting queue,
 * sits in the reporting queue while its post is in flight, and ends in the reported queue or,
 * after a failure, back at the front of the waiting one. Two kinds of time are involved: wait()
 * moves a simulated clock that fires the client's timers, while answers arrive in real time and
 * run only when pumped. A test therefore advances the clock first and then calls settled() or
 * pumpUntilFor().
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "ReportServiceProcess.h"
#include "support/FrameworkTest.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvSettings.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/externals/kw/KWCredentials.h"
#include "zelvane/externals/kw/Skelvin.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/tools/zvDataT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/zv.h"
#include "zelvane/LoaderFixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Milliseconds, the unit wait() takes: 121 * kSecond is 121000.
constexpr double kSecond = 1000;

// The caller's part of a report. The client adds time, timeZone and, if set, tag to it; "name" is
// what names() reads back to tell reports apart.
zv::Record fields(const std::string& name) {
    return zv::Record{{"game", zv::Value("G")}, {"id", zv::Value("0123")}, {"name", zv::Value(name)}};
}

}  // namespace

// Each test gets its own scratch folder, which holds both the client's stores and the service's
// files. The application in `root` can be replaced within a test by restart(), and the folder
// stays the same, so what was saved is found again.
class SkelvinTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Has to come before a client is created; restart() repeats it before its own start().
        KWCredentials::useKeyring(false);
        start();
    }
    void TearDown() override {
        // The client's own account of a failed test.
        if (HasFailure())
            for (const std::string& l : logLines) std::cerr << l << "\n";
        // The application goes first, while the framework it was built on is still up.
        root.reset();
        FrameworkTest::TearDown();
    }
    /// The game's start: the framework, the settings and the stores as a fresh run finds them.
    void start() {
        // The root is set before the application exists, and it is the same path on each call,
        // which is how a restarted game finds the earlier queues.
        zvDataT::setStorageRoot((dir.path / "store").string());
        root = std::make_unique<zvApp>();
        zvTime::start();
    }
    /// The game ends (whatever is in flight) and starts again on the same stores.
    void restart() {
        // The order matters: the old application is destroyed before the framework state is reset,
        // and the test's clock is installed again so that wait() drives the new run's timers.
        // Client pointers from before this call are not to be used after it; take a new one from
        // client().
        root.reset();
        zv::resetForTests();
        zv::setClock(&clock);
        KWCredentials::useKeyring(false);
        start();
    }
    // Settings are written before setup(), which reads them. With a null service the address is
    // left as the test set it, and with `trusted` false the certificate is not announced, so the
    // TLS handshake is refused. setup() also tries a first send at once.
    Skelvin* client(const ReportServiceProcess* service, bool trusted = true) {
        if (service) zvSettings::set(Skelvin::kUrlSetting, service->url());
        if (service && trusted) zvSettings::set(Skelvin::kCertificatesSetting, service->certificate());
        auto* s = zvApp::create<Skelvin>();
        s->setup(ReportServiceProcess::kAppId);
        return s;
    }
    /// A client that has posted report "a" to a fresh service, so that it keeps a session.
    Skelvin* postedOnce(std::unique_ptr<ReportServiceProcess>& service) {
        // Null comes back if the service did not start, the send did not end in time or no session
        // token was kept, so callers assert the result before using it.
        service = std::make_unique<ReportServiceProcess>(dir.path);
        if (!service->started()) return nullptr;
        Skelvin* s = client(service.get());
        report("a");
        wait(121 * kSecond);
        return settled(s) && !s->sessionToken().empty() ? s : nullptr;
    }
    /// Another service in the place of the first, which the client's next start (setup) reaches;
    /// it knows nothing of the session the client keeps.
    bool moveTo(Skelvin* s, std::unique_ptr<ReportServiceProcess>& service, const char* folder) {
        // The new process is started before the assignment destroys the old one, so both run for a
        // moment. A folder of its own keeps the second service from deleting or overwriting the
        // output and certificate of the first.
        service = std::make_unique<ReportServiceProcess>(dir.path / folder);
        if (!service->started()) return false;
        zvSettings::set(Skelvin::kCertificatesSetting, service->certificate());
        // Here the address is passed as an argument instead of through the setting. The
        // certificate has to be in the settings by then, because setup() starts a send if reports
        // are waiting.
        s->setup(ReportServiceProcess::kAppId, service->url());
        return true;
    }
    // Reaches the client as a broadcast message, not as a call, so the client is created first.
    void report(const std::string& name, int32_t schema = 1102) { zv::shout(ZV_MSG("Report"), schema, fields(name)); }
    // Moves only the simulated clock; practically no real time passes, so a request begun by a
    // timer is still unanswered when this returns.
    void wait(double ms) { zv::MainLoop::advance(clock, ms); }
    /// Runs what the service's answers post until the send is over.
    bool settled(Skelvin* s) {
        // True at once if no send is running, so it proves only that the client is idle. Whether
        // the send succeeded is read from the state, the queues or the service.
        return pumpUntilFor([&] { return !s->_reporting; }, 20000);
    }
    // The limit is real time, not the simulated clock. The condition is tested before anything is
    // drained, so one that already holds runs no posted work; otherwise posted work runs on this
    // thread, with 2 ms pauses for the network to progress.
    static bool pumpUntilFor(const std::function<bool()>& done, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            zv::MainLoop::drainPosted();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // A queued record carries its fields as JSON text under "Data", so the text is decoded before
    // the name can be read.
    std::vector<std::string> names(Skelvin* s, const char* queue) {
        std::vector<std::string> out;
        for (const zv::Value& r : s->getArray(queue).items()) {
            zv::Value data;
            std::string error;
            zvJSONCodec::parse(r["Data"].toString(), data, error);
            out.push_back(data["name"].toString());
        }
        return out;
    }
    // The same for what the service stored: the line was parsed once by reports(), and "Data" is a
    // string that needs a second parse. {"SchemaId":1102,"Data":"{\"name\":\"a\"}"} gives "a".
    static std::vector<std::string> names(const std::vector<nlohmann::json>& stored) {
        std::vector<std::string> out;
        for (const auto& r : stored) out.push_back(nlohmann::json::parse(r["Data"].get<std::string>())["name"]);
        return out;
    }
    ScratchDir dir;
    std::unique_ptr<zvApp> root;
};

TEST_F(SkelvinTest, ABurstOfReportsIsOnePost120SecondsAfterItsLast) {
    ReportServiceProcess service(dir.path);
    ASSERT_TRUE(service.started());
    // A static member, so it applies to every client; it is emptied further down, before report
    // "d".
    Skelvin::BUILD_TAG = "android02";
    Skelvin* s = client(&service);
    // The start's send finds nothing to post.
    EXPECT_TRUE(logged("[Skelvin] 0 reports queued"));
    // With an empty queue setup's send ends before any request, which is why _reporting is false
    // without pumping.
    EXPECT_TRUE(logged("[Skelvin] post aborted 0 reports in queue"));
    EXPECT_TRUE(logged(std::string(34, '-')));
    EXPECT_FALSE(s->_reporting);

    report("a");
    wait(20 * kSecond);
    report("b", 1103);
    wait(40 * kSecond);
    report("c", 1104);
    // The reports came at 0, 20 and 60 s and each one restarts the 120 s wait. This brings the
    // clock to 179.9 s, just short of 60 + 120; the next 0.2 s crosses it.
    wait(119.9 * kSecond);
    EXPECT_FALSE(s->_reporting) << "the burst's send waits 120 s after its last report";
    EXPECT_THAT(names(s, Skelvin::kReportQueue), ElementsAre("a", "b", "c"));
    wait(0.2 * kSecond);
    EXPECT_TRUE(s->_reporting);
    ASSERT_TRUE(settled(s));
    // A first send needs three requests in this order: the key, the session, then one post for the
    // whole batch.
    ASSERT_THAT(service.asked(), ElementsAre("publickey 200", "authenticate 200", "postanything 200"));
    EXPECT_THAT(service.requests().back(), ::testing::HasSubstr("reports=3"));
    const auto stored = service.reports();
    EXPECT_THAT(names(stored), ElementsAre("a", "b", "c"));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1]["SchemaId"], 1103);
    const auto data = nlohmann::json::parse(stored[2]["Data"].get<std::string>());
    // Time and zone are the client's own values, the same for each report of a run, not the moment
    // at which the report was made.
    EXPECT_EQ(data["time"].get<double>(), s->date);
    EXPECT_EQ(data["timeZone"].get<int>(), s->timeZone);
    EXPECT_EQ(data["tag"], "android02");
    EXPECT_THAT(names(s, Skelvin::kReportQueue), IsEmpty());
    EXPECT_THAT(names(s, Skelvin::kReportedQueue), ElementsAre("a", "b", "c"));
    EXPECT_TRUE(s->stateEntry("success").toBool());
    EXPECT_TRUE(logged("[Skelvin] 3 reports sent successfully"));
    EXPECT_TRUE(logged("[Skelvin] 3 reports posted"));

    // The session is kept: the next send posts at once, and without a tag the report has none.
    Skelvin::BUILD_TAG.clear();
    report("d");
    wait(121 * kSecond);
    ASSERT_TRUE(settled(s));
    EXPECT_TRUE(logged("[Skelvin] using existing session token"));
    // The service's log accumulates, so the list shows just one new request after the first three:
    // neither key nor session was asked for again.
    EXPECT_THAT(service.asked(), ElementsAre("publickey 200", "authenticate 200", "postanything 200", "postanything 200"));
    const auto last = nlohmann::json::parse(service.reports().back()["Data"].get<std::string>());
    EXPECT_FALSE(last.contains("tag"));
    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find(s->sessionToken()), std::string::npos) << "the session token is never logged";
        EXPECT_EQ(line.find(s->sessionID()), std::string::npos) << "nor the session id";
    }
}

TEST_F(SkelvinTest, AnExpiredSessionIsRenewedOnceAndTheSameReportsPostedAgain) {
    std::unique_ptr<ReportServiceProcess> service;
    Skelvin* s = postedOnce(service);
    ASSERT_TRUE(s);
    const std::string oldToken = s->sessionToken();
    ASSERT_TRUE(moveTo(s, service, "again"));
    // The queue was empty when moveTo() called setup(), so nothing has reached the new service yet
    // and the old token is first tried with this batch.
    report("b");
    report("c");
    wait(121 * kSecond);
    ASSERT_TRUE(settled(s));
    // The 403 makes the client fetch a key and a session and repeat the post within the same send;
    // no second timer is needed.
    EXPECT_THAT(service->asked(), ElementsAre("postanything 403", "publickey 200", "authenticate 200", "postanything 200"));
    EXPECT_THAT(names(service->reports()), ElementsAre("b", "c"));
    EXPECT_TRUE(logged("[Skelvin] session token expired 403"));
    EXPECT_TRUE(logged("[Skelvin] requesting new session token"));
    EXPECT_NE(s->sessionToken(), oldToken);
    EXPECT_TRUE(s->stateEntry("success").toBool());
}

TEST_F(SkelvinTest, ASessionRefusedAgainEndsTheSendUntilTheNextTimer) {
    // Sessions that end as they begin: every post is refused.
    ReportServiceProcess service(dir.path / "s", {"--session-seconds=0"});
    ASSERT_TRUE(service.started());
    Skelvin* s = client(&service);
    report("a");
    wait(121 * kSecond);
    ASSERT_TRUE(settled(s));
    // One renewal is allowed per send. The first 403 leads to a new session, the second ends the
    // send, so a service that refuses every session cannot keep the client looping.
    EXPECT_THAT(service.asked(), ElementsAre("publickey 200", "authenticate 200", "postanything 403", "publickey 200",
                                             "authenticate 200", "postanything 403"));
    EXPECT_TRUE(s->stateEntry("failed").toBool());
    EXPECT_THAT(names(s, Skelvin::kReportQueue), ElementsAre("a"));
    EXPECT_THAT(names(s, Skelvin::kReportingQueue), IsEmpty());
    EXPECT_TRUE(logged("[Skelvin] sending reports failed 403"));
    // Nothing more until the next send.
    pumpFor(300);
    // Still the six requests listed above: the failed send did not start another by itself.
    EXPECT_EQ(service.asked().size(), 6u);
}

TEST_F(SkelvinTest, AFailedPostPutsTheBatchBackInFrontAndTheStateFailed) {
    // The service cannot store reports (its file is a folder): it answers 500.
    std::filesystem::create_directories(dir.path / "nowhere");
    ReportServiceProcess service(dir.path, {}, (dir.path / "nowhere").string());
    ASSERT_TRUE(service.started());
    Skelvin* s = client(&service);
    report("a");
    report("b");
    wait(121 * kSecond);
    // Nothing has been pumped since the timer fired, so the batch of "a" and "b" is still out when
    // "c" is added to the waiting queue.
    ASSERT_TRUE(s->_reporting);
    report("c");  // arrives while the batch is in flight
    ASSERT_TRUE(settled(s));
    EXPECT_THAT(service.asked(), ElementsAre("publickey 200", "authenticate 200", "postanything 500"));
    EXPECT_TRUE(s->stateEntry("failed").toBool());
    // The returned batch goes in front of what came later, [a, b] before [c], which keeps the
    // reports in order of age.
    EXPECT_THAT(names(s, Skelvin::kReportQueue), ElementsAre("a", "b", "c"));
    EXPECT_THAT(names(s, Skelvin::kReportingQueue), IsEmpty());
    EXPECT_TRUE(logged("[Skelvin] sending reports failed 500"));
    // The report that came meanwhile brings the next send, with all three.
    wait(121 * kSecond);
    ASSERT_TRUE(settled(s));
    ASSERT_FALSE(service.asked().empty());
    // Only the last request is checked, which leaves open how this second send gets its session.
    EXPECT_EQ(service.asked().back(), "postanything 500");
    EXPECT_THAT(names(s, Skelvin::kReportQueue), ElementsAre("a", "b", "c"));
}

TEST_F(SkelvinTest, AServiceWhoseCertificateNobodyVouchesForGetsNothing) {
    ReportServiceProcess service(dir.path);
    ASSERT_TRUE(service.started());
    Skelvin* s = client(&service, false);
    report("a");
    wait(121 * kSecond);
    ASSERT_TRUE(settled(s));
    // The client gives up during the TLS handshake, before any HTTP is sent, so the service has no
    // request line to log. The status 0 in the client's log stands for no HTTP answer.
    EXPECT_THAT(service.asked(), IsEmpty()) << "no request passes a refused handshake";
    EXPECT_TRUE(logged("[KWWeb] get public key failed 0"));
    EXPECT_TRUE(logged("certificate"));
    EXPECT_TRUE(s->stateEntry("failed").toBool());
    EXPECT_THAT(names(s, Skelvin::kReportQueue), ElementsAre("a"));
    EXPECT_TRUE(s->sessionToken().empty());
}

TEST_F(SkelvinTest, AddressesThatAreNotHttpsAreNeverAsked) {
    for (const std::string url : {"http://localhost:8443", "", "ftp://localhost"}) {
        SCOPED_TRACE(url);
        // Cleared for each address, so the expected line cannot be one left by the round before.
        logLines.clear();
        zvSettings::set(Skelvin::kUrlSetting, url);
        auto* s = zvApp::create<Skelvin>();
        s->setup(ReportServiceProcess::kAppId);
        report("a");
        wait(121 * kSecond);
        // No pumping is needed here: the address is refused inside the timer's own call, with no
        // connection to wait for.
        EXPECT_FALSE(s->_reporting);
        EXPECT_TRUE(logged("[KWWeb] get public key failed 0"));
        EXPECT_TRUE(s->stateEntry("failed").toBool());
        // The client is released and collected so that the next round's report is not also handled
        // by this one.
        s->release();
        zv::gc();
    }
}

TEST_F(SkelvinTest, ReportsCarryTheTimeZoneOfTheClientsStart) {
    const char* was = std::getenv("TZ");
    // Copied because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string saved = was ? was : "";
    ::setenv("TZ", "<+01>-1", 1);
    ::tzset();
    // Created while the zone is one hour ahead of UTC; the POSIX notation has its sign reversed,
    // so "-1" means east.
    Skelvin* s = client(nullptr);
    ::setenv("TZ", "UTC", 1);  // a later change of zone does not move the reports of this run
    ::tzset();
    report("a");
    report("b");
    // Restored before the assertions below, since a failed ASSERT leaves the test at once and
    // would pass the changed zone on to later tests.
    if (was) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    for (const zv::Value& r : s->getArray(Skelvin::kReportQueue).items()) {
        zv::Value data;
        std::string error;
        ASSERT_TRUE(zvJSONCodec::parse(r["Data"].toString(), data, error)) << error;
        // Minutes to add to local time to get UTC, as JavaScript counts them: one hour ahead gives
        // -60.
        EXPECT_EQ(data["timeZone"].toInt(), -60);
        EXPECT_EQ(data["time"].toNumber(), s->date);
        EXPECT_FALSE(data["tag"].isText());
    }
    const double now = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::system_clock::now().time_since_epoch())
                                               .count());
    // The client's date comes from the system clock in milliseconds since 1970, not from the
    // simulated one, hence the tolerance of a minute.
    EXPECT_NEAR(s->date, now, 60 * kSecond);
}

// Plays three runs on one store: the first cannot reach a service, the second ends during a post,
// and the third has to deliver everything in order.
TEST_F(SkelvinTest, TheQueueOutlivesTheGameAndReportsInFlightGoFirst) {
    {
        // No service yet: the reports wait in the store.
        zvSettings::set(Skelvin::kUrlSetting, "https://localhost:1");
        Skelvin* s = client(nullptr);
        report("a");
        report("b");
        wait(121 * kSecond);
        ASSERT_TRUE(settled(s));
        EXPECT_THAT(names(s, Skelvin::kReportQueue), ElementsAre("a", "b"));
    }
    restart();
    ReportServiceProcess service(dir.path);
    ASSERT_TRUE(service.started());
    {
        // The game ends while a post is in flight.
        Skelvin* s = client(&service);
        // Waits until the batch is really being posted, so that "a" and "b" have left the waiting
        // queue when "c" is added and the game ends.
        ASSERT_TRUE(pumpUntilFor([&] { return s->stateEntry("postReports").toBool(); }, 20000));
        report("c");
        restart();
    }
    Skelvin* s = client(&service);
    // Just "c" was waiting. The other two were still in the reporting queue and are put back in
    // front of it by the recovery.
    EXPECT_TRUE(logged("[Skelvin] 1 reports queued"));
    EXPECT_TRUE(logged("[Skelvin] recovering unsent reports"));
    ASSERT_TRUE(settled(s));
    // The first run's post may have arrived before it ended; what never got an answer goes again.
    const auto stored = names(service.reports());
    // If the interrupted post was stored after all, the service holds a, b, a, b, c, otherwise a,
    // b, c. The last three are the same in both cases, so only they are compared.
    ASSERT_GE(stored.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(stored.end() - 3, stored.end()), ElementsAre("a", "b", "c"));
    EXPECT_THAT(names(s, Skelvin::kReportQueue), IsEmpty());
    EXPECT_THAT(names(s, Skelvin::kReportingQueue), IsEmpty());
}

TEST_F(SkelvinTest, ReportsThatCannotBeWrittenAreDroppedWithALine) {
    Skelvin* s = client(nullptr);
    // The payload is text where a record is expected, so there are no fields to complete. The line
    // names the schema, and nothing enters the queue.
    zv::shout(ZV_MSG("Report"), int32_t{1102}, zv::Value("no record"));
    EXPECT_TRUE(logged("[Skelvin] error with report 1102"));
    EXPECT_THAT(names(s, Skelvin::kReportQueue), IsEmpty());
}

TEST_F(SkelvinTest, TheConsoleSendsAtOnceAndThePostedQueueKeepsOnlyTheNewest) {
    ReportServiceProcess service(dir.path);
    ASSERT_TRUE(service.started());
    Skelvin* s = client(&service);
    // The list is a handle on the client's own queue, so pushing to it fills that queue directly;
    // saveBlob() then writes it to the store.
    zv::List posted = s->getArray(Skelvin::kReportedQueue);
    for (size_t i = 0; i < Skelvin::kReportedCap; ++i)
        posted.push(zv::Value(zv::Record{{"SchemaId", zv::Value(1102)}, {"Data", zv::Value("{\"name\":\"old\"}")}}));
    posted.items().front() = zv::Value(zv::Record{{"SchemaId", zv::Value(1102)}, {"Data", zv::Value("{\"name\":\"first\"}")}});
    s->saveBlob();
    report("a");
    report("b");
    // The console's "skelvin" does not wait for the timer.
    zvCommandManager::GetInstance().performCommand("skelvin");
    // True with no wait() in between, so the command itself started the send.
    EXPECT_TRUE(s->_reporting);
    ASSERT_TRUE(settled(s));
    EXPECT_THAT(names(service.reports()), ElementsAre("a", "b"));
    const std::vector<std::string> kept = names(s, Skelvin::kReportedQueue);
    // The queue was full at 500 and two more came in, so the two oldest went: "first" and one
    // "old". The front is now an "old" and the size is the cap again.
    ASSERT_EQ(kept.size(), Skelvin::kReportedCap);
    EXPECT_EQ(kept.front(), "old") << "the oldest went";
    EXPECT_THAT(std::vector<std::string>(kept.end() - 2, kept.end()), ElementsAre("a", "b"));
    // The store holds the same after a restart.
    restart();
    Skelvin* again = client(nullptr);
    EXPECT_EQ(again->getArray(Skelvin::kReportedQueue).size(), Skelvin::kReportedCap);
    EXPECT_TRUE(logged("[Skelvin] 500 reports posted"));
}

TEST_F(SkelvinTest, APostThatGetsNoAnswerPutsTheBatchBackAndTheNextSendTakesIt) {
    std::unique_ptr<ReportServiceProcess> service;
    Skelvin* s = postedOnce(service);
    ASSERT_TRUE(s);
    service->stop();  // the session is kept, the service is gone
    report("b");
    wait(121 * kSecond);
    ASSERT_TRUE(settled(s)) << "a send without an answer does not stay running";
    // Status 0 again means that no HTTP answer came; such a send has to end like one refused by
    // the service, or _reporting would block later sends.
    EXPECT_TRUE(logged("[Skelvin] sending reports failed 0"));
    EXPECT_TRUE(s->stateEntry("failed").toBool());
    EXPECT_THAT(names(s, Skelvin::kReportQueue), ElementsAre("b"));
    EXPECT_THAT(names(s, Skelvin::kReportingQueue), IsEmpty());

    ASSERT_TRUE(moveTo(s, service, "back"));  // as at a start: a send at once
    // Both conditions are needed: an idle client alone does not show that the new service has been
    // asked.
    ASSERT_TRUE(pumpUntilFor([&] { return !service->asked().empty() && !s->_reporting; }, 20000));
    EXPECT_THAT(names(service->reports()), ElementsAre("b"));
    // The reported queue belongs to the client, so it spans both services, while the second
    // service saw only "b".
    EXPECT_THAT(names(s, Skelvin::kReportedQueue), ElementsAre("a", "b"));
}

TEST_F(SkelvinTest, TheClientIsMadeAndSetUpByNameWithTheIdentifierAlone) {
    // As the start-up makes it: by class name, then "setup" with the application identifier only.
    zvSettings::set(Skelvin::kUrlSetting, "https://reports.invalid/");
    // No request goes out in this test: the queue is empty, so each setup() ends before it would
    // contact the address.
    const zv::ClassInfo* cls = nullptr;
    for (const zv::ClassInfo* c : zv::ClassRegistry::all())
        if (c->name() == "Skelvin") cls = c;
    ASSERT_TRUE(cls);
    auto* s = dynamic_cast<Skelvin*>(zv::create(*cls));
    ASSERT_TRUE(s);
    // Called by symbol with a single argument, so the service address has to come from the
    // setting.
    s->call(zv::Symbol::intern("setup"), std::string("ZELVANE-DESKTOP-0117"));
    EXPECT_EQ(s->APP_ID, "ZELVANE-DESKTOP-0117");
    EXPECT_EQ(s->SERVICE_URL, "https://reports.invalid") << "the setting's address, without its trailing slash";
    EXPECT_TRUE(logged("[Skelvin] 0 reports queued"));
    EXPECT_TRUE(logged("[Skelvin] post aborted 0 reports in queue"));
    // Without an identifier of its own the setting's is taken, and the shipped one without that.
    s->setup("");
    EXPECT_EQ(s->APP_ID, Skelvin::kDefaultAppId);
    // The setting is read at each setup(), so the same client picks up the new identifier without
    // being created again.
    zvSettings::set(Skelvin::kAppIdSetting, "ZELVANE-HOSTED-000042");
    s->setup("");
    EXPECT_EQ(s->APP_ID, "ZELVANE-HOSTED-000042");
}
