#pragma once
// What the rules need of each game data file, checked when the file loads: the types and ranges
// of every figure, the keys that must be there, decks and careers that are not empty, fast-track
// spaces with distinct ids and at least one dream. A file that fails is refused whole.
#include <optional>
#include <string>
#include <string_view>

#include "zelvane/core/Value.h"

class GameDataCheck {
public:
    /// The first thing wrong with a file: where (a path such as "careers.careerData[3].salary")
    /// and what.
    struct Problem {
        std::string entry;
        std::string problem;
    };

    /// Every money figure lies in 0 .. kMaxAmount (far above any shipped figure, so that sums of a
    /// player's figures stay well inside 32 bits).
    static constexpr double kMaxAmount = 10'000'000;
    /// Fast-track space ids are board positions: whole numbers 0 .. kMaxSpaceId.
    static constexpr double kMaxSpaceId = 999;
    /// Units of one property.
    static constexpr double kMaxUnits = 1000;

    /// The top-level key that the file of a load step must hold ("careers" for "careers",
    /// "bigdealDeck" for "bigdeal" ...), or "" for a step that has no file.
    static std::string_view keyOf(std::string_view step);
    /// Checks the parsed file of a load step; nothing when the rules can use it.
    static std::optional<Problem> check(std::string_view step, const zv::Record& file);
};
