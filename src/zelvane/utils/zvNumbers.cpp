#include "zelvane/utils/zvNumbers.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

std::string grouped(bool negative, std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative) out += '-';
    const size_t count = digits.size();
    for (size_t i = 0; i < count; ++i) {
        out += digits[i];
        if ((count - i) % 3 == 1 && i + 1 < count) out += ',';
    }
    return out;
}

}  // namespace

std::string zvNumbers::formatNumber(double value) {
    if (std::isnan(value)) return "NaN";
    const bool negative = value < 0;
    double magnitude = std::ceil(std::fabs(value));
    if (std::isinf(magnitude)) return negative ? "-Infinity" : "Infinity";
    char buffer[64];
    if (magnitude < 1e21) {
        // Whole numbers below 1e21 are written exactly.
        const auto res = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
        return grouped(negative, std::string_view(buffer, static_cast<size_t>(res.ptr - buffer)));
    }
    // Above, the shortest digits that read back as the same real, padded with zeros: never an
    // exponent, and no noise digits of the binary value.
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<size_t>(res.ptr - buffer));
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);
    digits.append(static_cast<size_t>(exponent + 1) - digits.size(), '0');
    return grouped(negative, digits);
}

std::string zvNumbers::formatInt(int32_t value) {
    // Widened so that the most negative value has a magnitude.
    const int64_t wide = value;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    return grouped(wide < 0, digits);
}
