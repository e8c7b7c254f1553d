/*
 * Turns a raw modulus and exponent into an RSA public key and encrypts short messages to it, using
 * OpenSSL's EVP interface. The numbers are checked before a key object is built, so encryption and
 * the size query only deal with a key that passed or with none. Failures return an empty optional
 * and put the reason in the caller's error string.
 */
#include "platform/Rsa.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

namespace zvp {

namespace {

// Takes the oldest queued OpenSSL error, then empties the queue so that leftovers can't be
// reported for a later failure.
std::string opensslError(const char* what) {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return what;
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return std::string(what) + ": " + buf;
}

struct BnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Reads the bytes as an unsigned big-endian number, so leading zero bytes don't add to the key
// size checked later.
Bn fromBytes(std::string_view bytes) {
    return Bn(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr));
}

}  // namespace

std::optional<RsaPublicKey> RsaPublicKey::fromComponents(std::string_view modulus, std::string_view exponent,
                                                         std::string& error) {
    Bn n = fromBytes(modulus), e = fromBytes(exponent);
    if (!n || !e) {
        error = opensslError("cannot read the key");
        return std::nullopt;
    }
    if (BN_num_bits(n.get()) < kMinBits) {
        error = "the key has " + std::to_string(BN_num_bits(n.get())) + " bits, fewer than " + std::to_string(kMinBits);
        return std::nullopt;
    }
    // An even modulus or a trivial exponent is no RSA key anyone should encrypt to.
    if (!BN_is_odd(n.get()) || !BN_is_odd(e.get()) || BN_num_bits(e.get()) < 2 || BN_cmp(e.get(), n.get()) >= 0) {
        // Exponent 1 has one bit and ends up here; 3 (binary 11) has two and passes.
        error = "the key's modulus or exponent is not usable";
        return std::nullopt;
    }
    // The builder refers to n and e until the parameters are made, so both must outlive that step.
    // The free calls accept null, which lets every outcome share one cleanup path.
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    if (bld && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n.get()) &&
        OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e.get()))
        params = OSSL_PARAM_BLD_to_param(bld);
    OSSL_PARAM_BLD_free(bld);
    EVP_PKEY* pkey = nullptr;
    EVP_PKEY_CTX* ctx = params ? EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr) : nullptr;
    const bool ok = ctx && EVP_PKEY_fromdata_init(ctx) > 0 && EVP_PKEY_fromdata(ctx, &pkey, EVP_PKEY_PUBLIC_KEY, params) > 0;
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    if (!ok) {
        EVP_PKEY_free(pkey);
        error = opensslError("cannot make the key");
        return std::nullopt;
    }
    RsaPublicKey key;
    // Copies of the key share this one object, and the last one frees it.
    key.key_.reset(pkey, &EVP_PKEY_free);
    return key;
}

int RsaPublicKey::bits() const { return key_ ? EVP_PKEY_get_bits(key_.get()) : 0; }

std::optional<std::string> RsaPublicKey::encrypt(std::string_view plain, std::string& error) const {
    if (!key_) {
        error = "no key";
        return std::nullopt;
    }
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr);
    size_t size = 0;
    std::string out;
    // The call with a null output only asks for the buffer size. OAEP with SHA-256 uses up 66
    // bytes, so a 2048-bit key takes at most 256 - 66 = 190 bytes of plain text.
    bool ok = ctx && EVP_PKEY_encrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) > 0 &&
              EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) > 0 && EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) > 0 &&
              EVP_PKEY_encrypt(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) > 0;
    if (ok) {
        out.resize(size);
        ok = EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &size,
                              reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) > 0;
        // The second call sets size to the bytes really written, which may be fewer than first
        // reported.
        out.resize(size);
    }
    EVP_PKEY_CTX_free(ctx);
    if (!ok) {
        error = opensslError("cannot encrypt");
        return std::nullopt;
    }
    return out;
}

}  // namespace zvp
