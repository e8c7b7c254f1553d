// The index the card tables find their rows by: every listed name at its place, near misses and
// names it does not hold as none, a name listed twice at its first place; and the card tables
// themselves found through it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "widgets/game/CardKinds.h"
#include "widgets/game/cards/CardFaces.h"
#include "widgets/game/cards/NameIndex.h"

TEST(NameIndexTest, FindsEachNameAtItsPlaceAndNothingElse) {
    const char* const names[] = {"loan", "loaN", "lean", "bankrupt", "bankruptpay", "", "ab", "ba", "abba", "loan", "x"};
    const NameIndex<std::size(names)> index([&](size_t i) { return std::string_view(names[i]); });
    const struct {
        std::string_view name;
        size_t place;
    } cases[] = {
        {"loan", 0},  {"loaN", 1},       {"lean", 2}, {"bankrupt", 3}, {"bankruptpay", 4}, {"", 5}, {"ab", 6},
        {"ba", 7},    {"abba", 8},       {"x", 10},
        // same length, first, middle and last letters as a listed name, or a part of one
        {"laan", index.npos}, {"bankrupx", index.npos}, {"bankruptpa", index.npos}, {"abab", index.npos},
        {"y", index.npos}, {std::string_view("loan\0", 5), index.npos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(index.find(c.name), c.place);
    }
}

TEST(NameIndexTest, TheCardTablesFindEveryRowByItsName) {
    for (const CardFaces::State& s : CardFaces::states()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(CardFaces::state(s.name), &s);
    }
    EXPECT_EQ(CardFaces::state("endcard"), nullptr);
    EXPECT_EQ(CardFaces::state(""), nullptr);
    for (const char* kind : {"loan", "quit", "endcard", "bankruptsell", "tax", "divorce", "marketMustCard", "doodad"}) {
        SCOPED_TRACE(kind);
        const CardKind* k = CardKinds::find(kind);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(std::string_view(k->kind), kind);
    }
    EXPECT_EQ(std::string_view(CardKinds::find("deal", true)->state), "investmentCard");
    EXPECT_EQ(std::string_view(CardKinds::find("deal", false)->state), "dealCard");
    EXPECT_EQ(CardKinds::find("endCard"), nullptr);
    EXPECT_EQ(CardKinds::find("lottery"), nullptr);
}
