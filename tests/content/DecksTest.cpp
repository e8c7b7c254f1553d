// Deck cards: only types and keys the rules know, spelled as the rules match them, and every market
// card applies to something the deal decks can sell to a player.
#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using nlohmann::json;
using content::number;
using content::text;

namespace {

// The card types each deck's rules act on; each deck uses all of its types.
const std::map<std::string, std::set<std::string>> kDeckTypes = {
    {"smalldeal", {"stock", "anystock", "startup", "property"}},
    {"bigdeal", {"property"}},
    {"market", {"sell", "selladd", "brother", "startup", "lose", "sellmultiply", "fee"}}};

// The order matters: the second entry is the boat, which the last check of the doodad test picks
// by index.
const char* const kSpecialDoodads[] = {"КУПИТЕ ТЕЛЕВИЗОР С БОЛЬШИМ ЭКРАНОМ", "НОВАЯ ЛОДКА"};

// Both types count as shares; the tests below tell priced cards from share events by the sign of
// the cost.
bool isShareCard(const json& c) { return text(c, "type") == "stock" || text(c, "type") == "anystock"; }

// Real estate, businesses and start-ups a player can own: every deal card with a down payment.
std::vector<json> ownableProperties() {
  std::vector<json> out;
  // Market and doodad cards are not searched, as they are not deals that hand the player a
  // property.
  for (const char* kind : {"smalldeal", "bigdeal"})
    for (const json& c : content::deck(kind))
      if (c.contains("downpay")) out.push_back(c);
  return out;
}

// Mirrors the turn engine's test of whether a market key applies to an owned property.
bool marketKeyApplies(const std::string& key, const json& property) {
  // A property without a key yields an empty string here and so matches none of the group keys.
  const std::string k = text(property, "key");
  // Two market keys stand for the start-ups as a group and never appear as a property's own key in
  // this comparison.
  if (key == "400" || key == "250") return content::kStartupKeys.count(k) > 0;
  // Narrower than the plain key: a PLEX of 4 units answers to PLEX but not to 8PLEX, while one of
  // 8 units answers to both.
  if (key == "8PLEX") return k == "PLEX" && number(property, "units") == 8;
  if (key == "rental") return content::kRentalKeys.count(k) > 0;
  // Any other key must be identical, including case and alphabet.
  return k == key;
}

// Works in both directions: an unknown type fails at its card, and a known type that no card uses
// fails in the set comparison.
TEST(Decks, UseEveryTypeTheirRulesKnowAndNoOther) {
  for (const auto& [kind, types] : kDeckTypes) {
    std::set<std::string> seen;
    for (const json& c : content::deck(kind)) {
      EXPECT_TRUE(types.count(text(c, "type"))) << kind << " card \"" << text(c, "title") << "\" has type "
                                               << text(c, "type");
      seen.insert(text(c, "type"));
    }
    EXPECT_EQ(seen, types) << kind;
  }
  for (const json& c : content::deck("doodad")) EXPECT_FALSE(c.contains("type")) << text(c, "title");
}

TEST(Decks, DealDecksProduceEveryAssetKeyWithARuleOfItsOwn) {
  std::set<std::string> keys;
  for (const json& p : ownableProperties()) keys.insert(text(p, "key"));
  // Written out rather than taken from the shared key sets, since some of these keys belong to
  // neither set.
  for (const char* k : {"ДОМ 3/2", "PLEX", "квартирный", "KBAPT.2/1", "Золото", "Монета", "widget", "software"})
    EXPECT_TRUE(keys.count(k)) << k;
  // The key alone cannot show this, because a PLEX of another size would satisfy the check above
  // but leave 8PLEX market cards with nothing to act on.
  bool eightPlex = false;
  for (const json& p : ownableProperties()) eightPlex |= text(p, "key") == "PLEX" && number(p, "units") == 8;
  EXPECT_TRUE(eightPlex);
}

TEST(Decks, ShareCardsArePricedOrAreShareEvents) {
  std::set<int> events;
  for (const json& c : content::deck("smalldeal")) {
    if (!isShareCard(c)) continue;
    EXPECT_FALSE(text(c, "key").empty()) << text(c, "title");
    EXPECT_FALSE(c.contains("downpay")) << "a down payment would make shares a property: " << text(c, "title");
    // A missing cost reads as 0, which is not negative and then fails the check for a positive
    // price.
    const double cost = number(c, "cost");
    // A negative cost is a code for a share event and not a price; only -1, -2 and -3 are
    // accepted.
    if (cost < 0) {
      EXPECT_EQ(cost, static_cast<int>(cost));
      EXPECT_TRUE(cost == -1 || cost == -2 || cost == -3) << text(c, "title");
      events.insert(static_cast<int>(cost));
    } else {
      EXPECT_GT(cost, 0) << text(c, "title");
      EXPECT_FALSE(text(c, "traderange").empty()) << text(c, "title");
    }
  }
  // Each of the three events has to occur on at least one card.
  EXPECT_EQ(events, (std::set<int>{-1, -2, -3}));
}

TEST(Decks, EveryShareEventConcernsSharesThatCanBeBought) {
  std::set<std::string> buyable;
  // Collected in a first pass because an event card may come before the priced card for the same
  // share.
  for (const json& c : content::deck("smalldeal"))
    if (isShareCard(c) && number(c, "cost") > 0) buyable.insert(text(c, "key"));
  for (const json& c : content::deck("smalldeal"))
    if (isShareCard(c) && number(c, "cost") < 0) { EXPECT_TRUE(buyable.count(text(c, "key"))) << text(c, "title"); }
}

TEST(Decks, PropertiesAreBoughtWithADownPaymentAndAMortgage) {
  for (const json& p : ownableProperties()) {
    const std::string t = text(p, "title");
    EXPECT_GT(number(p, "downpay"), 0) << t;
    EXPECT_LE(number(p, "downpay"), number(p, "cost")) << t;
    // The down payment and the mortgage must add up to the price exactly. A cost of 50000 with
    // 5000 down needs a mortgage of 45000.
    EXPECT_EQ(number(p, "mortgage"), number(p, "cost") - number(p, "downpay")) << t;
    EXPECT_GE(number(p, "moneyflux"), 0) << t;
    EXPECT_FALSE(text(p, "statement").empty()) << "the statement shows the key otherwise: " << t;
    if (text(p, "type") == "startup") { EXPECT_TRUE(content::kStartupKeys.count(text(p, "key"))) << t; }
    const std::string k = text(p, "key");
    // These keys are priced per unit when sold, so a missing count, read as 0, would wipe out the
    // proceeds.
    if (k == "PLEX" || k == "квартирный" || k == "Монета") { EXPECT_GT(number(p, "units"), 0) << t; }
  }
  // The helper skips cards without a down payment, so one missing here would otherwise drop out of
  // the checks above unnoticed.
  for (const json& c : content::deck("bigdeal")) EXPECT_TRUE(c.contains("downpay")) << text(c, "title");
}

TEST(Decks, EveryMarketCardAppliesToSomethingADealCanSell) {
  // Built once and reused, because the helper copies every matching card on each call.
  const std::vector<json> owned = ownableProperties();
  for (const json& m : content::deck("market")) {
    const std::string key = text(m, "key"), type = text(m, "type"), t = text(m, "title");
    bool applies = false;
    // One matching property is enough for the card to have a use.
    for (const json& p : owned) applies |= marketKeyApplies(key, p);
    EXPECT_TRUE(applies) << "market card \"" << t << "\" has key " << key << " that no deal produces";
    // From here on each type limits the keys it may carry, so a card cannot match a property its
    // type was not meant for.
    if (type == "brother") { EXPECT_EQ(key, "ДОМ 3/2") << t; }
    if (type == "fee") { EXPECT_TRUE(key == "rental" || key == "8PLEX") << t; }
    if (type == "startup") { EXPECT_TRUE(key == "250" || key == "400" || content::kStartupKeys.count(key)) << t; }
    // A card of type lose takes a property away, so it needs no price.
    if (type != "lose") { EXPECT_GT(number(m, "cost"), 0) << t; }
    EXPECT_FALSE(text(m, "copy1").empty()) << t;
    EXPECT_FALSE(text(m, "copy2").empty()) << t;
  }
}

// Bots sell every matching property on a usable "sell" card, so no offer may leave a seller
// owing more than the price.
TEST(Decks, NoSaleOfferIsBelowTheMortgageOfAPropertyItBuys) {
  for (const json& m : content::deck("market")) {
    if (text(m, "type") != "sell") continue;
    const std::string key = text(m, "key");
    // For these keys the offer is a price per unit; for the others it is for the whole property.
    const bool perUnit = key == "PLEX" || key == "квартирный" || key == "Монета";
    for (const json& p : ownableProperties()) {
      if (text(p, "key") != key) continue;
      // At 30000 per unit, 8 units with a mortgage of 200000 leave 240000 - 200000 = 40000. An
      // offer of 20000 per unit would leave -40000 and fail.
      const double proceeds = number(m, "cost") * (perUnit ? number(p, "units") : 1) - number(p, "mortgage");
      EXPECT_GE(proceeds, 0) << "\"" << text(m, "title") << "\" at " << number(m, "cost") << " for \""
                             << text(p, "title") << "\"";
    }
  }
}

TEST(Decks, MarketUsesEveryGroupKey) {
  // Complements the applicability test: that one shows each card has a target, this one that each
  // group of assets has a card.
  std::set<std::string> keys;
  for (const json& m : content::deck("market")) keys.insert(text(m, "key"));
  for (const char* k : {"250", "400", "rental", "8PLEX", "ДОМ 3/2", "PLEX", "квартирный", "KBAPT.2/1", "Золото", "Монета"})
    EXPECT_TRUE(keys.count(k)) << k;
}

TEST(Decks, SharedOpportunitiesAreMarkedOnlyWithTrue) {
  std::map<std::string, int> shared;
  for (const char* kind : {"smalldeal", "bigdeal", "market", "doodad"})
    for (const json& c : content::deck(kind))
      if (c.contains("queue")) {
        // The mark must be the string and not a JSON boolean, since text() returns an empty string
        // for anything that is not a string.
        EXPECT_EQ(text(c, "queue"), "true") << kind << ": " << text(c, "title");
        ++shared[kind];
      }
  EXPECT_GT(shared["smalldeal"], 0);
  EXPECT_GT(shared["market"], 0);
  // Reading an absent deck from the map creates a zero count, so decks without shared cards add
  // nothing to the sum.
  EXPECT_EQ(shared["bigdeal"] + shared["doodad"], 0) << "only small deals and market cards are shared";
}

TEST(Decks, DoodadsCostMoneyAndOnlyTheTwoSpecialOnesOfferCredit) {
  int withChild = 0;
  for (const json& d : content::deck("doodad")) {
    const std::string t = text(d, "title");
    EXPECT_GT(number(d, "cost"), 0) << t;
    const bool special = t == kSpecialDoodads[0] || t == kSpecialDoodads[1];
    // Holds both ways: the special cards must have the credit fields, and an ordinary card with
    // one of them fails.
    EXPECT_EQ(d.contains("payment"), special) << t;
    EXPECT_EQ(d.contains("copy"), special) << t;
    if (special) {
      EXPECT_GT(number(d, "payment"), 0) << t;
      // Credit offers and child conditions are kept apart, so no card needs both rules at once.
      EXPECT_FALSE(d.contains("child")) << t;
    }
    if (d.contains("child")) {
      EXPECT_TRUE(text(d, "child") == "has" || text(d, "child") == "per") << t;
      // The comparison adds 1 when true, so only cards with the value "has" are counted and at
      // least one must exist.
      withChild += text(d, "child") == "has";
    }
  }
  EXPECT_GT(withChild, 0);
  for (const char* title : kSpecialDoodads) {
    int found = 0;
    for (const json& d : content::deck("doodad")) found += text(d, "title") == title;
    // Exactly one of each: a misspelled title would give 0, and the credit checks above would then
    // never run for that card.
    EXPECT_EQ(found, 1) << title;
  }
  // Bought on credit the boat takes 1,000 down and loans the rest.
  for (const json& d : content::deck("doodad"))
    if (text(d, "title") == kSpecialDoodads[1]) { EXPECT_GT(number(d, "cost"), 1000); }
}

}  // namespace
