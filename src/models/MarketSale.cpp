/*
 * Decides which properties a market card reaches and what a sale pays, reading the card's type,
 * key and cost. A null card reads as empty text and an offer of 0, so it reaches and buys nothing.
 */
#include "models/MarketSale.h"

#include <cmath>

#include "models/Property.h"

namespace {
std::string textOf(const zv::Record& card, const char* key) {
    const zv::Value v = card ? card.get(key) : zv::Value();
    return v.isText() ? v.text() : std::string();
}

double offerOf(const zv::Record& card) {
    const zv::Value v = card ? card.get("cost") : zv::Value();
    const double d = v.isNumber() ? v.toNumber() : 0;
    // An infinite or NaN cost would spoil the sum paid, so it counts as 0.
    return std::isfinite(d) ? d : 0;
}
}  // namespace

int32_t MarketSale::units(const std::string& cardKey, const Property& p) {
    return cardKey == "PLEX" || cardKey == "квартирный" || cardKey == "Монета" ? p.units() : 1;
}

bool MarketSale::buys(const zv::Record& card) {
    const std::string type = textOf(card, "type");
    return type == "sell" || type == "selladd";
}

bool MarketSale::reaches(const zv::Record& card, const Property& p) {
    if (p.quantity() <= 0) return false;
    if (textOf(card, "type") == "brother") return p.key() == "ДОМ 3/2";
    return buys(card) && p.key() == textOf(card, "key");
}

double MarketSale::proceeds(const zv::Record& card, const Property& p) {
    const std::string type = textOf(card, "type");
    const double offer = offerOf(card);
    // An offer of 50000 under the key PLEX, on 4 units with a mortgage of 120000, pays 50000 * 4 -
    // 120000 = 80000.
    if (type == "sell") return offer * units(textOf(card, "key"), p) - p.mortgage();
    if (type == "selladd") return static_cast<double>(p.cost()) + offer - p.mortgage();
    return 0;
}
