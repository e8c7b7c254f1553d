/*
 * Makes random version 4 UUIDs as upper-case text and checks whether a text has that layout.
 */
#include "platform/net/UniqueId.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace zvp {

std::string newUniqueId() {
    std::array<unsigned char, 16> b{};
    // RAND_bytes returns 1 on success; anything else throws, so no identifier is made from the
    // zeroed array.
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) throw std::runtime_error("no random bytes");
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // the variant of RFC 4122
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, which
        // isUniqueIdForm expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += hex[b[i] >> 4];
        s += hex[b[i] & 15];
    }
    return s;
}

// Checks layout and digits, not the version or variant bits.
bool isUniqueIdForm(std::string_view s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace zvp
