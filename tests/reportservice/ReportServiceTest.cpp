// The report service's rules without the network: its options, and what each path answers to the
// requests a client may send, sound or not.
#include <gmock/gmock.h>
#include <openssl/core_names.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "ReportKeys.h"
#include "ReportService.h"
#include "platform/Base64.h"
#include "platform/Rsa.h"

using reportservice::Options;
using reportservice::ReportKeys;
using reportservice::ReportService;

namespace {

/// What a client sends for a text: UTF-16LE of ASCII, sealed with the service's public key, Base64.
std::string seal(EVP_PKEY* k, const std::string& text) {
    std::string error;
    const auto key =
        zvp::RsaPublicKey::fromComponents(ReportKeys::component(k, OSSL_PKEY_PARAM_RSA_N),
                                          ReportKeys::component(k, OSSL_PKEY_PARAM_RSA_E), error);
    std::string utf16;
    for (char c : text) utf16 += std::string{c, '\0'};
    const auto sealed = key->encrypt(utf16, error);
    return zvp::base64Encode(*sealed);
}

bool parse(std::vector<std::string> args, Options& o, std::string& message) {
    args.insert(args.begin(), "zelvane_report_service");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return reportservice::parseOptions(static_cast<int>(argv.size()), argv.data(), o, message);
}

class ReportServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zv-reportservice-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    static EVP_PKEY* key() {
        static reportservice::Pkey k = [] {
            std::string error;
            return reportservice::ReportKeys::generateRsa(2048, error);
        }();
        return k.get();
    }
    ReportService service(int sessionSeconds = 3600, std::string reports = "") {
        Options o;
        o.appIds = {"ZELVANE-TESTS-000001"};
        o.reportsFile = reports.empty() ? (folder / "reports.jsonl").string() : reports;
        o.sessionSeconds = sessionSeconds;
        // Each service gets its own copy of the one key pair.
        EVP_PKEY_up_ref(key());
        return ReportService(o, reportservice::Pkey(key()));
    }
    /// A session of the service, sealed as the client sends it.
    std::string session(ReportService& s) {
        const auto a = s.handle("POST", "/api/authenticate", "", seal(key(), "ZELVANE-TESTS-000001"));
        EXPECT_EQ(a.status, 200) << a.body;
        return seal(key(), nlohmann::json::parse(a.body)["SessionId"].get<std::string>());
    }
    std::string stored() const {
        std::ifstream in(folder / "reports.jsonl");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(ReportServiceTest, OptionsItCannotRunWithAreRefusedWithTheUsage) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const std::string id = "--app-id=A", out = "--reports=r.jsonl", cert = "--self-signed=c.pem";
    for (const Case& c :
         {Case{{id, out, cert}, true},
          Case{{id, out, "--tls-cert=c.pem", "--tls-key=k.pem", "--port=0"}, true}, Case{{out, cert}, false},
          Case{{id, cert}, false}, Case{{id, out}, false}, Case{{id, out, "--tls-cert=c.pem"}, false},
          Case{{id, out, cert, "--tls-cert=c.pem", "--tls-key=k.pem"}, false},
          Case{{id, out, cert, "--rsa-bits=1024"}, false}, Case{{id, out, cert, "--port=70000"}, false},
          Case{{id, out, cert, "--port=8x"}, false}, Case{{id, id, out, cert}, false},
          Case{{id, out, cert, "--verbose"}, false}, Case{{id, out, cert, "--host="}, false}}) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        Options o;
        std::string message;
        EXPECT_EQ(parse(c.args, o, message), c.ok);
        if (!c.ok) {
            EXPECT_THAT(message, ::testing::HasSubstr("usage: zelvane_report_service"));
        }
    }
}

TEST_F(ReportServiceTest, TheKeyIsHandedOutAndOnlyAnAcceptedApplicationGetsASession) {
    ReportService s = service();
    const auto k = s.handle("POST", "/api/publickey", "", "test");
    ASSERT_EQ(k.status, 200);
    const std::string xml = nlohmann::json::parse(k.body)["PublicKey"];
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(xml, m, std::regex("<Modulus>([^<]+)</Modulus><Exponent>([^<]+)</Exponent>")));
    EXPECT_EQ(zvp::base64Decode(m[1].str()), ReportKeys::component(key(), OSSL_PKEY_PARAM_RSA_N));
    EXPECT_EQ(zvp::base64Decode(m[2].str()), ReportKeys::component(key(), OSSL_PKEY_PARAM_RSA_E));

    struct Case {
        const char* what;
        std::string method, path, body;
        int status;
    };
    for (const Case& c :
         {Case{"another path", "POST", "/api/other", "", 404},
          Case{"a GET", "GET", "/api/publickey", "", 405},
          Case{"no token", "POST", "/api/authenticate", "", 400},
          Case{"no Base64", "POST", "/api/authenticate", "!!", 400},
          Case{"sealed for another key", "POST", "/api/authenticate",
               zvp::base64Encode(std::string(256, 'x')), 400},
          Case{"another application", "POST", "/api/authenticate", seal(key(), "SOMEONE-ELSE-0000001"), 403},
          Case{"this application", "POST", "/api/authenticate", seal(key(), "ZELVANE-TESTS-000001"), 200}}) {
        SCOPED_TRACE(c.what);
        const auto a = s.handle(c.method, c.path, "", c.body);
        EXPECT_EQ(a.status, c.status) << a.body;
        EXPECT_EQ(a.body.find("ZELVANE"), std::string::npos) << "no identifier in an answer";
        EXPECT_EQ(a.note.find("ZELVANE"), std::string::npos) << "nor in the log";
    }
    EXPECT_EQ(s.sessions(), 1u);
    const auto a = s.handle("POST", "/api/authenticate", "", seal(key(), "ZELVANE-TESTS-000001"));
    EXPECT_TRUE(std::regex_match(nlohmann::json::parse(a.body)["SessionId"].get<std::string>(),
                                 std::regex("[0-9a-f]{32}")));
}

TEST_F(ReportServiceTest, ReportsAreStoredOnlyForALiveSessionAndInTheirShape) {
    ReportService s = service();
    const std::string live = session(s);
    const std::string two = R"([{"SchemaId":1102,"Data":"{\"name\":\"a\"}"},{"SchemaId":1104,"Data":"{}"}])";
    struct Case {
        const char* what;
        std::string header, body;
        int status;
    };
    for (const Case& c :
         {Case{"no session", "", two, 403},
          Case{"a session it never opened", seal(key(), "0123456789abcdef0123456789abcdef"), two, 403},
          Case{"no JSON", live, "[{", 400}, Case{"no array", live, R"({"SchemaId":1102,"Data":"{}"})", 400},
          Case{"a schema that is no number", live, R"([{"SchemaId":"1102","Data":"{}"}])", 400},
          Case{"data that is no text", live, R"([{"SchemaId":1102,"Data":{}}])", 400},
          Case{"no data", live, R"([{"SchemaId":1102}])", 400}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.handle("POST", "/api/postanything", c.header, c.body).status, c.status);
    }
    EXPECT_EQ(stored(), "") << "a refused batch stores nothing, not even its sound part";
    const auto ok = s.handle("POST", "/api/postanything", live, two);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.note, "reports=2");
    EXPECT_EQ(
        stored(),
        "{\"Data\":\"{\\\"name\\\":\\\"a\\\"}\",\"SchemaId\":1102}\n{\"Data\":\"{}\",\"SchemaId\":1104}\n");
}

TEST_F(ReportServiceTest, ExpiredSessionsAndAnUnwritableStoreAreRefused) {
    ReportService brief = service(0);
    EXPECT_EQ(brief.handle("POST", "/api/postanything", session(brief), "[]").status, 403);
    EXPECT_EQ(brief.sessions(), 0u) << "expired sessions are forgotten";

    std::filesystem::create_directories(folder / "a-folder");
    ReportService nowhere = service(3600, (folder / "a-folder").string());
    EXPECT_EQ(
        nowhere.handle("POST", "/api/postanything", session(nowhere), R"([{"SchemaId":1,"Data":""}])").status,
        500);
}
