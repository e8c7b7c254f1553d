/*
 * Makes or loads RSA keys, writes them out as PEM or XML, opens text encrypted to them and issues
 * a self-signed certificate for localhost. Incoming text passes through three stages, base64,
 * RSA-OAEP and UTF-16 to UTF-8, and a failure in any of them gives the same empty result. The
 * functions that make or load a key or certificate return null on failure and put the reason in
 * the caller's error string, which they leave alone on success. OpenSSL's error queue is shared by
 * the calls on a thread, so it is emptied after use to keep old errors out of later messages.
 */
#include "ReportKeys.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>

namespace reportservice {

namespace {

// Takes the oldest queued error, normally the nearest to the cause, and drops the rest. With an
// empty queue the message is just the given text.
std::string lastError(const char* what) {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return what;
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return std::string(what) + ": " + buf;
}

std::string base64(const unsigned char* p, size_t n) {
    // Four characters for every three bytes, rounded up: 256 bytes give 344 characters.
    // EVP_EncodeBlock also writes a terminating zero, which falls on the string's own terminator.
    std::string out(4 * ((n + 2) / 3), '\0');
    const int w = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), p, static_cast<int>(n));
    out.resize(w > 0 ? static_cast<size_t>(w) : 0);
    return out;
}

// EVP_DecodeBlock counts padding as decoded zero bytes, so the number of trailing equals signs has
// to come off its result. For TQ== it reports 3, and taking off 2 leaves the single byte M. The
// length checks come first because the padding loop reads back from the end of the text.
std::optional<std::string> unbase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0 || text.size() > 8192) return std::nullopt;
    size_t pad = 0;
    while (pad < 2 && text[text.size() - 1 - pad] == '=') ++pad;
    std::string out(text.size() / 4 * 3, '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<size_t>(n) < pad) return std::nullopt;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::string bnBase64(EVP_PKEY* key, const char* name) {
    const std::string bytes = ReportKeys::component(key, name);
    return base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

/// UTF-16 little-endian to UTF-8; nothing for an odd length or a broken surrogate pair.
std::optional<std::string> fromUtf16le(const std::string& b) {
    if (b.size() % 2) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < b.size(); i += 2) {
        uint32_t u = static_cast<unsigned char>(b[i]) |
                     (static_cast<uint32_t>(static_cast<unsigned char>(b[i + 1])) << 8);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate in the last unit has no partner to read.
            if (i + 3 >= b.size()) return std::nullopt;
            const uint32_t lo = static_cast<unsigned char>(b[i + 2]) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b[i + 3])) << 8);
            if (lo < 0xDC00 || lo > 0xDFFF) return std::nullopt;
            // Each half carries ten bits. D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            // Steps over the low half; the loop's own step then passes the high one.
            i += 2;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::nullopt;
        }
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// Takes ownership of the BIO. The data pointer refers to the BIO's own memory, so the text is
// copied before the BIO is freed.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string out(data, n > 0 ? static_cast<size_t>(n) : 0);
    BIO_free(bio);
    return out;
}

}  // namespace

Pkey ReportKeys::generateRsa(int bits, std::string& error) {
    Pkey key(EVP_RSA_gen(static_cast<unsigned>(bits)));
    if (!key) error = lastError("cannot make an RSA key");
    return key;
}

Pkey ReportKeys::readRsa(const std::string& path, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return nullptr;
    }
    Pkey key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    // A key of another kind, such as an elliptic curve one, parses without an error but is turned
    // down here.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        error = lastError("no RSA private key in the file");
        return nullptr;
    }
    return key;
}

// Gives the number as big-endian bytes without leading zeros, or an empty string if the key has no
// such parameter. An exponent of 65537 becomes 01 00 01, which publicKeyXml shows as AQAB. OpenSSL
// allocates the BIGNUM because the pointer starts as null, so it must be freed here.
std::string ReportKeys::component(EVP_PKEY* key, const char* name) {
    BIGNUM* bn = nullptr;
    if (!EVP_PKEY_get_bn_param(key, name, &bn)) return {};
    std::string bytes(static_cast<size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(bn);
    return bytes;
}

// Base64 uses no character that XML would need escaped, so the values go in directly.
std::string ReportKeys::publicKeyXml(EVP_PKEY* key) {
    return "<RSAKeyValue><Modulus>" + bnBase64(key, OSSL_PKEY_PARAM_RSA_N) + "</Modulus><Exponent>" +
           bnBase64(key, OSSL_PKEY_PARAM_RSA_E) + "</Exponent></RSAKeyValue>";
}

std::optional<std::string> ReportKeys::decryptText(EVP_PKEY* key, const std::string& text) {
    const auto sealed = unbase64(text);
    if (!sealed) return std::nullopt;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    size_t size = 0;
    std::string plain;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed->data());
    // The sender must use OAEP with SHA-256 for both the label hash and the mask generation, or
    // decryption fails. The last call, with no output buffer, only asks how much room is needed.
    bool ok = ctx && EVP_PKEY_decrypt_init(ctx) > 0 &&
              EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) > 0 &&
              EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) > 0 &&
              EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) > 0 &&
              EVP_PKEY_decrypt(ctx, nullptr, &size, in, sealed->size()) > 0;
    if (ok) {
        plain.resize(size);
        ok = EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(plain.data()), &size, in,
                              sealed->size()) > 0;
        // The first size was an upper bound, 256 bytes for a 2048-bit key; the second call sets it
        // to the real length. Without this cut the spare zero bytes would be converted as text.
        plain.resize(size);
    }
    EVP_PKEY_CTX_free(ctx);
    ERR_clear_error();
    if (!ok) return std::nullopt;
    return fromUtf16le(plain);
}

Certificate ReportKeys::selfSigned(EVP_PKEY* key, int days, std::string& error) {
    Certificate cert(X509_new());
    // Version numbers count from zero, so 2 means X.509 v3, which the extensions below require.
    // The serial number is the current time in seconds, and validity starts a minute back, so a
    // client whose clock runs slightly behind still accepts the certificate.
    bool ok = cert && X509_set_version(cert.get(), 2) &&
              ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()),
                                      static_cast<uint64_t>(std::time(nullptr))) &&
              X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60) &&
              X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(days) * 86400) &&
              X509_set_pubkey(cert.get(), key);
    if (ok) {
        X509_NAME* name = X509_get_subject_name(cert.get());
        ok = X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                        reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0) &&
             X509_set_issuer_name(cert.get(), name);
    }
    if (ok) {
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        // The certificate is its own issuer, so it stands in both places.
        X509V3_set_ctx(&v3, cert.get(), cert.get(), nullptr, nullptr, 0);
        // Clients commonly match the host against the alternative names rather than the CN, so
        // both the name and the loopback address are listed.
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            ok = ok && ext && X509_add_ext(cert.get(), ext, -1);
            // X509_add_ext stores a copy, so the extension is freed in each round, even after a
            // failure; freeing null does nothing.
            X509_EXTENSION_free(ext);
        }
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    ok = ok && X509_sign(cert.get(), key, EVP_sha256()) > 0;
    if (!ok) {
        error = lastError("cannot make the certificate");
        return nullptr;
    }
    return cert;
}

std::string ReportKeys::certificatePem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    return bioText(bio);
}

// No cipher or passphrase is given, so the PEM holds the private key unencrypted.
std::string ReportKeys::privateKeyPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio);
}

std::string ReportKeys::randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps the shifted value within 0 to 15; a negative char would index before
    // the table. Each byte gives two digits, high half first, so 0xA7 becomes a7.
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

}  // namespace reportservice
