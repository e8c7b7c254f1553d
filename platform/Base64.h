#pragma once
// Base64 of bytes (standard alphabet, with padding), through OpenSSL.
#include <optional>
#include <string>
#include <string_view>

namespace zvp {

std::string base64Encode(std::string_view bytes);
/// The bytes of Base64 text; nothing when the text is no Base64 (blanks and line breaks inside
/// are skipped).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace zvp
