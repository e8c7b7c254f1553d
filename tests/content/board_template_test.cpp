// The game-screen template's board: two tracks the turn engine can count on, whose kinds are cards
// the game shows, and whose fast-track spaces are the records of the game data.
#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tarnelle/tnTemplate.h"

using nlohmann::json;

namespace {

// Holds the board laid out by the game-screen template to the rules' fixed positions, to the kinds
// of space the game knows and to the fast-track records. A track is a vector whose index is the
// board position, with false choosing the rat race and true the fast track. positionsOf turns one
// into the set of places where a kind occurs, so a missing, moved or extra space fails the same
// comparison.
std::set<uint32_t> positionsOf(const std::vector<BoardSpace>& track, const std::string& kind) {
  std::set<uint32_t> out;
  for (size_t i = 0; i < track.size(); ++i)
    if (track[i].kind == kind) out.insert(static_cast<uint32_t>(i));
  return out;
}

TEST(BoardTemplate, LaysOutBothTracksWithThePiecesAndThePicture) {
  const auto t = tnTemplate::parse(content::gameScreenTemplate(), "GameScreen.xml");
  ASSERT_TRUE(t);
  for (const char* e : {"board", "boardPiece"}) EXPECT_TRUE(t->has(e)) << e;
  EXPECT_EQ(t->attr("board", "asset"), "board");
  const BoardTracks& b = content::board();
  // Sizes and spaces mean nothing on a board that did not parse, so the test stops here.
  ASSERT_TRUE(b.valid());
  EXPECT_EQ(b.size(false), 24);
  EXPECT_EQ(b.size(true), 48);
  // Entries are found by name: a second entry of a name would never be drawn.
  std::set<std::string> names;
  for (bool ft : {false, true})
    for (size_t i = 0; i < b.track(ft).size(); ++i) {
      const BoardSpace& s = b.track(ft)[i];
      // The set spans both tracks, so a name may not be repeated on the other one either.
      EXPECT_TRUE(names.insert(s.name).second) << s.name;
      // A payday at index 5 of the rat race has to be called rr_payday_5. Moving a space therefore
      // means renaming it.
      EXPECT_EQ(s.name, std::string(ft ? "ft_" : "rr_") + s.kind + "_" + std::to_string(i))
          << "entries are named track_kind_position";
      EXPECT_GE(s.x, 0) << s.name;
      EXPECT_LE(s.x, 1024) << s.name;
      EXPECT_GE(s.y, 0) << s.name;
      EXPECT_LE(s.y, 768) << s.name;
    }
}

TEST(BoardTemplate, MovesStopOnThePaydaysAndPlayersStartAndEnterWhereTheRulesPutThem) {
  const BoardTracks& b = content::board();
  EXPECT_EQ(positionsOf(b.track(false), "payday"), (std::set<uint32_t>{5, 13, 21}));
  EXPECT_EQ(positionsOf(b.track(true), "moneyfluxday"), (std::set<uint32_t>{5, 21, 37}));
  EXPECT_TRUE(positionsOf(b.track(false), "moneyfluxday").empty());
  EXPECT_TRUE(positionsOf(b.track(true), "payday").empty());
  // Every fast-track position is tried, so a stop too many is caught as well as one that is
  // lacking.
  for (uint32_t p = 0; p < 48; ++p) EXPECT_EQ(b.isStop(true, p), p == 5 || p == 21 || p == 37) << p;
  ASSERT_LT(BoardTracks::kRatRaceStart, static_cast<uint32_t>(b.size(false)));
  EXPECT_FALSE(b.isStop(false, BoardTracks::kRatRaceStart));
  ASSERT_LT(BoardTracks::kFastTrackEntry, static_cast<uint32_t>(b.size(true)));
}

TEST(BoardTemplate, EverySpaceAsksForACardTheGameShows) {
  const std::set<std::string> ratRace = {"payday", "deal", "market", "doodad", "charity", "baby", "downsize"};
  const std::set<std::string> fastTrack = {"moneyfluxday", "deal", "dream", "charity", "tax", "lawsuit", "divorce"};
  const BoardTracks& b = content::board();
  std::map<std::string, int> seen;
  for (const BoardSpace& s : b.track(false)) {
    EXPECT_TRUE(ratRace.count(s.kind)) << s.name;
    ++seen[s.kind];
  }
  // Indexing the map adds a zero for a kind that was never met, and that zero fails the check.
  for (const std::string& k : ratRace) EXPECT_GT(seen[k], 0) << "no rat-race space of kind " << k;
  for (const BoardSpace& s : b.track(true)) EXPECT_TRUE(fastTrack.count(s.kind)) << s.name;
  // The fast-track spaces whose kinds the board view's readers rely on.
  const std::map<int, std::string> fixed = {
      {0, "dream"},  {1, "charity"},  {2, "deal"},   {3, "dream"},        {4, "deal"},   {5, "moneyfluxday"},
      {7, "deal"},   {10, "dream"},   {11, "deal"},  {12, "dream"},       {13, "deal"},  {14, "dream"},
      {15, "deal"},  {16, "dream"},   {17, "deal"},  {18, "dream"},       {19, "deal"},  {20, "dream"},
      {21, "moneyfluxday"}, {22, "dream"}, {23, "deal"}, {24, "dream"},   {25, "divorce"}, {26, "dream"},
      {27, "deal"},  {28, "dream"},   {29, "deal"},  {30, "dream"},       {31, "deal"},  {33, "deal"},
      {35, "deal"},  {37, "moneyfluxday"}, {39, "deal"}, {43, "deal"},    {45, "deal"},  {47, "deal"}};
  // Positions left out of the table, such as 6 and 32, need only be of a known kind.
  for (const auto& [id, kind] : fixed) {
    const BoardSpace* s = b.spaceAt(true, static_cast<uint32_t>(id));
    ASSERT_NE(s, nullptr) << id;
    EXPECT_EQ(s->kind, kind) << id;
    // The id must equal the position, because the records of the game data are matched to spaces
    // by id.
    EXPECT_EQ(s->id, id);
  }
}

TEST(BoardTemplate, FastTrackSpacesAreTheRecordsOfTheGameData) {
  std::map<int, std::string> records;
  // A repeated id would overwrite the earlier record here; uniqueness is tested with the
  // fast-track data.
  for (const json& s : content::fastTrackSpaces()) records[s.at("id").get<int>()] = content::text(s, "type");
  const BoardTracks& b = content::board();
  for (const BoardSpace& s : b.track(true)) {
    const auto it = records.find(s.id);
    // Board and data use different words for the same thing: space 2 is a "deal" and needs record
    // 2 to be an "investment".
    if (s.kind == "deal") EXPECT_TRUE(it != records.end() && it->second == "investment") << s.name;
    else if (s.kind == "dream") EXPECT_TRUE(it != records.end() && it->second == "dream") << s.name;
    else EXPECT_TRUE(it == records.end()) << s.name << " has a record of its own";
  }
  // The loop above starts from the spaces, so only this one notices a record whose id has no
  // space.
  for (const auto& [id, type] : records) EXPECT_NE(b.spaceAt(true, static_cast<uint32_t>(id)), nullptr) << id;
}

}  // namespace
