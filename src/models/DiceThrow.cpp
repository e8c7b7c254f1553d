/*
 * Lays given or drawn faces on the dice a throw uses and reports the result, leaving unused dice
 * at 0 so the sum needs no special case.
 */
#include "models/DiceThrow.h"

#include <cmath>

#include "zelvane/core/zvRandom.h"
#include "zelvane/zvObject.h"

std::array<bool, 3> DiceThrow::used(int32_t dice) {
    if (dice == 1) return {false, true, false};
    if (dice == 2) return {true, false, true};
    // Any count other than 1 or 2 uses all three.
    return {true, true, true};
}

DiceThrow DiceThrow::draw(int32_t dice) { return of(dice, {}); }

DiceThrow DiceThrow::of(int32_t dice, const std::vector<int32_t>& given) {
    DiceThrow t;
    const std::array<bool, 3> use = used(dice);
    auto next = given.begin();
    for (size_t d = 0; d < 3; ++d) {
        if (!use[d]) continue;
        // Given faces run out first: two dice with only a 4 given become (4, 0, drawn).
        t.faces[d] = next != given.end() ? *next++ : 1 + static_cast<int32_t>(std::floor(zv::Random::unit() * 6));
    }
    return t;
}

void DiceThrow::report(bool chance) const {
    zvObject::shout(chance ? ZV_MSG("ChanceRollResults") : ZV_MSG("RollDie"), sum());
    zvObject::shout(ZV_MSG("RollResult"), sum());
    zvObject::shout(ZV_MSG("ShowRemoteRoll"), faces[0], faces[1], faces[2]);
}
