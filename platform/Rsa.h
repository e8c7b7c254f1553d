#pragma once
// An RSA public key from its modulus and exponent, encrypting with OAEP padding (SHA-256, and
// MGF1 with SHA-256). Keys below 2048 bits are refused.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace zvp {

class RsaPublicKey {
public:
    static constexpr int kMinBits = 2048;

    /// From the big-endian, unsigned bytes of the modulus and the public exponent; nothing, with
    /// the reason, when they make no usable key.
    static std::optional<RsaPublicKey> fromComponents(std::string_view modulus, std::string_view exponent,
                                                      std::string& error);
    int bits() const;
    /// The cipher text of `plain`; nothing, with the reason, when it is too long for the key.
    std::optional<std::string> encrypt(std::string_view plain, std::string& error) const;

private:
    std::shared_ptr<evp_pkey_st> key_;
};

}  // namespace zvp
