#include <gmock/gmock.h>

#include <chrono>
#include <regex>
#include <csignal>
#include <sys/wait.h>

#include "../../LoaderFixture.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/helpers/zvXMLDoc.h"
#include "zelvane/tools/zvAssetT.h"
#include "zelvane/tools/zvDataT.h"
#include "zelvane/tools/zvSoundT.h"
#include "zelvane/tools/zvJSONT.h"
#include "zelvane/tools/zvXMLT.h"

using ::testing::ElementsAre;

/// An embedded screen template: an object whose text is XML.
class EmbeddedTemplate : public zvObject {
    ZV_CLASS(EmbeddedTemplate, zvObject)
public:
    std::string text() const { return "<screen id=\"splash\"><node id=\"bg\"/></screen>"; }
};
ZV_REGISTER(EmbeddedTemplate, "tests", 0)
void EmbeddedTemplate::bind(zv::Binder<EmbeddedTemplate>& b) { b.ZV_METHOD(EmbeddedTemplate, text); }

class LoadTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        zvURLLoader::setDataRoot(dir.path.string());
        root = std::make_unique<zvApp>();
        rec = zvApp::create<LoadRecorder>();
    }
    void TearDown() override {
        root.reset();
        FrameworkTest::TearDown();
    }
    std::unique_ptr<zvApp> root;
    bool waitCalls(size_t n) {
        return pumpUntil([&] { return rec->calls.size() >= n; });
    }
    ScratchDir dir;
    LoadRecorder* rec = nullptr;
};

TEST_F(LoadTest, JsonFileArrivesLaterAsValuesThenTheLoaderGoes) {
    dir.write("gamedata/careers.json",
              R"({"careers":[{"title":"Nurse","salary":3100,"cash":1.5e3,"big":4294967295,"ok":true,"none":null}],"z":1,"a":2})");
    rec->json()->load("./gamedata/careers.json");
    EXPECT_TRUE(rec->calls.empty()) << "a load never answers from inside the call";
    EXPECT_EQ(rec->json()->inFlight(), 1u);
    ASSERT_TRUE(waitCalls(1));
    EXPECT_THAT(rec->calls, ElementsAre("json ./gamedata/careers.json"));
    const zv::Value v = rec->values[0];
    const zv::Value career = v["careers"][size_t(0)];
    EXPECT_EQ(career["title"].toString(), "Nurse");
    EXPECT_EQ(career["salary"].type(), zv::Type::Int);
    EXPECT_EQ(career["salary"].toInt(), 3100);
    EXPECT_EQ(career["cash"].type(), zv::Type::Real);
    EXPECT_EQ(career["big"].type(), zv::Type::UInt);
    EXPECT_TRUE(career["ok"].toBool());
    EXPECT_TRUE(career["none"].isNull());
    // Records keep the file's order of keys.
    EXPECT_EQ(v.asRecord().entries()[1].first, "z");
    EXPECT_EQ(rec->events[0]["type"].toString(), "complete");
    EXPECT_TRUE(rec->loaderAlive[0]) << "the callback runs before the loader is cancelled";
    EXPECT_EQ(rec->json()->inFlight(), 0u);
    EXPECT_EQ(rec->events[0]["target"].asObject(), nullptr) << "the loader is cancelled after the callback";
}

TEST_F(LoadTest, TwoLoadsEachDeliverThroughTheSameCallback) {
    dir.write("a.json", "[1]");
    dir.write("b.json", "[2]");
    rec->json()->load("a.json");
    rec->json()->load("b.json");
    ASSERT_TRUE(waitCalls(2));
    std::vector<std::string> calls = rec->calls;
    std::sort(calls.begin(), calls.end());
    EXPECT_THAT(calls, ElementsAre("json a.json", "json b.json"));
    EXPECT_EQ(rec->json()->inFlight(), 0u);
}

TEST_F(LoadTest, FailuresLogThenCallOnError) {
    struct Case {
        const char* file;
        const char* content;  // null: no such file
        bool xml;
        const char* line;
        const char* detail;
    };
    const Case cases[] = {
        {"missing.json", nullptr, false, "json io error", "no such file. URL: missing.json"},
        {"broken.json", "{\"a\": [1, 2", false, "json io error", "invalid JSON"},
        {"missing.xml", nullptr, true, "xml io error", "no such file. URL: missing.xml"},
        {"broken.xml", "<a><b></a>", true, "xml io error", "invalid XML"},
        {"../outside.json", nullptr, false, "json io error", "outside the data root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        rec->calls.clear();
        logLines.clear();
        if (c.content) dir.write(c.file, c.content);
        const int32_t firstLine = zvLog::lineNumber();
        if (c.xml) rec->xml()->load(c.file);
        else rec->json()->load(c.file);
        ASSERT_TRUE(waitCalls(1));
        EXPECT_THAT(rec->calls, ElementsAre("error ioError"));
        EXPECT_EQ(rec->lineAtCall.back(), firstLine + 1) << "the io error line comes before onError";
        EXPECT_FALSE(rec->loaderAlive.back()) << "the loader is cancelled before onError";
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_EQ(logLines[0].rfind(c.line, 0), 0u) << logLines[0];
        EXPECT_NE(logLines[0].find(c.detail), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find(c.file), std::string::npos) << "the line names the file: " << logLines[0];
        EXPECT_EQ(rec->events.back()["text"].toString().find(c.detail) != std::string::npos, true);
    }
    EXPECT_EQ(rec->json()->inFlight(), 0u);
    EXPECT_EQ(rec->xml()->inFlight(), 0u);
}

TEST_F(LoadTest, XmlDocumentReadsNamesAttributesChildrenAndText) {
    dir.write("gamedata/pipeline.xml",
              "<?xml version=\"1.0\"?><!-- a comment --><pipeline version=\"2\"><platform id=\"debug\" kind=\"dxt\">"
              "<dir>./textures/dxt/</dir></platform><platform id=\"android\"/></pipeline>");
    rec->xml()->load("./gamedata/pipeline.xml");
    ASSERT_TRUE(waitCalls(1));
    auto* doc = rec->values[0].as<zvXMLDoc>();
    ASSERT_NE(doc, nullptr);
    const zvXMLNode root = doc->root();
    EXPECT_EQ(root.name(), "pipeline");
    EXPECT_EQ(root.attribute("version"), "2");
    EXPECT_FALSE(root.hasAttribute("nope"));
    ASSERT_EQ(root.children().size(), 2u);
    EXPECT_EQ(root.children()[1].attribute("id"), "android");
    EXPECT_EQ(root.child("platform").child("dir").text(), "./textures/dxt/");
    EXPECT_FALSE(root.child("missing").valid());
    const zv::Value asValue = doc->toValue();
    EXPECT_EQ(asValue["children"][size_t(0)]["attributes"]["kind"].toString(), "dxt");
    // The document stays with the element's tool, and goes with it.
    zvXMLT* tool = rec->xml();
    EXPECT_EQ(doc->creator(), tool);
    rec->release();
    EXPECT_TRUE(tool->isReleased());
    EXPECT_TRUE(doc->isReleased());
    EXPECT_EQ(rec->values[0].asObject(), nullptr);
}

TEST_F(LoadTest, CacheOffAppendsTheTimeAfterQuestionMarkOrAmpersand) {
    using namespace std::chrono;
    const auto now = [] { return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(); };
    struct Case {
        std::string url;
        bool cache;
        std::string pattern;
    };
    const Case cases[] = {
        {"./gamedata/pipeline.xml", false, R"(^\./gamedata/pipeline\.xml\?c=(\d+)$)"},
        {"./gamedata/pipeline.xml?v=3", false, R"(^\./gamedata/pipeline\.xml\?v=3&c=(\d+)$)"},
        {"./gamedata/pipeline.xml", true, R"(^\./gamedata/pipeline\.xml$)"},
    };
    dir.write("gamedata/pipeline.xml", "<pipeline/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        rec->calls.clear();
        const long long before = now();
        rec->xml()->load(c.url, c.cache);
        const long long after = now();
        ASSERT_TRUE(waitCalls(1));
        std::smatch m;
        const std::string requested = rec->events.back()["url"].toString();
        ASSERT_TRUE(std::regex_match(requested, m, std::regex(c.pattern))) << requested;
        if (!c.cache) {
            const long long stamp = std::stoll(m[1]);
            EXPECT_GE(stamp, before);
            EXPECT_LE(stamp, after);
        }
    }
}

TEST_F(LoadTest, LoadURLHandsOverTheText) {
    dir.write("note.txt", "not json at all");
    rec->json()->loadURL("note.txt");
    ASSERT_TRUE(waitCalls(1));
    EXPECT_THAT(rec->calls, ElementsAre("text note.txt"));
    EXPECT_EQ(rec->values[0].toString(), "not json at all");
}

TEST_F(LoadTest, ReleasedElementGetsNothingLater) {
    dir.write("a.json", "[1]");
    auto* gone = zvApp::create<LoadRecorder>();
    gone->json()->load("a.json");
    rec->json()->load("a.json");
    gone->release();
    zvFactory::collectGarbage();  // its memory is gone: a late delivery would touch freed memory
    ASSERT_TRUE(waitCalls(1));
    pumpFor(100);
    EXPECT_THAT(rec->calls, ElementsAre("json a.json"));
}

TEST_F(LoadTest, CallbackThatReleasesItsElementIsSafe) {
    dir.write("a.json", "{}");
    rec->releaseOnLoad = true;
    rec->json()->load("a.json");
    ASSERT_TRUE(waitCalls(1));
    EXPECT_TRUE(rec->isReleased());
}

TEST_F(LoadTest, CancelStopsOneLoad) {
    dir.write("a.json", "[1]");
    dir.write("b.json", "[2]");
    rec->json()->load("a.json");
    rec->json()->load("b.json");
    // The first loader is the tool's first created object.
    zvURLLoader* first = nullptr;
    for (zvAttachable* a : rec->json()->_createdObjects)
        if (auto* l = dynamic_cast<zvURLLoader*>(a)) {
            first = l;
            break;
        }
    ASSERT_NE(first, nullptr);
    rec->json()->cancel(first);
    ASSERT_TRUE(waitCalls(1));
    pumpFor(100);
    EXPECT_THAT(rec->calls, ElementsAre("json b.json"));
}

TEST_F(LoadTest, EmbeddedXmlIsParsedAtOnce) {
    rec->xml()->embed(&EmbeddedTemplate::staticClass());
    ASSERT_THAT(rec->calls, ElementsAre("xml undefined"));
    EXPECT_EQ(rec->values[0].as<zvXMLDoc>()->root().attribute("id"), "splash");
}

TEST_F(LoadTest, HttpAnswersAndRefusals) {
    struct Case {
        std::string response;
        const char* expect;
        const char* detail;
    };
    const Case cases[] = {
        {TinyHttpServer::answer(200, "OK", R"({"k":7})"), "json", nullptr},
        {TinyHttpServer::answer(404, "Not Found", R"({"k":7})"), "error ioError", "HTTP status 404"},
        {TinyHttpServer::answer(500, "Oops", "oops"), "error ioError", "HTTP status 500"},
        {TinyHttpServer::answer(200, "OK", "{oops"), "error ioError", "invalid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response.substr(0, 20));
        TinyHttpServer server(c.response);
        rec->calls.clear();
        logLines.clear();
        rec->json()->load(server.url("/data/vocab.json?lang=en"), false);
        ASSERT_TRUE(waitCalls(1));
        EXPECT_EQ(rec->calls[0].rfind(c.expect, 0), 0u) << rec->calls[0];
        if (c.detail) EXPECT_TRUE(logged(std::string("json io error ") + c.detail)) << (logLines.empty() ? "" : logLines[0]);
        else EXPECT_EQ(rec->values.back()["k"].toInt(), 7);
        const auto lines = server.requestLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(GET /data/vocab\.json\?lang=en&c=\d+ HTTP/1\.1)"))) << lines[0];
    }
}

TEST_F(LoadTest, TlsFailureTakesTheErrorPath) {
    // A plain HTTP server spoken to over TLS: the handshake fails and the load takes the error path.
    TinyHttpServer server(TinyHttpServer::answer(200, "OK", "{}"));
    rec->json()->load("https://127.0.0.1:" + std::to_string(server.port()) + "/x.json");
    ASSERT_TRUE(waitCalls(1));
    EXPECT_THAT(rec->calls, ElementsAre("error ioError"));
    EXPECT_TRUE(logged("json io error"));
}

TEST_F(LoadTest, SelfSignedCertificateIsRefused) {
    // A real TLS server on 127.0.0.1 whose certificate nobody vouches for.
    const std::string key = (dir.path / "key.pem").string(), cert = (dir.path / "cert.pem").string();
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                             "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                             " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl command";
    int port = 0;
    {
        // Ask the system for a free port, then hand it to the server.
        TinyHttpServer probe(TinyHttpServer::answer(200, "OK", ""));
        port = probe.port();
    }
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", ("127.0.0.1:" + std::to_string(port)).c_str(),
                 "-cert", cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    rec->json()->loadURL("https://127.0.0.1:" + std::to_string(port) + "/");
    const bool answered = waitCalls(1);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    ASSERT_TRUE(answered);
    EXPECT_THAT(rec->calls, ElementsAre("error ioError"));
    EXPECT_TRUE(logged("certificate")) << (logLines.empty() ? "" : logLines[0]);
}

TEST_F(LoadTest, ATricklingServerEndsAtTheDeadlineAndNeverHoldsUpFiles) {
    // More dripping loads than there are network workers, then a file: the file arrives at once,
    // and every network load fails once its deadline has passed, queueing time included.
    zvURLLoader::setDeadline(std::chrono::milliseconds(1500));
    DripServer server;
    std::vector<LoadRecorder*> net;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i) {
        net.push_back(zvApp::create<LoadRecorder>());
        net.back()->json()->load(server.url("/slow" + std::to_string(i) + ".json"));
    }
    pumpFor(100);
    dir.write("gamedata/careers.json", R"({"careers": 1})");
    rec->json()->load("./gamedata/careers.json");
    ASSERT_TRUE(waitCalls(1));
    EXPECT_EQ(rec->calls[0].rfind("json", 0), 0u) << rec->calls[0];
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200)) << "the file waited";
    const auto allFailed = [&] {
        for (auto* r : net)
            if (r->calls.empty()) return false;
        return true;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!allFailed() && std::chrono::steady_clock::now() < until) pumpFor(20);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(allFailed());
    EXPECT_LT(took, std::chrono::milliseconds(4000)) << "a load outlived its deadline";
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    for (auto* r : net) {
        ASSERT_EQ(r->calls.size(), 1u);
        EXPECT_EQ(r->calls[0].rfind("error", 0), 0u) << r->calls[0];
    }
    EXPECT_TRUE(logged("no answer within the load deadline"));
}

TEST_F(LoadTest, LinksInsideTheDataFolderCannotLeadOutOfIt) {
    ScratchDir outside;
    const std::string secret = outside.write("secret.json", R"({"secret": 1})");
    dir.write("gamedata/own.json", R"({"own": 1})");
    std::filesystem::create_symlink(secret, dir.path / "gamedata" / "careers.json");
    std::filesystem::create_symlink(outside.path, dir.path / "elsewhere");
    std::filesystem::create_symlink(dir.path / "gamedata" / "own.json", dir.path / "gamedata" / "alias.json");
    std::string path, error;
    EXPECT_FALSE(zvURLLoader::resolvePath("./gamedata/careers.json", path, error));
    EXPECT_EQ(error, "outside the data root");
    EXPECT_FALSE(zvURLLoader::resolvePath("elsewhere/secret.json", path, error));
    EXPECT_FALSE(zvURLLoader::resolvePath("elsewhere/not-there-yet.json", path, error));
    EXPECT_TRUE(zvURLLoader::resolvePath("gamedata/alias.json", path, error)) << "a link that stays inside is fine";
    rec->json()->load("./gamedata/careers.json");
    rec->json()->load("./gamedata/alias.json");
    ASSERT_TRUE(waitCalls(2));
    int json = 0;
    for (size_t i = 0; i < rec->calls.size(); ++i) {
        SCOPED_TRACE(rec->calls[i]);
        if (rec->calls[i].rfind("json", 0) != 0) continue;
        ++json;
        EXPECT_TRUE(rec->values[i]["secret"].isAbsent());
        EXPECT_EQ(rec->values[i]["own"].toInt(), 1);
    }
    EXPECT_EQ(json, 1);
    EXPECT_TRUE(logged("outside the data root"));
}

TEST_F(LoadTest, CodeAssetsNeverLoad) {
    zvAssetT* assets = rec->asset();
    const zv::Record loader = assets->loadCodeAsset("./fonts.swf");
    EXPECT_EQ(loader.get("url").toString(), "./fonts.swf");
    EXPECT_EQ(assets->started(), 1);
    EXPECT_FALSE(logged("zvAssetT load error")) << "the failure comes as a later event";
    zv::MainLoop::drainPosted();
    EXPECT_TRUE(logged("zvAssetT load error loading code is not supported. URL: ./fonts.swf"));
    EXPECT_EQ(assets->started(), 1);
    EXPECT_EQ(assets->completed(), 0);
    EXPECT_TRUE(rec->calls.empty()) << "no onAssetsLoaded for a batch with a failed load";
    EXPECT_EQ(zvAssetT::loaders().size(), 1u);
}

TEST_F(LoadTest, ToolsAreMadeOnFirstUseWithTheirWeights) {
    EXPECT_EQ(rec->json(), rec->json());
    EXPECT_DOUBLE_EQ(rec->json()->orderWeight, -0.34);
    EXPECT_DOUBLE_EQ(rec->asset()->orderWeight, -0.33);
    EXPECT_DOUBLE_EQ(rec->xml()->orderWeight, -0.32);
    EXPECT_DOUBLE_EQ(rec->data()->orderWeight, -0.31);
    EXPECT_DOUBLE_EQ(rec->sound()->orderWeight, -0.11);
    EXPECT_EQ(rec->callMethod(ZV_SYM("xml")).asObject(), rec->xml());
}

namespace {
/// Hears one loader's outcome, with the status it read then.
struct OneLoad : zvURLLoader::Client {
    bool done = false, failed = false;
    std::string text, error;
    int status = -1;
    void loaderDone(zvURLLoader* l, const std::string& t) override {
        done = true;
        text = t;
        status = l->status();
    }
    void loaderFailed(zvURLLoader* l, const std::string& m) override {
        failed = true;
        error = m;
        status = l->status();
    }
    bool over() const { return done || failed; }
};
}  // namespace

TEST_F(LoadTest, APostCarriesItsBodyAndHeadersAndTheAnswerItsStatus) {
    TinyHttpServer server(TinyHttpServer::answer(201, "Created", "{\"ok\":1}"));
    auto* loader = zvApp::create<zvURLLoader>();
    OneLoad out;
    zvURLLoader::Request r;
    r.post = true;
    r.body = "[1,2]";
    r.headers = {{"Authorization-Session", "abc="}};
    loader->start(server.url("/api/x"), &out, r);
    EXPECT_EQ(loader->status(), 0);
    ASSERT_TRUE(pumpUntil([&] { return out.over(); }));
    EXPECT_TRUE(out.done) << out.error;
    EXPECT_EQ(out.status, 201);
    EXPECT_EQ(out.text, "{\"ok\":1}");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string req = server.requests()[0];
    EXPECT_THAT(req, ::testing::StartsWith("POST /api/x HTTP/1.1\r\n"));
    EXPECT_THAT(req, ::testing::HasSubstr("\r\nAuthorization-Session: abc=\r\n"));
    EXPECT_THAT(req, ::testing::EndsWith("\r\n\r\n[1,2]"));
    // No form type of libcurl's own, and no wait for a "100 Continue".
    EXPECT_THAT(req, ::testing::Not(::testing::HasSubstr("Content-Type")));
    EXPECT_THAT(req, ::testing::Not(::testing::HasSubstr("Expect:")));
}

TEST_F(LoadTest, AnAnswerOutsideTheTwoHundredsFailsWithItsStatus) {
    for (int status : {403, 500, 301}) {
        SCOPED_TRACE(status);
        TinyHttpServer server(TinyHttpServer::answer(status, "No", "{}") );
        auto* loader = zvApp::create<zvURLLoader>();
        OneLoad out;
        zvURLLoader::Request r;
        r.post = true;
        loader->start(server.url("/p"), &out, r);
        ASSERT_TRUE(pumpUntil([&] { return out.over(); }));
        EXPECT_TRUE(out.failed);
        EXPECT_EQ(out.status, status);
        EXPECT_EQ(server.requests().size(), 1u) << "a POST follows no redirect";
    }
}

TEST_F(LoadTest, RequestsThatCouldGoAstrayFailBeforeAnyTransfer) {
    TinyHttpServer server(TinyHttpServer::answer(200, "OK", "{}"));
    struct Case {
        const char* what;
        std::string url;
        zvURLLoader::Request request;
    };
    zvURLLoader::Request lineBreak;
    lineBreak.headers = {{"X-Token", "a\r\nX-Other: b"}};
    zvURLLoader::Request badName;
    badName.headers = {{"X: Y", "b"}};
    zvURLLoader::Request secure;
    secure.httpsOnly = true;
    zvURLLoader::Request postFile;
    postFile.post = true;
    dir.write("data.json", "{}");
    for (const Case& c : {Case{"a line break in a header", server.url("/"), lineBreak},
                          Case{"a colon in a header's name", server.url("/"), badName},
                          Case{"http where only https may go", server.url("/"), secure},
                          Case{"a POST to a file", "data.json", postFile}}) {
        SCOPED_TRACE(c.what);
        auto* loader = zvApp::create<zvURLLoader>();
        OneLoad out;
        loader->start(c.url, &out, c.request);
        ASSERT_TRUE(pumpUntil([&] { return out.over(); }));
        EXPECT_TRUE(out.failed);
        EXPECT_EQ(out.status, 0);
    }
    EXPECT_TRUE(server.requests().empty());
}
