#pragma once
// Reading the fields of a card record as the faces show them: texts, money amounts and the
// formatted figures. A missing or broken field reads as empty or 0, so a faulty card in the game
// data shows as much as it holds and never breaks a face.
#include <string>

#include "zelvane/core/Value.h"

class CardRecord {
public:
    static std::string text(const zv::Record& card, const char* key);
    /// A money field: a finite number, else 0.
    static double number(const zv::Record& card, const char* key);
    /// An amount as the cards write it (thousands separated, a leading minus).
    static std::string money(double amount);
    /// A copy of the record with another cost, so the game data's own record keeps its cost.
    static zv::Record withCost(const zv::Record& card, double cost);
};
