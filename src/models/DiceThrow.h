#pragma once
// A throw of one to three dice as the turn engine takes it. The faces travel as a triple
// (die 1, die 2, die 3), 0 for a die not thrown: one die is the middle one (0, a, 0), two dice the
// outer ones (a, 0, c), three dice all of them (a, b, c).
#include <array>
#include <cstdint>
#include <vector>

class DiceThrow {
public:
    std::array<int32_t, 3> faces{};

    int32_t sum() const { return faces[0] + faces[1] + faces[2]; }
    /// Which of the three dice a throw of that many dice uses.
    static std::array<bool, 3> used(int32_t dice);
    /// A numeric throw: each used die a face from 1 to 6 of the game's seeded generator.
    static DiceThrow draw(int32_t dice);
    /// The faces given, in throwing order, laid on the dice that count uses; a face not given is drawn.
    static DiceThrow of(int32_t dice, const std::vector<int32_t>& given);
    /// Tells the turn engine the result: RollDie with the sum (ChanceRollResults for an investment
    /// roll), RollResult with the sum, then ShowRemoteRoll with the three faces.
    void report(bool chance = false) const;
};
