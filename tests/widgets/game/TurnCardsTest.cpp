// The cards that frame a turn and end the game, played through their buttons at their on-screen
// places on the manual clock: the dream choice, the start of a turn with its dice, a skipped turn,
// the way onto the fast track, the question whether to quit, the wins and everyone out.
#include <gtest/gtest.h>

#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "platform/gpu2d/Display.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "widgets/game/CardPlay.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/TableFixture.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/utils/zvNumbers.h"

namespace {
// The tests put a card up with bus messages such as ShowCard, read its words, icon and pressable
// buttons from the live dialog, press a button at its place on the stage and then check the
// player's counters and what the recorders heard. Most build on begin(), which seats the party and
// waits for the dream choice, or on toStartOfTurn(), which goes on to the dice card; the others
// call party() themselves. The inherited rec hears the game's messages, while play hears sheet and
// exit alerts and keeps the dice thrown. Both pile up until cleared, so a check about one press
// needs a clear() before it.
std::string textOf(const zv::Value& v) {
    if (v.isText()) return v.text();
    if (v.isNumber()) return zv::numberToString(v.toNumber());
    return std::string();
}
}  // namespace

class TurnCardsTest : public TableFixture {
protected:
    // The base boots the game first; the play recorder joins afterwards, so messages sent during
    // start-up are not in it.
    void SetUp() override {
        TableFixture::SetUp();
        play = zv::create<PlayRecorder>();
        table = zv::create<PlayTable>();
        table->dice = false;  // a throw is only recorded unless a test plays it out
    }
    // Shouts ShowCard as the game does. The player travels as a zvObject pointer, and without a
    // player an empty Value takes its place. The target is the card's own data, such as the doodad
    // record in the quit test.
    void show(const std::string& kind, Player* p = nullptr, zv::Value target = zv::Value()) {
        zv::shout(ZV_MSG("ShowCard"), kind, p ? zv::Value(static_cast<const zvObject*>(p)) : zv::Value(), target);
    }
    // Needs a live dialog: card() is null once the last card has closed, and it is not checked
    // here.
    std::string words(const std::string& id) { return card()->text(id)->text(); }
    std::string iconShown() { return card()->icon()->currentAnimation(); }
    /// Two humans of this device; the first one's dream choice is up.
    void begin(std::vector<std::string> seats = {"player", "player"}) {
        // Seat 0 gets the first turn. The clock is manual, so the dream choice comes up only
        // because the 100 ms are played out. A failed ASSERT in this helper leaves the helper
        // only, and the calling test goes on.
        party(seats, true);
        advance(100);
        ASSERT_EQ(state(), "startGameCard");
    }
    /// Past the first player's dream choice, with the start of the turn up.
    void toStartOfTurn() {
        // Buying accepts the dream that is showing, and the same player's turn then starts. Both
        // recorders are emptied at the end, so a test that begins here sees only the messages it
        // causes itself.
        begin();
        ASSERT_TRUE(clickNode("buyBtn"));
        advance(100);
        ASSERT_EQ(state(), "startTurnCard");
        play->clear();
        rec->clear();
    }
    // Gives null when there is no singleton or it is not a GameSession, and active() passes that
    // null on.
    static GameSession* session() { return dynamic_cast<GameSession*>(GameSession::staticClass().singleton); }
    Player* active() { return session() ? session()->activePlayer() : nullptr; }
    // Writes the index directly, without ending a turn or starting one, so no card comes up by
    // itself. The party must have been built before, as the session is not checked for null.
    void setActive(size_t seat) { session()->activePlayerIndex = static_cast<int32_t>(seat); }
    // The names come out in the fixed order of this list, whatever the layout on the stage.
    // Expected vectors have to be written in the same order, for example buyBtn, sellBtn, repay,
    // borrow.
    std::vector<std::string> pressable() {
        std::vector<std::string> out;
        for (const char* b : {"buyBtn", "sellBtn", "passBtn", "repay", "borrow", "leftButton", "rightButton"})
            if (card()->pressable(b)) out.emplace_back(b);
        return out;
    }

    PlayRecorder* play = nullptr;
    PlayTable* table = nullptr;
};

// ---- the dream choice

TEST_F(TurnCardsTest, TheDreamArrowsWrapBothWaysAndShowTheDreamAtItsPrice) {
    begin();
    Player* p = active();
    ASSERT_NE(p, nullptr);
    const zv::List dreams = zv::Globals::get("dreams").asList();
    // With three or more dreams, the one before the last is not the first, so a step back from the
    // end cannot be mistaken for a wrap to the start.
    ASSERT_GT(dreams.size(), 2u);
    // Builds the expected text from the shipped data: title, first copy line, then the price. The
    // multiplier is applied before formatting, so a cost of 50000 at multiplier 3 is formatted as
    // 150000.
    const auto description = [&](size_t i, int multiplier) {
        const zv::Value d = dreams[i];
        return textOf(d["title"]) + ": " + textOf(d["copy1"]) + "\n" + Vocab::copy("startGameCard", "price") +
               zvNumbers::formatNumber(d["cost"].toNumber() * multiplier);
    };
    EXPECT_EQ(words("cardTitle"), p->playerName() + Vocab::copy("startGameCard", "title"));
    EXPECT_EQ(words("cardDescription"), description(0, 1));
    EXPECT_EQ(iconShown(), textOf(dreams[0]["icon"]));
    EXPECT_EQ(words("buyText"), Vocab::copy("startGameCard", "button"));
    EXPECT_EQ(pressable(), (std::vector<std::string>{"buyBtn", "leftButton", "rightButton"}));
    EXPECT_TRUE(rec->saw("LogAction " + p->playerName() + Vocab::copy("startGameCard", "logMessage")));

    const size_t last = dreams.size() - 1;
    struct Step {
        const char* arrow;
        size_t dream;
    };
    // Each step starts where the one before it stopped, so their order matters. With three dreams
    // the walk from 0 is 2, 1, 2, 0, 1, 0: the first left press wraps below zero and the second
    // right press wraps past the end.
    const Step steps[] = {{"leftButton", last}, {"leftButton", last - 1}, {"rightButton", last},
                          {"rightButton", 0},   {"rightButton", 1},       {"leftButton", 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.arrow) + " to " + std::to_string(s.dream));
        // Without this, the HideSheet of an earlier arrow would satisfy the check at the end of
        // the step.
        play->clear();
        ASSERT_TRUE(clickNode(s.arrow));
        EXPECT_EQ(p->dreamId(), static_cast<int32_t>(s.dream));
        EXPECT_EQ(p->dream(), textOf(dreams[s.dream]["id"]));
        EXPECT_EQ(words("cardDescription"), description(s.dream, 1));
        EXPECT_EQ(iconShown(), textOf(dreams[s.dream]["icon"]));
        EXPECT_TRUE(play->saw("HideSheet"));
    }
    // A dream others have made dearer shows what it costs this player.
    p->setDreamCostMultiplier(3);
    // The walk ended on dream 0, so this press moves to dream 1. The multiplier was changed while
    // the card was up, and the arrow press is what writes the description anew with it.
    ASSERT_TRUE(clickNode("rightButton"));
    EXPECT_EQ(words("cardDescription"), description(1, 3));

    ASSERT_TRUE(clickNode("buyBtn"));
    advance(100);
    EXPECT_TRUE(rec->saw("CardClick startgame buyBtn"));
    EXPECT_EQ(state(), "startTurnCard") << "the same player's turn begins without the dream choice";
    EXPECT_EQ(active(), p);
    // Buying keeps the dream the arrows last stopped on.
    EXPECT_EQ(p->dreamId(), 1);
    EXPECT_FALSE(card()->pressable("leftButton")) << "leaving the choice takes the arrows away";
    EXPECT_FALSE(card()->pressable("rightButton"));
}

TEST_F(TurnCardsTest, TheDreamChoiceTellsTheCareerWithItsArticleAndTheMoney) {
    begin();
    Player* p = active();
    struct Case {
        const char* career;
        const char* lead;
    };
    // Careers that begin with a vowel take the lead-in copy6, the others copy1.
    const Case cases[] = {{"Engineer", "copy6"}, {"Airline Pilot", "copy6"}, {"Teacher", "copy1"}, {"Doctor", "copy1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.career);
        p->setCareer(c.career);
        show("startgame", p);
        // The dialog already stands in startGameCard since begin(), so the state is entered again
        // explicitly to have the text written with the career just set.
        card()->enter("startGameCard", true);
        const std::string info = words("cardInformation");
        // The order is part of what is checked: career, salary, savings, then cash, each amount
        // formatted and set between its own pieces of copy.
        const std::string want = Vocab::copy("startGameCard", c.lead) + c.career + ".\n" +
                                 Vocab::copy("startGameCard", "copy2") + zvNumbers::formatNumber(p->salary()) + ".\n" +
                                 Vocab::copy("startGameCard", "copy3") + zvNumbers::formatNumber(p->savings()) +
                                 Vocab::copy("startGameCard", "copy4") + ".\n" + Vocab::copy("startGameCard", "copy5") +
                                 zvNumbers::formatNumber(p->cash()) + ".";
        EXPECT_EQ(info, want);
    }
}

// ---- the start of a turn

TEST_F(TurnCardsTest, TheStartOfTurnOffersTheDiceTheCharityTurnsAllow) {
    toStartOfTurn();
    Player* p = active();
    const std::string dice = Vocab::copy("startTurnCard", "copy5");
    // A single die has its own wording, copy5a; two and three dice share copy5.
    const std::string one = "1 " + Vocab::copy("startTurnCard", "copy5a");
    struct Case {
        bool fastTrack;
        int charity;
        const char* press;
        std::vector<std::string> buttons;  // what stands, bank buttons included
        std::vector<std::string> labels;   // b1, b2, b3 of the buttons that stand
        const char* description;
        int32_t dice;
        int charityAfter;
    };
    const std::string roll = Vocab::copy("startTurnCard", "copy6");
    // Without charity turns there is one roll button, throwing one die in the rat race and two on
    // the fast track. With charity turns the player picks the number: buyBtn is one, sellBtn two,
    // and passBtn three, which stands on the fast track only. Each such throw uses up one charity
    // turn, so a count of 5 and a press on buyBtn give one die and a count of 4. The bank buttons
    // stand in the rat race only.
    const Case cases[] = {
        {false, 0, "buyBtn", {"buyBtn", "repay", "borrow"}, {roll}, "copy2", 1, 0},
        {true, 0, "buyBtn", {"buyBtn"}, {roll}, "copy2", 2, 0},
        {false, 3, "buyBtn", {"buyBtn", "sellBtn", "repay", "borrow"}, {one, "2 " + dice}, "copy4", 1, 2},
        {false, 1, "sellBtn", {"buyBtn", "sellBtn", "repay", "borrow"}, {one, "2 " + dice}, "copy4", 2, 0},
        {true, 5, "buyBtn", {"buyBtn", "sellBtn", "passBtn"}, {one, "2 " + dice, "3 " + dice}, "copy3", 1, 4},
        {true, 2, "sellBtn", {"buyBtn", "sellBtn", "passBtn"}, {one, "2 " + dice, "3 " + dice}, "copy3", 2, 1},
        {true, 1, "passBtn", {"buyBtn", "sellBtn", "passBtn"}, {one, "2 " + dice, "3 " + dice}, "copy3", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fastTrack ? "fast track" : "rat race") + ", charity " + std::to_string(c.charity) +
                     ", " + c.press);
        p->setFastTrack(c.fastTrack);
        p->setCharityCount(0);  // stored counts of 6 or more ignore writes
        p->setCharityCount(c.charity);
        // The card of the previous case is taken down first, so that the next show builds its
        // buttons and texts from the track and the charity count just set.
        zv::shout(ZV_MSG("HideCard"));
        show("startturn", p);
        ASSERT_EQ(state(), "startTurnCard");
        EXPECT_EQ(words("cardTitle"), p->playerName() + Vocab::copy("turn"));
        EXPECT_EQ(words("cardInformation"), Vocab::copy("startTurnCard", c.fastTrack ? "copy7" : "copy1"));
        const std::string first = Vocab::copy("startTurnCard", c.description);
        // Only the beginning is compared, since the description may go on after this copy.
        EXPECT_EQ(words("cardDescription").substr(0, first.size()), first);
        EXPECT_EQ(pressable(), c.buttons);
        const char* labels[] = {"buyText", "sellText", "passText"};
        // Only as many labels are read as the case lists; the text of a button that does not stand
        // is not checked.
        for (size_t i = 0; i < c.labels.size(); ++i) EXPECT_EQ(words(labels[i]), c.labels[i]) << labels[i];
        EXPECT_EQ(iconShown(), "start");
        play->clear();
        ASSERT_TRUE(clickNode(c.press));
        EXPECT_TRUE(play->saw("FirstTurnCardClicked"));
        // The throw is recorded rather than played out, because the table's dice are off. Exactly
        // one entry also shows that the clear() above emptied the throws of the case before.
        ASSERT_EQ(play->throws.size(), 1u);
        EXPECT_EQ(play->throws[0], c.dice);
        EXPECT_EQ(p->charityCount(), c.charityAfter);
    }
}

TEST_F(TurnCardsTest, TheLastCharityTurnOnTheFastTrackThrowsOneDieAndTheNextTurnTwo) {
    toStartOfTurn();
    Player* p = active();
    p->setFastTrack(true);
    // One charity turn is left. The first card offers one to three dice and the press on buyBtn
    // takes one, which brings the count to 0. The second card then has only the plain roll button,
    // and that throws the fast track's two dice, hence 1 and 2 at the end.
    p->setCharityCount(1);
    show("startturn", p);
    // A start card is already up from toStartOfTurn(), so its state is entered again to bring the
    // buttons in line with the new track and count.
    card()->enter("startTurnCard", true);
    EXPECT_EQ(pressable(), (std::vector<std::string>{"buyBtn", "sellBtn", "passBtn"}));
    ASSERT_TRUE(clickNode("buyBtn"));
    zv::shout(ZV_MSG("HideCard"));
    show("startturn", p);
    EXPECT_EQ(pressable(), (std::vector<std::string>{"buyBtn"})) << "no bank buttons on the fast track";
    EXPECT_EQ(words("buyText"), Vocab::copy("startTurnCard", "copy6"));
    // The same button as before, but now it is the plain roll; play is not cleared in between, so
    // both throws can be compared in order.
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_EQ(play->throws, (std::vector<int32_t>{1, 2}));
}

TEST_F(TurnCardsTest, TheBankButtonsOfTheStartOfTurnOpenTheBankAndComeBack) {
    toStartOfTurn();
    ASSERT_TRUE(clickNode("borrow"));
    EXPECT_TRUE(rec->saw("ShowCard borrow"));
    EXPECT_EQ(state(), "borrowCard");
    EXPECT_FALSE(card()->pressable("repay")) << "leaving the start card takes its bank buttons away";
    // lastCard holds the kind used with ShowCard, "startturn", and not the state name
    // "startTurnCard".
    EXPECT_EQ(card()->lastCard, "startturn");
    EXPECT_TRUE(play->throws.empty());
}

TEST_F(TurnCardsTest, ABotsStartOfTurnShowsNoButtonsButItsPressStillRolls) {
    party({"bot", "player"}, false);
    Player* bot = player(0);
    show("startturn", bot);
    ASSERT_EQ(state(), "startTurnCard");
    EXPECT_TRUE(pressable().empty());
    // With no button on the stage there is nothing for clickNode() to hit, so the press is handed
    // to the dialog directly. It must still be taken and reported as a CardClick.
    EXPECT_TRUE(card()->buttonPressed("buyBtn"));
    EXPECT_TRUE(rec->saw("CardClick startturn buyBtn"));
}

// ---- a skipped turn and the fast track

TEST_F(TurnCardsTest, ASkippedTurnCountsDownTheBankruptcyFirstThenTheDownsizing) {
    toStartOfTurn();
    Player* p = active();
    struct Case {
        int bankrupt, downsize, bankruptAfter, downsizeAfter;
    };
    // One skipped turn lowers one counter only, and bankruptcy goes first: 2/2 becomes 1/2,
    // leaving the downsizing untouched. Only with no bankruptcy left does the downsizing fall,
    // from 2 to 1 and from 1 to 0.
    const Case cases[] = {{2, 2, 1, 2}, {0, 2, 0, 1}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bankrupt) + "/" + std::to_string(c.downsize));
        p->setBankruptCount(c.bankrupt);
        p->setDownsizeCount(c.downsize);
        zv::shout(ZV_MSG("HideCard"));
        show("skip", p);
        ASSERT_EQ(state(), "skipTurnCard");
        EXPECT_EQ(words("cardTitle"), Vocab::copy("skipTurnCard", "title"));
        EXPECT_EQ(words("cardDescription"), p->playerName() + Vocab::copy("skipTurnCard", "copy1"));
        EXPECT_EQ(iconShown(), "skip");
        EXPECT_EQ(pressable(), (std::vector<std::string>{"buyBtn"}));
        // EndTurn is expected in every case, so the one from the case before has to go first.
        rec->clear();
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_TRUE(rec->saw("EndTurn"));
        EXPECT_EQ(p->bankruptCount(), c.bankruptAfter);
        EXPECT_EQ(p->downsizeCount(), c.downsizeAfter);
        // The turn passed: show the card to the same player again for the next case.
        setActive(0);
    }
}

TEST_F(TurnCardsTest, TheFastTrackCardBeginsTheTurnAgainOnTheFastTrack) {
    toStartOfTurn();
    Player* p = active();
    // The test sets the track itself before the card is shown; the card is checked for its words
    // and for starting the turn again.
    p->setFastTrack(true);
    show("fasttrack", p);
    ASSERT_EQ(state(), "enterFastTrackCard");
    EXPECT_EQ(words("cardTitle"),
              Vocab::copy("enterFastTrackCard", "title") + "\n" + Vocab::copy("enterFastTrackCard", "title2"));
    EXPECT_EQ(words("cardDescription"), p->playerName() + Vocab::copy("enterFastTrackCard", "copy1") + "\n" +
                                            Vocab::copy("enterFastTrackCard", "copy2"));
    EXPECT_EQ(words("cardInformation"), Vocab::copy("enterFastTrackCard", "copy3"));
    EXPECT_EQ(iconShown(), "fasttrack");
    EXPECT_EQ(pressable(), (std::vector<std::string>{"buyBtn"}));
    ASSERT_TRUE(clickNode("buyBtn"));
    advance(100);
    EXPECT_TRUE(play->saw("HideSheet"));
    EXPECT_EQ(state(), "startTurnCard");
    // copy7 is the start card's fast track text, where the rat race has copy1. It shows that the
    // new turn was built for the track the player is on now.
    EXPECT_EQ(words("cardInformation"), Vocab::copy("startTurnCard", "copy7"));
}

// ---- quitting

TEST_F(TurnCardsTest, TheQuitCardLeavesTheGameOnYesAndGoesBackOnNo) {
    toStartOfTurn();
    Player* p = active();
    // The question is asked by the message alone, over the start card that is still up.
    zv::shout(ZV_MSG("QuitClicked"));
    ASSERT_EQ(state(), "quitCard");
    EXPECT_TRUE(play->saw("SheetReset"));
    EXPECT_EQ(words("cardTitle"), Vocab::copy("quitCard", "title"));
    EXPECT_EQ(words("buyText"), Vocab::copy("yes"));
    EXPECT_EQ(words("passText"), Vocab::copy("no"));
    EXPECT_EQ(iconShown(), "bankrupt");
    EXPECT_EQ(pressable(), (std::vector<std::string>{"buyBtn", "passBtn"}));
    // The card under the question is remembered by its kind, and a press on No shows that one
    // again.
    EXPECT_EQ(card()->lastCard, "startturn");
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_EQ(state(), "startTurnCard") << "no goes back to the card the question was asked over";
    // The bank buttons must be back too, so the start card is fully set up again and not just
    // named as the state.
    EXPECT_TRUE(card()->pressable("repay"));
    EXPECT_FALSE(play->saw("FlowAlert exitGame"));
    EXPECT_TRUE(play->throws.empty());

    // Over a deck card the same card comes back, not a fresh draw.
    const zv::Record doodad{{"title", "New golf clubs"}, {"cost", 300.0}};
    show("doodad", p, zv::Value(doodad));
    ASSERT_EQ(state(), "doodadCard");
    // rec counts the GetCard messages that come without an index or with -1. If No drew a new
    // doodad instead of bringing this one back, the count would rise.
    const int draws = rec->draws;
    zv::shout(ZV_MSG("QuitClicked"));
    ASSERT_EQ(state(), "quitCard");
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_EQ(state(), "doodadCard");
    EXPECT_EQ(words("cardTitle"), "New golf clubs");
    EXPECT_EQ(rec->draws, draws);

    zv::shout(ZV_MSG("QuitClicked"));
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(play->saw("FlowAlert exitGame")) << "yes leaves as the header's exit does";
    EXPECT_FALSE(rec->saw("CardClick doodad buyBtn")) << "the card under the question was not answered";
}

TEST_F(TurnCardsTest, TheQuitCardAskedWithNothingUpClosesOnNo) {
    // The party is seated but no turn begins, so there is no card for the question to cover.
    party({"player", "player"}, false);
    setActive(0);
    zv::shout(ZV_MSG("QuitClicked"));
    ASSERT_EQ(state(), "quitCard");
    EXPECT_EQ(card()->lastCard, "");
    ASSERT_TRUE(clickNode("passBtn"));
    // With no card to go back to, No takes the dialog down, and card() is null from here on.
    EXPECT_EQ(card(), nullptr);
    EXPECT_FALSE(play->saw("FlowAlert exitGame"));
}

// ---- the end of the game

TEST_F(TurnCardsTest, BothWinsNameTheWinnerOnEveryDeviceAndEndTheGame) {
    struct Case {
        const char* kind;
        const char* state;
        const char* seat;    // who wins: a human here, a bot, or a human watched from here
        bool winnerToDialog;  // Winner reached a live dialog (else it came with none alive)
    };
    // Each kind of win is run for each kind of seat. In this table dreamwin always meets a Winner
    // message sent with no dialog up, and passivewin one sent to a live dialog, so both orders of
    // arrival are covered.
    const Case cases[] = {
        {"dreamwin", "winDreamCard", "player", false},    {"passivewin", "winPassiveCard", "player", true},
        {"dreamwin", "winDreamCard", "bot", false},       {"passivewin", "winPassiveCard", "bot", true},
        {"dreamwin", "winDreamCard", "remote", false},    {"passivewin", "winPassiveCard", "remote", true},
    };
    party({"player", "bot", "remote"});
    const zv::List dreams = zv::Globals::get("dreams").asList();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " by a " + c.seat + (c.winnerToDialog ? ", told" : ", untold"));
        // The index follows the order given to party() above: player 0, bot 1, remote 2.
        const size_t seat = std::string(c.seat) == "player" ? 0 : std::string(c.seat) == "bot" ? 1 : 2;
        Player* w = player(seat);
        // Fixes which dream the winner holds, so that the dream win must show the icon of
        // dreams[2].
        w->setDreamId(2);
        setActive(seat);
        // Takes down the win card of the case before. Otherwise the Winner message of an untold
        // case would find a dialog alive.
        zv::shout(ZV_MSG("HideCard"));
        // A remote seat's cards reach this device through ShowSpectateCard, without a player
        // argument; the seats played here get a plain ShowCard.
        if (c.winnerToDialog && seat == 2) zv::shout(ZV_MSG("ShowSpectateCard"), "endcard", -1);
        else if (c.winnerToDialog) show("endcard", w);
        zv::shout(ZV_MSG("Winner"), w->playerName());
        if (seat == 2) zv::shout(ZV_MSG("ShowSpectateCard"), c.kind, -1);
        else show(c.kind, w);
        ASSERT_EQ(state(), c.state);
        EXPECT_EQ(card()->player(), w);
        // Holds for the bot and for the watched player too: whoever won, the person at this device
        // must be able to press the quit button.
        EXPECT_TRUE(card()->cardClickable);
        const std::string wins = std::string(c.state) == "winDreamCard" ? "winDreamCard" : "winPassiveCard";
        EXPECT_EQ(words("cardTitle"), w->playerName() + Vocab::copy(wins, "title"));
        EXPECT_EQ(words("cardDescription"), w->playerName() + Vocab::copy(wins, "copy1"));
        EXPECT_EQ(iconShown(), wins == "winDreamCard" ? textOf(dreams[2]["icon"]) : "bigDeal");
        EXPECT_EQ(pressable(), (std::vector<std::string>{"buyBtn"}));
        EXPECT_EQ(words("buyText"), Vocab::copy("quit"));
        play->clear();
        // The press comes first in the expression, so it is made for every seat, while its result
        // counts only for the bot in seat 1. With the operands swapped, the other seats would
        // never be pressed.
        EXPECT_TRUE(card()->buttonPressed("passBtn") || seat != 1) << "a bot's answer is taken";
        EXPECT_FALSE(play->saw("FlowAlert exitGame")) << "the right button changes nothing";
        ASSERT_TRUE(clickNode("buyBtn"));
        // play was cleared before both presses, so the single exit comes from the buy button.
        EXPECT_EQ(play->count("FlowAlert exitGame"), 1u);
    }
}

TEST_F(TurnCardsTest, EveryoneOutEndsTheGameOnEveryDeviceInThatDevicesColour) {
    struct Case {
        const char* how;
        std::vector<std::string> seats;
    };
    const Case cases[] = {
        {"a human of this device", {"player", "bot"}},
        {"a bot's turn", {"bot", "player"}},
        {"a watching device", {"remote", "player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The party is built anew for each case, since the kind of the first seat is what changes.
        // Seat 0 is the one whose turn it is.
        party(c.seats);
        setActive(0);
        if (c.seats[0] == "remote") zv::shout(ZV_MSG("ShowSpectateCard"), "gameover", -1);
        else show("gameover", player(0));
        ASSERT_EQ(state(), "everyoneBankruptCard");
        // Even on the watching device the card is not in spectator mode, so its button can be
        // pressed there as well.
        EXPECT_FALSE(card()->spectate);
        EXPECT_TRUE(card()->cardClickable);
        EXPECT_EQ(words("cardTitle"), Vocab::copy("everyoneBankruptCard", "title"));
        EXPECT_EQ(words("cardDescription"), "");
        EXPECT_EQ(iconShown(), "bankrupt");
        EXPECT_EQ(pressable(), (std::vector<std::string>{"buyBtn"}));
        // The shout returns the answers of those who heard it. At least one is needed, and the
        // first is compared with the tint of the icon.
        const zv::Values colour = zv::shout(ZV_MSG("GetPlayerColor"));
        ASSERT_FALSE(colour.empty());
        ASSERT_NE(card()->icon()->image(), nullptr);
        EXPECT_EQ(card()->icon()->image()->color, colour[0].toUInt()) << "the colour of this device's player";
        play->clear();
        ASSERT_TRUE(clickNode("buyBtn"));
        EXPECT_EQ(play->count("FlowAlert exitGame"), 1u);
        // Leaves no dialog behind for the next party.
        zv::shout(ZV_MSG("HideCard"));
    }
}
