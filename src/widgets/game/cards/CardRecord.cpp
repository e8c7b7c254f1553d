/*
 * Reads card fields with a fallback for an empty record or a value of the wrong type, and builds
 * altered copies.
 */
#include "widgets/game/cards/CardRecord.h"

#include <cmath>

#include "zelvane/utils/zvNumbers.h"

std::string CardRecord::text(const zv::Record& card, const char* key) {
    const zv::Value v = card ? card.get(key) : zv::Value();
    return v.isText() ? v.text() : std::string();
}

double CardRecord::number(const zv::Record& card, const char* key) {
    const zv::Value v = card ? card.get(key) : zv::Value();
    const double d = v.isNumber() ? v.toNumber() : 0;
    // Infinity and NaN would otherwise spread into prices and cash.
    return std::isfinite(d) ? d : 0;
}

std::string CardRecord::money(double amount) { return zvNumbers::formatNumber(amount); }

zv::Record CardRecord::withCost(const zv::Record& card, double cost) {
    zv::Record c;
    if (card)
        for (const auto& [k, v] : card.entries()) c.set(k, v);
    // Set after the copying, so it replaces the card's own cost.
    c.set("cost", zv::Value(cost));
    return c;
}
