/*
 * Converts bytes to base64 text and back with OpenSSL's block functions. Decoding drops whitespace
 * and checks length, alphabet and padding before OpenSSL sees the text, and gives no value for
 * what it refuses.
 */
#include "platform/Base64.h"

#include <openssl/evp.h>

#include <cctype>

namespace zvp {

std::string base64Encode(std::string_view bytes) {
    // Each started group of 3 bytes takes 4 characters: 4 bytes need 8.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    if (clean.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
    // Only the last one or two '=' are skipped, so one anywhere else is refused here.
    for (size_t i = 0; i + pad < clean.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(clean[i]);
        if (!std::isalnum(c) && c != '+' && c != '/') return std::nullopt;
    }
    std::string out(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    // "TQ==" decodes to n = 3 with pad = 2, leaving 1 byte.
    if (n < 0 || static_cast<size_t>(n) < pad) return std::nullopt;
    // EVP_DecodeBlock counts the padding as bytes.
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace zvp
