#pragma once
// UTF-8 to code points and back; malformed bytes become U+FFFD, one per bad byte.
#include <string>
#include <string_view>

namespace zvp {

std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);
/// Appends one code point (surrogates and values past U+10FFFF as U+FFFD).
void appendUtf8(std::string& out, char32_t cp);

}  // namespace zvp
