// What the web-service client reads from the service's answers and what it encrypts: keys below
// 2048 bits and answers of another shape are refused; the identifier goes out as UTF-16 sealed
// with RSA-OAEP (SHA-256), which only the key's owner opens.
#include <gmock/gmock.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

#include "ReportKeys.h"
#include "platform/Base64.h"
#include "support/FrameworkTest.h"
#include "zelvane/externals/kw/KWCredentials.h"
#include "zelvane/externals/kw/KWWebService.h"
#include "zelvane/LoaderFixture.h"
#include "zelvane/tools/zvDataT.h"

using reportservice::ReportKeys;

namespace {

using Key = reportservice::Pkey;

// Builds an answer in the service's form: a JSON object whose PublicKey is a string of XML.
// Modulus and exponent come in as raw bytes. Base64 and these tags contain no quote or backslash,
// so the XML needs no JSON escaping.
std::string keyAnswer(const std::string& modulus, const std::string& exponent) {
    return R"({"PublicKey":"<RSAKeyValue><Modulus>)" + zvp::base64Encode(modulus) + "</Modulus><Exponent>" +
           zvp::base64Encode(exponent) + R"(</Exponent></RSAKeyValue>"})";
}

// Opens a sealed text with the private key. Bad Base64 or a refused decryption gives a text in
// brackets, and a failed setup gives "", so a failure cannot pass for the expected bytes.
std::string decrypt(EVP_PKEY* k, const std::string& base64) {
    const auto sealed = zvp::base64Decode(base64);
    if (!sealed) return "(no Base64)";
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, k, nullptr);
    size_t n = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed->data());
    std::string out;
    // Padding comes first, since the OAEP digests are accepted only once that mode is set. Both
    // digests must match the sealing side. The call with a null output asks for the room needed:
    // up to 256 bytes for a key of 2048 bits.
    if (EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) > 0 &&
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) > 0 &&
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) > 0 &&
        EVP_PKEY_decrypt(ctx, nullptr, &n, in, sealed->size()) > 0) {
        out.resize(n);
        // On input n is the room available, on return the true length: for the four bytes of "Ж1"
        // it drops from 256 to 4, hence the second resize.
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &n, in, sealed->size()) > 0)
            out.resize(n);
        else
            out = "(refused)";
    }
    EVP_PKEY_CTX_free(ctx);
    return out;
}

}  // namespace

class KWWebServiceTest : public FrameworkTest {
  protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Set before the service is created, as is the storage root, so that it starts with
        // neither the user's keyring nor stored data from elsewhere.
        KWCredentials::useKeyring(false);
        zvDataT::setStorageRoot((dir.path / "store").string());
        root = std::make_unique<zvApp>();
        web = zvApp::create<KWWebService>();
    }
    void TearDown() override {
        // Dropped here and not left to the member's destructor, so the app is gone before
        // FrameworkTest::TearDown runs.
        root.reset();
        FrameworkTest::TearDown();
    }
    // Making an RSA key of this size is slow, so the tests share one, generated on first use.
    static Key& key2048() {
        static Key k(EVP_RSA_gen(2048));
        return k;
    }
    ScratchDir dir;
    std::unique_ptr<zvApp> root;
    KWWebService* web = nullptr;
};

TEST_F(KWWebServiceTest, TheIdentifierGoesOutAsUtf16SealedForTheKeysOwnerOnly) {
    EVP_PKEY* k = key2048().get();
    std::string error;
    ASSERT_TRUE(web->readPublicKey(keyAnswer(ReportKeys::component(k, OSSL_PKEY_PARAM_RSA_N),
                                             ReportKeys::component(k, OSSL_PKEY_PARAM_RSA_E)),
                                   error))
        << error;
    EXPECT_EQ(web->rsaKey->bits(), 2048);
    const std::string sealed = web->encrypt("Ж1");
    // Ж is U+0416, stored as 16 04, and the digit 1 is 31 00. The length is given because the text
    // contains a zero byte, and the literal is split so that the 1 is not read as part of the
    // escape before it.
    EXPECT_EQ(decrypt(k, sealed), std::string("\x16\x04"
                                              "1\x00",
                                              4))
        << "UTF-16, little-endian";
    EXPECT_NE(web->encrypt("Ж1"), sealed) << "OAEP seals alike texts differently";
    Key other(EVP_RSA_gen(2048));
    EXPECT_NE(decrypt(other.get(), sealed), std::string("\x16\x04"
                                                        "1\x00",
                                                        4));
    // OAEP with SHA-256 leaves 256 - 2 * 32 - 2 = 190 bytes in a block of 2048 bits, which is 95
    // UTF-16 units. 200 letters need 400 bytes.
    EXPECT_EQ(web->encrypt(std::string(200, 'a')), "") << "too long for one block";
    EXPECT_TRUE(logged("[KWWeb] cannot encrypt"));
}

TEST_F(KWWebServiceTest, KeysAndAnswersOfAnotherShapeAreRefused) {
    EVP_PKEY* k = key2048().get();
    const std::string n = ReportKeys::component(k, OSSL_PKEY_PARAM_RSA_N),
                      e = ReportKeys::component(k, OSSL_PKEY_PARAM_RSA_E);
    Key small(EVP_RSA_gen(1024));
    std::string even = n;
    // The last byte is the lowest one, so clearing its bit makes the modulus even while its length
    // stays 2048 bits. The size check passes and the refusal comes from the parity.
    even.back() = static_cast<char>(even.back() & ~1);
    struct Case {
        const char* what;
        std::string answer;
        const char* reason;
    };
    // One thing is wrong in each answer, so the reason shows which check refused it. In the last
    // case AQAB is a valid exponent and only the modulus is not Base64.
    for (const Case& c :
         {Case{"a key of 1024 bits", keyAnswer(ReportKeys::component(small.get(), OSSL_PKEY_PARAM_RSA_N), e),
               "fewer than 2048"},
          Case{"an even modulus", keyAnswer(even, e), "not usable"},
          Case{"an exponent of 1", keyAnswer(n, std::string(1, '\x01')), "not usable"},
          Case{"no JSON", "<html>", "no JSON object"}, Case{"no PublicKey", R"({"Key":"x"})", "no PublicKey"},
          Case{"no XML", R"({"PublicKey":"x"})", "no XML"},
          Case{"no Base64", R"({"PublicKey":"<K><Modulus>!!</Modulus><Exponent>AQAB</Exponent></K>"})",
               "Modulus and Exponent"}}) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(web->readPublicKey(c.answer, error));
        EXPECT_THAT(error, ::testing::HasSubstr(c.reason));
        // A refused answer must not leave a key behind that encrypt could go on to use.
        EXPECT_FALSE(web->rsaKey.has_value());
    }
}

TEST_F(KWWebServiceTest, TheSessionIdIsAShortPrintableText) {
    struct Case {
        const char* answer;
        const char* id;  // "" when refused
    };
    // An id may stand alone or inside an XML string element, which is taken off. Blanks, an end
    // tag that does not match, and a number in place of a text are refused.
    for (const Case& c : {Case{R"({"SessionId":"0f1e2d3c"})", "0f1e2d3c"},
                          Case{R"({"SessionId":"<string xmlns=\"x\">ab-12</string>"})", "ab-12"},
                          Case{R"({"SessionId":""})", ""}, Case{R"({"SessionId":"a b"})", ""},
                          Case{R"({"SessionId":"<string>a</strin>"})", ""}, Case{R"({"SessionId":12})", ""},
                          Case{R"({"Session":"x"})", ""}, Case{"not json", ""}}) {
        SCOPED_TRACE(c.answer);
        std::string id, error;
        // Success is expected exactly when the wanted id is not empty.
        EXPECT_EQ(KWWebService::readSessionId(c.answer, id, error), *c.id != 0);
        EXPECT_EQ(id, c.id);
    }
    std::string id, error;
    // These are all plain letters, so the length alone is what gets 81 of them refused.
    EXPECT_FALSE(KWWebService::readSessionId(R"({"SessionId":")" + std::string(81, 'a') + "\"}", id, error));
}

TEST_F(KWWebServiceTest, TheStoreHandsOutLiveListsAndMendsADamagedOne) {
    zv::List q = web->getArray("queue");
    // Pushed through the handle and never stored back, yet the next getArray sees it, because both
    // refer to one list.
    q.push(zv::Value(1));
    web->saveBlob();
    EXPECT_EQ(web->getArray("queue").size(), 1u) << "the list is the store's own";
    // A text stored under the same key makes getArray log the mismatch and hand out an empty list.
    web->setValue("queue", zv::Value("not a list"));
    EXPECT_TRUE(web->getArray("queue").empty());
    EXPECT_TRUE(logged("[KWWeb] stored queue is no list"));
    // The fallback is stored on the first request, so the later fallback of 7 has no effect.
    EXPECT_EQ(web->getValue("answer", zv::Value(42)).toInt(), 42);
    EXPECT_EQ(web->getValue("answer", zv::Value(7)).toInt(), 42) << "the first value stays";
    EXPECT_EQ(web->storeName(), "com.brommel.KWWebService_blob");
}
