#pragma once
// Unique identifiers in the form 8-4-4-4-12 of upper-case hexadecimal digits (random, version 4),
// drawn from the system's entropy so that they never follow the game's seeded dice.
#include <string>
#include <string_view>

namespace zvp {

std::string newUuid();
/// Whether the text has that form (upper-case digits only).
bool isUuid(std::string_view text);

}  // namespace zvp
