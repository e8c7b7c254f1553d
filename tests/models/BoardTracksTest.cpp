/*
 * Checks how a screen template becomes the two board tracks, and how a player's position on them
 * selects a card. The first tests feed small XML strings to BoardTracks::fromXml and look at the
 * order, lookups and rejection of broken layouts. The last one uses the board returned by
 * BoardTracks::game() with a real player, following a position through cardUnder to the card shown
 * at the table. The flag passed to track, size and spaceAt is false for the rat race and true for
 * the fast track.
 */
#include <gmock/gmock.h>

#include "models/BoardTracks.h"
#include "models/GameFixture.h"

using ::testing::ElementsAre;

namespace {
std::string screen(const std::string& entries) { return "<template version=\"1\">" + entries + "</template>"; }

std::vector<std::string> names(const std::vector<BoardSpace>& track) {
    std::vector<std::string> out;
    for (const BoardSpace& s : track) out.push_back(s.name);
    return out;
}
}  // namespace

class BoardTracksTest : public GameFixture {};

TEST_F(BoardTracksTest, SpacesAreOrderedByTheDigitsOfTheirNames) {
    // Entries are deliberately out of order. Digits are compared as numbers, so rr_payday_2 comes
    // before rr_deal_10, which sorting as text would reverse. The board entry has another asset
    // and joins neither track.
    const BoardTracks b = BoardTracks::fromXml(screen(R"(
        <rr_payday_2 x="30" y="40" asset="RatRaceSlot"/>
        <board asset="board"/>
        <rr_deal_10 asset="RatRaceSlot"/>
        <rr_start asset="RatRaceSlot"/>
        <rr_market_1 asset="RatRaceSlot"/>
        <ft_deal_1 asset="FastTrackSlot"/>
        <ft_moneyfluxday_0 asset="FastTrackSlot"/>)"),
                                               "test");
    ASSERT_TRUE(b.valid());
    EXPECT_THAT(names(b.track(false)), ElementsAre("rr_start", "rr_market_1", "rr_payday_2", "rr_deal_10"))
        << "a name without digits counts as 0";
    EXPECT_THAT(names(b.track(true)), ElementsAre("ft_moneyfluxday_0", "ft_deal_1"));
    EXPECT_EQ(b.size(false), 4);
    EXPECT_EQ(b.size(true), 2);
    EXPECT_EQ(b.spaceAt(false, 2)->kind, "payday");
    EXPECT_DOUBLE_EQ(b.spaceAt(false, 2)->x, 30);
    EXPECT_DOUBLE_EQ(b.spaceAt(false, 2)->y, 40);
    EXPECT_EQ(b.spaceAt(true, 1)->id, 1);
    // Four spaces take positions 0 to 3, so 4 is already past the end and gives null.
    EXPECT_EQ(b.spaceAt(false, 4), nullptr);
    // Payday spaces are stops on both tracks, while the deal at 3 is not; a position off the board
    // answers false.
    EXPECT_TRUE(b.isStop(false, 2));
    EXPECT_TRUE(b.isStop(true, 0));
    EXPECT_FALSE(b.isStop(false, 3));
    EXPECT_FALSE(b.isStop(false, 99));
}

TEST_F(BoardTracksTest, ABrokenEntryLeavesNoBoard) {
    struct Case {
        const char* what;
        const char* entries;
        const char* log;
    };
    // Rat-race names may skip numbers, as the test above does, but a fast-track number must equal
    // its position: ft_dream_2 comes second, so it stands at 1 and is refused.
    const Case cases[] = {
        {"a space without a kind", "<rr asset=\"RatRaceSlot\"/><ft_deal_0 asset=\"FastTrackSlot\"/>",
         "[Board] a space without a kind or order: rr"},
        {"digits past any position", "<rr_deal_99999999999 asset=\"RatRaceSlot\"/><ft_deal_0 asset=\"FastTrackSlot\"/>",
         "[Board] a space without a kind or order: rr_deal_99999999999"},
        {"a gap in the fast-track ids",
         "<rr_deal_0 asset=\"RatRaceSlot\"/><ft_deal_0 asset=\"FastTrackSlot\"/><ft_dream_2 asset=\"FastTrackSlot\"/>",
         "[Board] fast-track space ft_dream_2 is not at its id; it stands at 1"},
        {"no fast track", "<rr_deal_0 asset=\"RatRaceSlot\"/>", "[Board] the template lays out no board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logLines.clear();
        const BoardTracks b = BoardTracks::fromXml(screen(c.entries), "test");
        EXPECT_FALSE(b.valid());
        // One bad entry discards the good ones too, so the size is 0 even where rr_deal_0 was well
        // formed.
        EXPECT_EQ(b.size(false), 0);
        EXPECT_TRUE(logged(c.log));
    }
}

TEST_F(BoardTracksTest, TheSpaceUnderAPlayerNamesItsCard) {
    party({"player"});
    Player* p = player(0);
    const BoardTracks& b = BoardTracks::game();
    ASSERT_TRUE(b.valid());
    p->setBoardPosition(5);
    ASSERT_TRUE(b.cardUnder(*p));
    EXPECT_EQ(b.cardUnder(*p)->kind, "payday");
    EXPECT_FALSE(b.cardUnder(*p)->spaceId) << "rat-race cards carry no space";
    p->setFastTrack(true);
    p->setBoardPosition(22);
    EXPECT_EQ(b.cardUnder(*p)->kind, "dream");
    EXPECT_EQ(b.cardUnder(*p)->spaceId, 22);
    p->setBoardPosition(23);
    EXPECT_EQ(b.cardUnder(*p)->kind, "deal") << "an investment space asks for a deal with its id";
    EXPECT_EQ(b.cardUnder(*p)->spaceId, 23);
    table->seen.clear();
    EXPECT_TRUE(b.showCardUnder(*p));
    EXPECT_THAT(table->cards(), ElementsAre("deal:23"));
    // Fast-track positions end at 47, so 48 gives no card, and trying to show one returns false
    // and logs the player and position.
    p->setBoardPosition(48);
    EXPECT_FALSE(b.cardUnder(*p));
    EXPECT_FALSE(b.showCardUnder(*p));
    EXPECT_TRUE(logged("[Board] no space under P1 at 48"));

    // The answer has three states: false for a rat-race payday, true for a fast-track one, and no
    // value for a kind that pays nothing.
    EXPECT_EQ(BoardTracks::paydayOf("payday"), false);
    EXPECT_EQ(BoardTracks::paydayOf("moneyfluxday"), true);
    EXPECT_EQ(BoardTracks::paydayOf("deal"), std::nullopt);
    EXPECT_FALSE(BoardTracks::payInsteadOfShowing("deal"));
    table->seen.clear();
    EXPECT_TRUE(BoardTracks::payInsteadOfShowing("moneyfluxday"));
    EXPECT_TRUE(table->saw("ShowPaydayAmount:1:0")) << "the turn engine pays the MONEYFLUX Day";
    EXPECT_TRUE(table->cards().empty());
    EXPECT_EQ(BoardTracks::spaceRecord(10).get("title").text(), "Island");
    EXPECT_FALSE(BoardTracks::spaceRecord(11));
}
