#pragma once
// What a market card does to one property, in one place for the card dialog's sale (one picked
// property at a time) and for the bots' own sale (every matching property at once): which
// properties a card reaches and what a sale pays.
#include <cstdint>
#include <string>

#include "zelvane/core/Value.h"

class Property;

class MarketSale {
public:
    /// How many units the offer is paid for: the property's units for the keys "PLEX",
    /// "квартирный" and "Монета" (priced per unit), else 1.
    static int32_t units(const std::string& cardKey, const Property& p);
    /// Whether the card acts on the property: a "sell" or "selladd" card on an owned property of its
    /// key, a "brother" card on an owned "ДОМ 3/2".
    static bool reaches(const zv::Record& card, const Property& p);
    /// What selling the property to the card pays (negative when the mortgage is larger):
    /// "sell" the offer times the units less the mortgage, "selladd" the property's cost plus the
    /// offer less the mortgage; 0 for a card that buys nothing.
    static double proceeds(const zv::Record& card, const Property& p);
    /// "sell" and "selladd" cards buy the property.
    static bool buys(const zv::Record& card);
};
