// Fast-track spaces: one record per investment ("deal") and dream space of the outer track, with ids
// equal to board positions, and pictures the atlases hold.
#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using nlohmann::json;
using content::number;
using content::text;

namespace {

// Kinds of the outer track's spaces by position, as the game-screen template lays them out.
const std::vector<std::string>& fastTrack() {
  // Filled on the first call and kept for the rest of the run, so all tests index the same list by
  // board position.
  static const std::vector<std::string> kinds = [] {
    std::vector<std::string> k;
    for (const BoardSpace& s : content::board().track(true)) k.push_back(s.kind);
    return k;
  }();
  return kinds;
}

// Dream pictures: the statement sheet animates exactly these from the fast-track atlas.
const std::set<std::string> kDreamIcons = {
    "7_wonders_of_the_world", "a_kids_library", "african_photo_safari", "ancient_asian_cities",
    "be_a__jet_setter_", "buy_a_forest", "cannes_film_festival", "capitalists'_peace_corps",
    "cruise_the_mediterranean", "dinner_with_the_president", "gift_of_faith", "golf_around_the_world",
    "heli_ski_the_swiss_alps", "mini_farm_in_the_city", "park_named_after_you",
    "private_fishing_cabin_on_a_montana_lake", "pro_team_box_seats", "research_center_for_cancer_and_aids",
    "run_for_mayor", "save_the_ocean_mammals", "south_sea_island_fantasy", "stock_market_for_kids",
    "yacht_racing"};

TEST(FastTrack, TheBoardKeepsItsFixedPositions) {
  // The positions below are used as plain indexes up to 37, so a shorter track has to end the test
  // first.
  ASSERT_EQ(static_cast<int>(fastTrack().size()), 48);
  const std::map<int, std::string> fixed = {{1, "charity"}, {5, "moneyfluxday"}, {21, "moneyfluxday"},
                                            {25, "divorce"}, {37, "moneyfluxday"}};
  for (const auto& [pos, kind] : fixed) EXPECT_EQ(fastTrack()[static_cast<size_t>(pos)], kind) << pos;
}

TEST(FastTrack, IdsAreUniquePositionsOnTheTrack) {
  std::set<int> ids;
  for (const json& s : content::fastTrackSpaces()) {
    const int id = s.at("id").get<int>();
    EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
    // The bounds are ASSERTs, so an id off the track ends the test. With 48 spaces the last valid
    // id is 47.
    ASSERT_GE(id, 0);
    ASSERT_LT(id, static_cast<int>(fastTrack().size()));
  }
}

TEST(FastTrack, EveryDealAndDreamSpaceHasItsRecordAndNoOtherSpaceHasOne) {
  std::map<int, std::string> types;
  // Keyed by id so that each position can be looked up directly, including those that should have
  // no record.
  for (const json& s : content::fastTrackSpaces()) types[s.at("id").get<int>()] = text(s, "type");
  for (int pos = 0; pos < static_cast<int>(fastTrack().size()); ++pos) {
    const std::string kind = fastTrack()[static_cast<size_t>(pos)];
    const auto it = types.find(pos);
    // The match runs both ways for positions on the track: a deal or dream without its record
    // fails, and so does a record on a charity or payday space.
    if (kind == "deal")
      EXPECT_TRUE(it != types.end() && it->second == "investment") << "space " << pos;
    else if (kind == "dream")
      EXPECT_TRUE(it != types.end() && it->second == "dream") << "space " << pos;
    else
      EXPECT_EQ(it, types.end()) << "space " << pos << " is " << kind;
  }
}

TEST(FastTrack, DreamsCarryTheirPicturesAndPrices) {
  std::set<std::string> icons;
  for (const json& s : content::fastTrackSpaces()) {
    if (text(s, "type") != "dream") continue;
    const std::string t = text(s, "title");
    EXPECT_FALSE(t.empty());
    EXPECT_FALSE(text(s, "copy1").empty()) << t;
    EXPECT_GT(number(s, "cost"), 0) << t;
    // The icon must be one of the names in kDreamIcons exactly, odd underscores and apostrophes
    // included.
    EXPECT_TRUE(kDreamIcons.count(text(s, "icon"))) << t << ": " << text(s, "icon");
    // insert() reports false for an icon already taken by an earlier dream.
    EXPECT_TRUE(icons.insert(text(s, "icon")).second) << "two dreams share " << text(s, "icon");
  }
  // Without this the test would pass when no record is of type "dream", since the loop would check
  // nothing.
  EXPECT_FALSE(icons.empty());
}

TEST(FastTrack, InvestmentsPayAnIncomeOrAWinningRollsReward) {
  std::set<std::string> icons;
  int rolled = 0, stock = 0;
  for (const json& s : content::fastTrackSpaces()) {
    if (text(s, "type") != "investment") continue;
    const std::string t = text(s, "title");
    EXPECT_GT(number(s, "cost"), 0) << t;
    EXPECT_FALSE(text(s, "icon").empty()) << t;
    // Investments may not borrow a dream's picture, which keeps the two sets of icons apart.
    EXPECT_FALSE(kDreamIcons.count(text(s, "icon"))) << t;
    EXPECT_TRUE(icons.insert(text(s, "icon")).second) << "two investments share " << text(s, "icon");
    // The roll is optional: an investment without rollmin is held only to the income rule further
    // down.
    if (s.contains("rollmin")) {
      ++rolled;
      EXPECT_GE(number(s, "rollmin"), 2) << t;
      EXPECT_LE(number(s, "rollmin"), 6) << t;
    }
    // The presence of the field decides the branch, and its value must then be the text "true",
    // not a JSON boolean. Such a space pays a single reward above its cost and no income; any
    // other must pay an income and carry no reward.
    if (s.contains("stock")) {
      ++stock;
      EXPECT_EQ(text(s, "stock"), "true") << t;
      EXPECT_TRUE(s.contains("rollmin")) << "a reward is paid only by a winning roll: " << t;
      EXPECT_GT(number(s, "reward"), number(s, "cost")) << t;
      EXPECT_FALSE(s.contains("moneyflux")) << t;
    } else {
      EXPECT_FALSE(s.contains("reward")) << t;
      EXPECT_GT(number(s, "moneyflux"), 0) << t;
    }
  }
  // Stock spaces need a rollmin as well, so they are counted in both numbers. With 5 rolled and 2
  // stock, 3 rolled investments pay an income; equal counts would mean there are none.
  EXPECT_GT(rolled, stock) << "some rolled investments pay an income";
  EXPECT_GT(stock, 0);
}

}  // namespace
