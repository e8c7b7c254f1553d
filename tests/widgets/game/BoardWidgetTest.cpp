/*
 * Checks the board widget from outside: a test shouts bus messages, steps the manual clock, then
 * reads scene nodes by id and the lines in the journal. Most tests start with boardWith, which
 * seats a party, creates the board and then has the pieces built and attached. Layout tests put
 * their own text in DataLoader's static template before the board is created, since the tracks are
 * laid out at creation. Expected times are bounded by a range because messages can only fall on
 * frame ticks.
 */
#include "widgets/game/BoardWidget.h"

#include <gmock/gmock.h>

#include <cmath>

#include "BoardFixture.h"
#include "app/DataLoader.h"
#include "models/BoardTracks.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/tnSceneNode.h"
#include "zelvane/tools/zvSceneT.h"

using ::testing::ElementsAre;

class BoardWidgetTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // The template is static and outlives the test, so a copy is kept here and TearDown puts
        // it back for the next one.
        savedTemplate = DataLoader::GameScreenTemplate;
    }
    void TearDown() override {
        DataLoader::GameScreenTemplate = savedTemplate;
        BoardFixture::TearDown();
    }
    /// The board with the pieces of a party built.
    BoardWidget* boardWith(const std::vector<std::string>& seats) {
        // The order counts: the players must exist before the board is asked for their pieces, and
        // the pieces must exist before AttachPlayer can put them on the board.
        people = party(seats);
        board = zv::create<BoardWidget>();
        zv::shout(ZV_MSG("CreatePlayerPieces"), players());
        for (Player* p : people) zv::shout(ZV_MSG("AttachPlayer"), p);
        return board;
    }
    tnSceneNode* node(const std::string& id) const { return board->scene->node(id); }
    tnGpuAnimatedSpriteNode* pieceOf(const Player* p) const {
        // Piece ids carry the player's id, which starts at 1, so the first seat's piece is
        // "playerIcon1".
        return board->scene->get<tnGpuAnimatedSpriteNode>("playerIcon" + std::to_string(p->id()));
    }
    /// Where a seat stands around a space of a track.
    std::pair<double, double> seat(bool fastTrack, int32_t position, int32_t id, double r) const {
        // The position must lie on the track, as spaceNode gives null past its end. For id 1 and r
        // = 4 the offset is about (3.46, 2), from the direction (0.866, 0.5).
        tnSceneNode* s = board->spaceNode(fastTrack, position);
        return {s->x() + r * BoardWidget::seatX(id), s->y() + r * BoardWidget::seatY(id)};
    }
    static bool attached(tnSceneNode* n) {
        // A node can be in the scene by id and still not be shown; having a GPU parent is what
        // counts here. A null or non-GPU node counts as not attached.
        auto* g = dynamic_cast<tnGpuSceneNode*>(n);
        return g && g->gpuParent();
    }
    std::string savedTemplate;
    std::vector<Player*> people;
    BoardWidget* board = nullptr;
};

TEST_F(BoardWidgetTest, TracksComeFromTheTemplateSortedByTheDigitsOfTheirNames) {
    DataLoader::GameScreenTemplate = R"(<template version="1">
      <board x="0" y="4" asset="board"/>
      <boardPiece x="0" y="0" width="24" height="24" asset="ui"/>
      <ft_deal_2 x="30" y="10" asset="FastTrackSlot"/>
      <rr_payday_10 x="100" y="10" asset="RatRaceSlot"/>
      <rr_deal_2 x="120" y="10" asset="RatRaceSlot"/>
      <ft_dream_0 x="10" y="10" asset="FastTrackSlot"/>
      <rr_market_1 x="140" y="10" asset="RatRaceSlot"/>
      <ft_charity_1 x="20" y="10" asset="FastTrackSlot"/>
      <rr_baby_0 x="160" y="10" asset="RatRaceSlot"/>
    </template>)";
    // The entries are out of order on purpose. Sorting goes by the number, so 10 comes after 2,
    // and the board and boardPiece entries join no track.
    board = zv::create<BoardWidget>();
    std::vector<std::string> rr, ft;
    for (tnSceneNode* n : board->ratraceNodes()) rr.push_back(n->nid());
    for (tnSceneNode* n : board->fastTrackNodes()) ft.push_back(n->nid());
    EXPECT_THAT(rr, ElementsAre("rr_baby_0", "rr_market_1", "rr_deal_2", "rr_payday_10"));
    EXPECT_THAT(ft, ElementsAre("ft_dream_0", "ft_charity_1", "ft_deal_2"));
    EXPECT_THAT(journal->lines("BoardsPopulated"), ElementsAre("BoardsPopulated 4 3"));
    // Positions are places in the sorted list, not the digits in the name: rr_payday_10 is the
    // fourth entry and so stands at position 3, while position 4 is already past the end. The gap
    // from 2 to 10 is accepted on this track.
    EXPECT_DOUBLE_EQ(board->spaceNode(false, 3)->x(), 100) << "a marker stands at its entry's point";
    EXPECT_EQ(board->spaceNode(false, 4), nullptr);
}

TEST_F(BoardWidgetTest, ATemplateWhoseFastTrackIdsSkipAPositionLaysOutNoTracks) {
    DataLoader::GameScreenTemplate = R"(<template version="1">
      <rr_deal_0 x="1" y="1" asset="RatRaceSlot"/>
      <ft_dream_0 x="1" y="1" asset="FastTrackSlot"/>
      <ft_deal_2 x="1" y="1" asset="FastTrackSlot"/>
    </template>)";
    board = zv::create<BoardWidget>();
    // Fast-track ids 0 and 2 leave out 1. Both counts are zero, so the rat race is dropped too,
    // although its single entry has no gap.
    EXPECT_THAT(journal->lines("BoardsPopulated"), ElementsAre("BoardsPopulated 0 0"));
    EXPECT_TRUE(logged("lays out no tracks"));
}

TEST_F(BoardWidgetTest, TheShippedBoardShowsEveryRatRaceKindAndTheFastTrackIcons) {
    board = zv::create<BoardWidget>();
    // ASSERT rather than EXPECT, because the lines below dereference nodes that exist only on full
    // tracks of 24 and 48 spaces.
    ASSERT_EQ(board->ratraceNodes().size(), 24u);
    ASSERT_EQ(board->fastTrackNodes().size(), 48u);
    EXPECT_EQ(board->scene->get<tnGpuTextNode>("spaceLabel5")->text(), "PAYDAY");
    EXPECT_EQ(board->scene->get<tnGpuTextNode>("spaceLabel23")->text(), "DOWNSIZE");
    // A label sits in its space's strip, under where the pieces stand.
    tnSceneNode* label = node("spaceLabel5");
    EXPECT_DOUBLE_EQ(label->y(), board->spaceNode(false, 5)->y() + 28);
    // Dreams and investments carry their records' icons at 40 units, centred on the point; the
    // paydays of the fast track carry none.
    auto* icon = board->scene->get<tnGpuSpriteNode>("spaceIcon22");
    ASSERT_NE(icon, nullptr);
    // The fixture's atlas declares icons 80 units wide, so a width of 40 shows that the picture
    // was scaled to half.
    EXPECT_NEAR(icon->width(), 40, 0.01);
    EXPECT_DOUBLE_EQ(icon->x(), board->spaceNode(true, 22)->x());
    EXPECT_EQ(node("spaceIcon5"), nullptr);
    EXPECT_EQ(node("spaceIcon23") != nullptr, true);
}

TEST_F(BoardWidgetTest, PiecesStandInTheSixSeatDirectionsOfTheirSpaces) {
    boardWith({"player", "bot", "bot", "bot", "bot", "bot"});
    // Directions for ids 1 to 6, 60 degrees apart, with y growing downwards: id 3 stands straight
    // above the point and id 6 straight below. The values are rounded to three places, hence the
    // tolerance of 0.01.
    const double unit[6][2] = {{0.866, 0.5}, {0.866, -0.5}, {0, -1}, {-0.866, -0.5}, {-0.866, 0.5}, {0, 1}};
    // Each player gets a different dream, because markers that share a space are pushed apart and
    // would no longer stand at their seats.
    const int32_t dreams[6] = {0, 3, 6, 8, 10, 12};
    for (Player* p : people) {
        SCOPED_TRACE(p->playerName());
        const int32_t id = p->id();
        // No move has been asked for yet, so 16 is the rat-race space where new pieces start, at a
        // radius of 4.
        tnSceneNode* s = board->spaceNode(false, 16);
        EXPECT_NEAR(pieceOf(p)->x(), s->x() + 4 * unit[id - 1][0], 0.01);
        EXPECT_NEAR(pieceOf(p)->y(), s->y() + 4 * unit[id - 1][1], 0.01);
        // Dream markers stand at 10 from the dream's space; on the fast track pieces at 5.
        p->setDream(std::to_string(dreams[id - 1]));
        zv::shout(ZV_MSG("DreamUpdated"), p, true);
        tnSceneNode* d = board->spaceNode(true, dreams[id - 1]);
        tnSceneNode* marker = node("dream" + std::to_string(id));
        EXPECT_NEAR(marker->x(), d->x() + 10 * unit[id - 1][0], 0.01);
        EXPECT_NEAR(marker->y(), d->y() + 10 * unit[id - 1][1], 0.01);
        EXPECT_DOUBLE_EQ(node("dreamPieceText" + std::to_string(id))->x(), marker->x() - 20);
        EXPECT_DOUBLE_EQ(node("dreamPieceText" + std::to_string(id))->y(), marker->y() - 10);
    }
    Player* p = people[2];
    p->setFastTrack(true);
    p->setBoardPosition(30);
    zv::shout(ZV_MSG("MoveActivePlayer"), p);
    // Long enough for the whole move, which takes 1750 ms with its wait.
    advance(2000);
    EXPECT_NEAR(pieceOf(p)->x(), seat(true, 30, 3, 5).first, 0.01);
    EXPECT_NEAR(pieceOf(p)->y(), seat(true, 30, 3, 5).second, 0.01);
}

TEST_F(BoardWidgetTest, APieceMovesAfterThreeQuartersOfASecondAndReportsItsArrivalAtOneAndThreeQuarters) {
    boardWith({"player", "bot"});
    Player* p = people[0];
    const auto from = std::make_pair(pieceOf(p)->x(), pieceOf(p)->y());
    p->setBoardPosition(20);
    const double t0 = now();
    zv::shout(ZV_MSG("MoveActivePlayer"), p);
    advance(700);
    EXPECT_EQ(pieceOf(p)->x(), from.first) << "still waiting";
    EXPECT_EQ(journal->count("PlaySound piece_movement_v2"), 0u);
    advance(300);
    // The sound marks the end of the wait. Had it not been played, timeOf would give -1 and the
    // difference would miss the lower bound. The upper bound leaves room for one 33.3 ms frame.
    const double sound = journal->timeOf("PlaySound piece_movement_v2") - t0;
    EXPECT_GE(sound, 750);
    EXPECT_LT(sound, 790);
    EXPECT_NE(pieceOf(p)->x(), from.first) << "on its way";
    advance(1000);
    const double arrived = journal->timeOf("ActivePlayerMoved") - t0;
    // 750 ms of waiting and 1000 ms of travel make 1750.
    EXPECT_GE(arrived, 1750);
    EXPECT_LT(arrived, 1790);
    EXPECT_NEAR(pieceOf(p)->x(), seat(false, 20, 1, 4).first, 0.01);
    EXPECT_NEAR(pieceOf(p)->y(), seat(false, 20, 1, 4).second, 0.01);
}

TEST_F(BoardWidgetTest, AMoveAskedForDuringAMoveStartsAgainWithItsOwnWaitAndOneArrival) {
    boardWith({"player"});
    Player* p = people[0];
    p->setBoardPosition(20);
    zv::shout(ZV_MSG("MoveActivePlayer"), p);
    // At 1000 ms the first move is past its wait and a quarter of the way through its travel, so
    // the second request interrupts a moving piece.
    advance(1000);
    p->setBoardPosition(2);
    const double t1 = now();
    zv::shout(ZV_MSG("MoveActivePlayer"), p);
    advance(3000);
    EXPECT_EQ(journal->count("ActivePlayerMoved"), 1u);
    // Measured from the second request. The first move would have arrived about 750 ms after it,
    // so this bound and the single arrival show that the first one was dropped.
    EXPECT_GE(journal->timeOf("ActivePlayerMoved") - t1, 1750);
    EXPECT_NEAR(pieceOf(p)->x(), seat(false, 2, 1, 4).first, 0.01);
    // The same once the last move has arrived and rests: the rest is replaced, not repeated.
    p->setBoardPosition(3);
    zv::shout(ZV_MSG("MoveActivePlayer"), p);
    // Again in mid-travel, after 750 ms of wait and about 650 ms of movement. Of the two arrivals
    // counted below, one belongs to the first half of the test.
    advance(1400);
    p->setBoardPosition(4);
    zv::shout(ZV_MSG("MoveActivePlayer"), p);
    advance(3000);
    EXPECT_EQ(journal->count("ActivePlayerMoved"), 2u);
}

TEST_F(BoardWidgetTest, ARollStopsOnAPaydayAndTheRestOfItFollowsOnceThePaydayIsSettled) {
    boardWith({"player", "bot"});
    Player* p = people[0];
    // From 2 a roll of 6 leads to 8, but the payday at 5 lies on the way. Three steps are taken at
    // once and the other three are held back until the payday is settled.
    p->setBoardPosition(2);
    zv::shout(ZV_MSG("RollDie"), 6);
    EXPECT_EQ(p->boardPosition(), 5u) << "the turn engine stops on the payday";
    advance(2000);
    EXPECT_THAT(journal->lines("ShowCard"), ElementsAre("ShowCard payday P1"));
    EXPECT_NEAR(pieceOf(p)->x(), seat(false, 5, 1, 4).first, 0.01);
    // As the game screen does with a payday card.
    zv::shout(ZV_MSG("ShowPayday"), false);
    advance(1200);
    EXPECT_EQ(p->boardPosition(), 8u) << "the rest of the roll";
    advance(2000);
    EXPECT_THAT(journal->lines("ShowCard"), ElementsAre("ShowCard payday P1", "ShowCard deal P1"));
    EXPECT_NEAR(pieceOf(p)->x(), seat(false, 8, 1, 4).first, 0.01);
}

TEST_F(BoardWidgetTest, TheSpaceUnderThePieceAsksForItsCardAndAFastTrackSpaceGivesItsId) {
    boardWith({"player"});
    Player* p = people[0];
    struct Case {
        bool fastTrack;
        uint32_t position;
        // Null means that no card may be asked for.
        const char* card;
    } cases[] = {{false, 0, "ShowCard deal P1"},       {false, 13, "ShowCard payday P1"},
                 {false, 15, "ShowCard baby P1"},      {true, 22, "ShowCard dream P1 22"},
                 {true, 23, "ShowCard deal P1 23"},    {true, 37, "ShowCard moneyfluxday P1 37"},
                 {true, 25, "ShowCard divorce P1 25"}, {true, 99, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position));
        // Lines pile up in the journal, so each case starts from an empty one to match exactly one
        // ShowCard.
        journal->entries.clear();
        p->setFastTrack(c.fastTrack);
        p->setBoardPosition(c.position);
        zv::shout(ZV_MSG("DoBoardAction"), p);
        if (c.card) EXPECT_THAT(journal->lines("ShowCard"), ElementsAre(c.card));
        else EXPECT_TRUE(journal->lines("ShowCard").empty());
    }
    EXPECT_TRUE(logged("stands on no space at 99"));
}

TEST_F(BoardWidgetTest, APlayerLeavingTheRatRaceEntersTheFastTrackAtFortyTwoBesideItsPoint) {
    boardWith({"player", "bot", "bot"});
    for (Player* p : people) {
        SCOPED_TRACE(p->playerName());
        p->setPassiveIncome(4200);
        zv::shout(ZV_MSG("MovePlayerPieceToFastTrack"), p);
        EXPECT_EQ(p->boardPosition(), 42u);
        tnSceneNode* s = board->spaceNode(true, 42);
        // The offset of (17, 15) is the same for all three players, so their pieces share one
        // point here, unlike after an ordinary move.
        EXPECT_DOUBLE_EQ(pieceOf(p)->x(), s->x() + 17) << "no seat offset";
        EXPECT_DOUBLE_EQ(pieceOf(p)->y(), s->y() + 15);
    }
    const auto lines = journal->lines("LogAction");
    // Has to stop the test on a wrong count, because the next line indexes the first entry.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("LogAction P1 escaped the rat race", 0), 0u) << lines[0];
}

TEST_F(BoardWidgetTest, ThePaydayPopUpShowsTheAmountInGoldOverThePieceAndFades) {
    boardWith({"player", "bot"});
    auto* text = board->scene->get<tnGpuTextNode>("playerPayText");
    ASSERT_NE(text, nullptr);
    struct Case {
        double amount;
        const char* shown;
    } cases[] = {{-1200, "-1,200"}, {0, "+$0"}, {2345.2, "+$2,346"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        zv::shout(ZV_MSG("ShowPaydayAmount"), 1, c.amount);
        EXPECT_EQ(text->text(), c.shown);
        EXPECT_EQ(text->field()->color, 0xFFB111u);
        EXPECT_TRUE(attached(text));
        advance(100);
        EXPECT_GT(text->alpha(), 0.9) << "it comes at once";
    }
    // A second pop-up before the first has faded starts again over its own piece.
    people[1]->setBoardPosition(10);
    zv::shout(ZV_MSG("MoveActivePlayer"), people[1]);
    advance(2000);
    zv::shout(ZV_MSG("ShowPaydayAmount"), 2, 500.0);
    // One text node serves all players, so it has to be placed anew for each pop-up, 100 to the
    // left of the piece and 75 above it.
    EXPECT_DOUBLE_EQ(text->x(), pieceOf(people[1])->x() - 100);
    EXPECT_DOUBLE_EQ(text->y(), pieceOf(people[1])->y() - 75);
    advance(1000);
    // Halfway through the fade the text must be neither full nor gone; after 2100 ms in all it
    // must be off the board.
    EXPECT_GT(text->alpha(), 0.2);
    EXPECT_LT(text->alpha(), 0.8);
    advance(1100);
    EXPECT_FALSE(attached(text)) << "gone once faded";
}

TEST_F(BoardWidgetTest, ThePopUpOfAPieceOnTheTopRowShowsUnderThePieceClearOfTheBadges) {
    boardWith({"player"});
    Player* p = people[0];
    p->setFastTrack(true);
    p->setBoardPosition(5);
    zv::shout(ZV_MSG("MoveActivePlayer"), p);
    advance(2000);
    zv::shout(ZV_MSG("ShowPaydayAmount"), 1, 2000.0);
    auto* text = board->scene->get<tnGpuTextNode>("playerPayText");
    // The usual place, 75 above the piece, would be too high for this row, so the text is held at
    // kPopupTop or lower and ends up below the piece.
    EXPECT_GE(text->y(), BoardWidget::kPopupTop);
    EXPECT_GT(text->y(), pieceOf(p)->y());
}

TEST_F(BoardWidgetTest, TimerCountersStartAfreshAndTheOnlineTimerFollowsTheKindsOfPlayers) {
    struct Case {
        std::vector<std::string> seats;
        bool online;
        size_t activations;
    } cases[] = {{{"player", "bot", "player"}, false, 0},
                 {{"player", "bot", "player"}, true, 1},
                 {{"player", "remote", "bot"}, true, 1},
                 {{"bot", "bot"}, true, 0}};
    // Being online is not enough to start the timer: the cases that expect it have two seats that
    // are not bots, local or remote. A table of bots gets none, nor does the same party offline.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.seats) + (c.online ? " online" : ""));
        GameSession::onlineGameSession = c.online;
        // The previous case's board and party have to go before new ones are made, and the journal
        // is cleared after that, so messages from the clean-up are not counted.
        if (board) board->release();
        zv::shout("CleanupGame");
        journal->entries.clear();
        people = party(c.seats);
        // A count other than zero is set first, so the zeros checked below prove a reset and not
        // just a fresh player.
        for (Player* p : people) p->setTimerSkipCount(2);
        board = zv::create<BoardWidget>();
        zv::shout(ZV_MSG("CreatePlayerPieces"), players());
        EXPECT_EQ(journal->count("ActivateTimer"), c.activations);
        // Humans start with no turn lost to the timer; a bot's count says the timer never applies
        // to it (the rule engine holds the count unsigned, so a bot's reads 0, never above).
        for (Player* p : people) EXPECT_EQ(p->timerSkipCount(), 0u) << p->playerName();
    }
}

TEST_F(BoardWidgetTest, PieceFramesFollowTheTurnAndTheSkippedTurns) {
    boardWith({"player"});
    Player* p = people[0];
    tnGpuAnimatedSpriteNode* piece = pieceOf(p);
    EXPECT_EQ(piece->currentAnimation(), "notActive");
    zv::shout(ZV_MSG("UpdateBoard"), p);
    EXPECT_EQ(piece->currentAnimation(), "active");
    zv::shout(ZV_MSG("TurnComplete"), p);
    EXPECT_EQ(piece->currentAnimation(), "notActive");
    // With turns still to skip, the piece stays "notActive" even when UpdateBoard names its
    // player, where the same message made it active before.
    p->setDownsizeCount(2);
    zv::shout(ZV_MSG("UpdateBoard"), p);
    EXPECT_EQ(piece->currentAnimation(), "notActive");
}

TEST_F(BoardWidgetTest, MarkersOfOneDreamArePushedApartAndShowTheirCount) {
    boardWith({"player", "bot", "bot"});
    for (Player* p : people) p->setDream("22");
    // The third marker is not on the board yet: it takes no part.
    zv::shout(ZV_MSG("DreamUpdated"), people[0], true);
    zv::shout(ZV_MSG("DreamUpdated"), people[1], true);
    // One message for each DreamUpdated, although the first marker had no neighbour to be moved
    // away from.
    EXPECT_EQ(journal->count("RepositionDreams"), 2u);
    tnSceneNode* a = node("dream1");
    tnSceneNode* b = node("dream2");
    tnSceneNode* c = node("dream3");
    EXPECT_DOUBLE_EQ(a->scaleX(), 0.8);
    EXPECT_DOUBLE_EQ(b->scaleX(), 0.8);
    EXPECT_DOUBLE_EQ(c->scaleX(), 1);
    EXPECT_FALSE(attached(c));
    // At radius 10 seats 1 and 2 stand at (8.66, 5) and (8.66, -5), exactly 10 apart, so anything
    // above 10 shows that the markers were pushed.
    EXPECT_GT(std::hypot(a->x() - b->x(), a->y() - b->y()), 10) << "farther apart than their seats";
    EXPECT_DOUBLE_EQ(node("dreamPieceText1")->x(), a->x() - 20) << "labels follow";
    auto* label = board->scene->get<tnGpuTextNode>("dreamPieceText2");
    zv::shout(ZV_MSG("UpdateDreamPieceText"), 2, 3);
    // A count is shown only when a dream is shared: 3 gives "3x" and 1 clears the label.
    EXPECT_EQ(label->text(), "3x");
    zv::shout(ZV_MSG("UpdateDreamPieceText"), 2, 1);
    EXPECT_EQ(label->text(), "");
    // A player who is out for good loses the marker.
    people[1]->setBankruptCount(-2);
    EXPECT_FALSE(attached(b));
    EXPECT_FALSE(attached(label));
}

TEST_F(BoardWidgetTest, ATakenInvestmentIsMarkedOnItsSpaceUnderThePieces) {
    boardWith({"player"});
    zv::shout(ZV_MSG("MarkInvestmentPurchased"), 23);
    tnSceneNode* mark = node("investmentPurchased23");
    ASSERT_NE(mark, nullptr);
    // The mark's x and y are its top left corner, so half its size is added to compare its centre
    // with the space's point.
    EXPECT_DOUBLE_EQ(mark->x() + mark->width() / 2, board->spaceNode(true, 23)->x());
    EXPECT_DOUBLE_EQ(mark->y() + mark->height() / 2, board->spaceNode(true, 23)->y());
    EXPECT_EQ(journal->count("ReattachPlayers"), 1u);
    // Pieces are put back on top.
    auto* g = dynamic_cast<tnGpuSceneNode*>(pieceOf(people[0]));
    ASSERT_TRUE(g->gpuParent());
    // Later children are drawn over earlier ones, so being last in the list means lying on top of
    // the new mark.
    EXPECT_EQ(g->gpuParent()->children().back(), g->gpuContent());
}

TEST_F(BoardWidgetTest, AnotherDevicesInvestmentThatNamesNoInvestmentSpaceIsLoggedAndDropped) {
    boardWith({"player"});
    // Each value fails in its own way: 22 is a dream, 5 a payday, 48 is one past the last space,
    // -1 lies before the first, 23.5 is no whole number, "23" is text even though space 23 is an
    // investment, and the last is no value at all.
    const zv::Value bad[] = {zv::Value(22), zv::Value(5), zv::Value(48), zv::Value(-1), zv::Value(23.5),
                             zv::Value("23"), zv::Value()};
    for (const zv::Value& id : bad) {
        SCOPED_TRACE(id.toString());
        // Cleared for every value, so that each must cause its own log line and none can pass on
        // an earlier one.
        logLines.clear();
        zv::shout(ZV_MSG("NetworkInvestmentPurchased"), id);
        EXPECT_TRUE(logged("no fast-track investment space"));
    }
    EXPECT_EQ(journal->count("ReattachPlayers"), 0u);
    for (int32_t i = 0; i < 48; ++i) EXPECT_EQ(node("investmentPurchased" + std::to_string(i)), nullptr) << i;
    // A valid id after the bad ones shows that dropping them did not stop the handler from
    // working.
    zv::shout(ZV_MSG("NetworkInvestmentPurchased"), 43);
    EXPECT_NE(node("investmentPurchased43"), nullptr);
}

TEST_F(BoardWidgetTest, TheBoardBlursWhileTheStatementIsOpen) {
    board = zv::create<BoardWidget>();
    auto* t = dynamic_cast<tnGpuSceneNode*>(node("transform"));
    ASSERT_TRUE(t && t->gpuContent());
    zv::shout(ZV_MSG("Blur"), true);
    ASSERT_TRUE(t->gpuContent()->filter.has_value());
    // The filter is there at once with radius 0 and grows to 2 in the time stepped below.
    EXPECT_FLOAT_EQ(t->gpuContent()->filter->radius, 0);
    advance(600);
    EXPECT_FLOAT_EQ(t->gpuContent()->filter->radius, 2);
    zv::shout(ZV_MSG("Blur"), true);
    // Stops partway through the growth, so the blur's tween is still running when it is switched
    // off. The 600 ms that follow give a leftover tween time to act.
    advance(200);
    zv::shout(ZV_MSG("Blur"), false);
    EXPECT_FALSE(t->gpuContent()->filter.has_value()) << "off at once";
    advance(600);
    EXPECT_FALSE(t->gpuContent()->filter.has_value()) << "the blur's tween does not put it back";
}
