#pragma once
// Picks the first card of the active player's turn: the fast-track entry, a skipped turn, the
// dream choice, a queued shared card, or the start-of-turn card with the roll.
#include "zelvane/zvObject.h"

class BeginTurn : public zvObject {
    ZV_CLASS(BeginTurn, zvObject)
public:
    void onRequest(zvObject* requester);
};
