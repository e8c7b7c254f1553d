#pragma once

#include <cstdint>
#include <string>

// Amounts of money as the game shows them: "-1,234".
class zvNumbers {
  public:
    // The magnitude rounded up to a whole number, digits grouped by three with ",", a leading "-"
    // for a value below 0 (-0 is not). NaN gives "NaN", infinities "Infinity" and "-Infinity".
    static std::string formatNumber(double value);

    // The same for a whole number; callers holding a real cut it to an integer first.
    static std::string formatInt(int32_t value);
};
