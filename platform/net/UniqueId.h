#pragma once
// Unique identifiers in the form 8-4-4-4-12 of upper-case hexadecimal digits (a random UUID).
#include <string>
#include <string_view>

namespace zvp {

/// A new identifier from the system's random source.
std::string newUniqueId();
/// Whether `s` has the form exactly (upper-case digits only).
bool isUniqueIdForm(std::string_view s);

}  // namespace zvp
