#pragma once
// The report service's keys: its RSA key pair (made at start, or read from a PEM file), which the
// clients encrypt their application identifier and session to, and a self-signed TLS certificate
// for hosts without one of their own. Private keys stay in memory.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>

namespace reportservice {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free {
    void operator()(X509* c) const { X509_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Certificate = std::unique_ptr<X509, X509Free>;

class ReportKeys {
  public:
    /// A fresh RSA key pair of that many bits.
    static Pkey generateRsa(int bits, std::string& error);
    /// An RSA private key from a PEM file.
    static Pkey readRsa(const std::string& path, std::string& error);
    /// One of the key's numbers (OSSL_PKEY_PARAM_RSA_N, _E), unsigned, most significant byte first.
    static std::string component(EVP_PKEY* key, const char* name);
    /// The public key as the clients read it: an XML element with the Base64 of the modulus and
    /// of the exponent (unsigned, most significant byte first).
    static std::string publicKeyXml(EVP_PKEY* key);
    /// The UTF-8 text of Base64 cipher text of UTF-16 (little-endian) text, decrypted with OAEP
    /// (SHA-256); nothing when it is no such text.
    static std::optional<std::string> decryptText(EVP_PKEY* key, const std::string& base64);
    /// A certificate for "localhost" and 127.0.0.1, signed by its own key, valid for `days`.
    static Certificate selfSigned(EVP_PKEY* key, int days, std::string& error);
    static std::string certificatePem(X509* cert);
    static std::string privateKeyPem(EVP_PKEY* key);
    /// Random bytes as lower-case hex.
    static std::string randomHex(size_t bytes);
};

}  // namespace reportservice
