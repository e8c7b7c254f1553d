// The party set-up on this device, on the shipped content (headless, the manual clock): reached by
// the splash tap, its seats cycled by clicks on their frames, names typed into the native fields
// through keyboard events, and a game started with the next button through the connector's local
// path; back from the game it shows its defaults again.
#include <gmock/gmock.h>

#include "ShellFixture.h"
#include "app/Flow.h"
#include "app/Scene.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "platform/KeyCodes.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/NativeTextField.h"
#include "platform/gpu2d/Display.h"
#include "screens/PartySetupScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/tnGpuSceneNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "widgets/PartyManipulatorWidget.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/zvScreenT.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Gives "(none)" when no screen is up, so a failed comparison prints that word instead of reading
// through a null pointer.
std::string currentScreen() {
    const zvElement* s = zvScreenT::current();
    return s ? s->classInfo().name() : std::string("(none)");
}

class PartySetupTest : public ShellFixture {
protected:
    // The base set-up boots a bare app first; bootGame then tears that one down and boots the real
    // game in its place. Three finished loads on Flow mark the end of start-up, and only then does
    // the click in the middle of the 1024 by 768 stage count as the splash tap. A failed assertion
    // here keeps the test body from running.
    void SetUp() override {
        ShellFixture::SetUp();
        bootGame(buildFolder(), "data");
        ASSERT_TRUE(runUntil([] {
            auto* f = live<Flow>();
            return f && f->loadCount() == 3;
        })) << "start-up did not finish";
        click(512, 384);  // the splash tap
        ASSERT_EQ(currentScreen(), "PartySetupScreen");
        advance(100);
        // Start-up leaves its own messages in the journal; they are dropped so that a test sees
        // just what it causes itself.
        ShellJournal::lines().clear();
    }
    // Looked up anew at each call, since a change of screen or a "back" replaces the widget. A
    // pointer kept from before such a step must not be used after it.
    PartyManipulatorWidget* party() { return live<PartyManipulatorWidget>(); }
    // The id is the one of the visible node; centreOfInput puts an "i" in front, so "p3Frame" is
    // clicked at the node "ip3Frame". If that node is absent the test is marked failed and the
    // click goes to (-1, -1).
    void press(const std::string& id) {
        const auto [x, y] = centreOfInput(party(), id);
        click(x, y);
    }
    void pressSeat(int seat) { press("p" + std::to_string(seat) + "Frame"); }
    /// A click in the middle of a seat's name field (seat from 1).
    void clickName(int seat) {
        // Seats count from 1 in these helpers and in the node ids, but the widget's accessors and
        // playerSlots count from 0, hence the subtraction here and below.
        tnNativeTextNode* n = party()->nameField(seat - 1);
        ASSERT_NE(n, nullptr);
        const zvp::Rect r = n->field()->viewPort;
        click(r.x + r.width / 2, r.y + r.height / 2);
    }
    /// A click on the card where nothing takes it: the focused field loses the focus.
    void clickAway() { click(512, 200); }
    // The reference points into the widget's own slots and ends with the widget. Seat 0 is not
    // allowed: the cast would turn -1 into a huge index.
    const PlayerSlot& seat(int s) { return party()->playerSlots[static_cast<size_t>(s - 1)]; }
    std::string kind(int s) { return party()->typeText(s - 1)->text(); }
    std::string name(int s) { return party()->nameField(s - 1)->text(); }
    bool editable(int s) { return party()->nameField(s - 1)->field()->editable; }
    // The alpha of the box behind the name: 1 where it shows, 0 where it is hidden.
    double box(int s) { return party()->nameBox(s - 1)->alpha(); }
    std::string icon(int s) { return party()->icon(s - 1)->currentAnimation(); }
    // Picks the journal lines that start with one of the prefixes and keeps their order, so a test
    // can check a sequence while ignoring unrelated messages. "PlaySound" finds "PlaySound
    // open_to_human", and a longer prefix such as "PlaySound click" narrows it to one sound.
    std::vector<std::string> journalOf(std::initializer_list<std::string> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& l : journal())
            for (const std::string& p : prefixes)
                if (l.rfind(p, 0) == 0) {
                    out.push_back(l);
                    // A line that fits two prefixes is still taken once.
                    break;
                }
        return out;
    }
    /// The seat's dream is one of the dream list, with its id.
    void expectDream(int s) {
        // dreamId is an index into this global list, and dream must be the "id" of the entry
        // there. The two range assertions come first because they protect the access by index.
        const zv::List dreams = zv::Globals::get("dreams").asList();
        ASSERT_GE(seat(s).dreamId, 0);
        ASSERT_LT(seat(s).dreamId, static_cast<int32_t>(dreams.size()));
        EXPECT_EQ(seat(s).dream, dreams.at(static_cast<size_t>(seat(s).dreamId))["id"].toString());
    }
};

TEST_F(PartySetupTest, ThisDeviceStartsWithOneHumanAndFiveOpenSeats) {
    PartyManipulatorWidget* w = party();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->manipulatorState, "localHost");
    EXPECT_FALSE(w->hotseatPlayersDisabled);
    EXPECT_EQ(w->text("titleText")->text(), "Players");
    EXPECT_EQ(w->text("nextText")->text(), "Begin");
    EXPECT_EQ(w->text("instructionsText")->text(),
              "Tap a seat to add a player or a bot.\nTap a name to change it.\nEach seat gets a random dream.\n"
              "Tap Begin to start.");
    // In seat order. The slot and the tint of its icon are both checked against the same entry, so
    // the two cannot drift apart.
    const uint32_t colours[] = {0x775478, 0xA8B240, 0xDB753C, 0x769BA3, 0xEE4136, 0x81888F};
    for (int s = 1; s <= 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(seat(s).slotIndex, s - 1);
        EXPECT_EQ(static_cast<uint32_t>(seat(s).color), colours[s - 1]);
        EXPECT_EQ(w->icon(s - 1)->image()->color, colours[s - 1]) << "the icon in the seat's colour";
        EXPECT_TRUE(w->nameField(s - 1)->field()->visible);
        EXPECT_EQ(seat(s).readyStatus, 0);
    }
    EXPECT_EQ(seat(1).slotStatus, "player");
    EXPECT_EQ(icon(1), "player");
    EXPECT_EQ(kind(1), "Human");
    EXPECT_EQ(name(1), "Player 1");
    EXPECT_EQ(seat(1).playerName, "Player 1");
    EXPECT_TRUE(editable(1));
    EXPECT_EQ(box(1), 1);
    expectDream(1);
    for (int s = 2; s <= 6; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(seat(s).slotStatus, "empty");
        EXPECT_EQ(icon(s), "empty");
        EXPECT_EQ(kind(s), "");
        // An open seat shows its own number in the name field, "4" for seat 4, while the slot's
        // playerName stays empty. The shown text is therefore no proof that somebody sits there.
        EXPECT_EQ(name(s), std::to_string(s));
        EXPECT_EQ(seat(s).playerName, "") << "an open seat has no name";
        EXPECT_FALSE(editable(s));
        EXPECT_EQ(box(s), 0);
    }
    // The room's frames are of no use here.
    for (const char* id : {"passwordOutline", "gameOutline"})
        EXPECT_EQ(dynamic_cast<tnGpuSceneNode*>(w->scene->node(id))->gpuParent(), nullptr) << id;
}

// The seat display and the seat cycle hold for the online states too (which enter through their own
// steps); here the widget is put into them by hand.
TEST_F(PartySetupTest, TheSeatDisplayAndCycleOfTheOnlineStates) {
    PartyManipulatorWidget* w = party();
    w->hotseatPlayersDisabled = true;
    // Makes player 7 the local one. The two "remote" rows differ in this alone: id 4 leaves the
    // name box hidden, id 7 shows it.
    w->localPlayerId = 7;
    PlayerSlot& s3 = w->playerSlots[2];
    // A row gives the state, status and player id to set, then what the seat must show, and last
    // the status after one cycle. In the set-up an open seat alternates between "empty" and
    // "closed"; in the lobby it alternates between "empty" and "bot", and a "player" seat stays as
    // it is in both.
    const struct {
        const char* state;
        const char* status;
        int32_t playerId;
        const char* icon;
        const char* type;
        const char* name;
        double box;
        bool editable;
        const char* cycled;  // the status one press later
    } rows[] = {
        {"onlinePartySetup", "player", -1, "player", "", "3", 1, false, "player"},
        {"onlinePartySetup", "empty", -1, "player", "", "3", 0, false, "closed"},
        {"onlinePartySetup", "closed", -1, "closed", "", "3", 0, false, "empty"},
        {"onlinePartyLobby", "empty", -1, "empty", "Online", "3", 0, false, "bot"},
        {"onlinePartyLobby", "remote", 4, "player", "Online", "Dana", 0, false, "empty"},
        {"onlinePartyLobby", "remote", 7, "player", "Online", "Dana", 1, false, "empty"},
        {"onlinePartyLobby", "player", 7, "player", "Human", "Player 3", 1, true, "player"},
        {"onlinePartyLobby", "bot", -1, "ai", "Bot", "Bot", 0, false, "empty"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.state) + " " + r.status + " " + std::to_string(r.playerId));
        // The state and the slot's player data are set before setSlot, because the display it
        // produces depends on them.
        w->manipulatorState = r.state;
        s3.playerId = r.playerId;
        // Written again for each row, so no row depends on what the one before left. The "player"
        // row shows that setSlot does not always keep it: the field then reads "Player 3", not
        // "Dana".
        s3.playerName = "Dana";
        w->setSlot(2, r.status);
        EXPECT_EQ(icon(3), r.icon);
        EXPECT_EQ(kind(3), r.type);
        EXPECT_EQ(name(3), r.name);
        EXPECT_EQ(box(3), r.box);
        EXPECT_EQ(editable(3), r.editable);
        // Called directly rather than through a click, so the check needs no input node on the
        // stage in these states.
        w->cycleSlot(2);
        EXPECT_EQ(s3.slotStatus, r.cycled);
    }
}

TEST_F(PartySetupTest, TheNameFieldsComeUpTogetherOneTickAfterTheWidget) {
    // The widget from SetUp has had its ticks already, so "back" is used to get a fresh one. It is
    // there as soon as the message has been sent, with its fields still hidden.
    zv::shout("FlowAlert", "back");
    PartyManipulatorWidget* w = party();
    ASSERT_NE(w, nullptr);
    for (int s = 0; s < 6; ++s) EXPECT_FALSE(w->nameField(s)->field()->visible) << s;
    // A tick lasts 33.3 ms and advance starts one at 0 and one at 33.3, so 34 gives two ticks,
    // enough for the fields to come up.
    advance(34);
    for (int s = 0; s < 6; ++s) EXPECT_TRUE(w->nameField(s)->field()->visible) << s;
}

TEST_F(PartySetupTest, ASeatFrameWalksEmptyHumanBotEmptyAndSeatOneStaysHuman) {
    // The rows are consecutive presses on the same seat, starting from "empty", so their order
    // matters. The fourth repeats the first to show that the cycle closes.
    const struct {
        const char* status;
        const char* icon;
        const char* type;
        std::string name;
        bool editable;
        double box;
        bool dream;
    } steps[] = {
        {"player", "player", "Human", "Player 3", true, 1, true},
        {"bot", "ai", "Bot", "Bot", false, 0, true},
        {"empty", "empty", "", "3", false, 0, false},
        {"player", "player", "Human", "Player 3", true, 1, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.status);
        ShellJournal::lines().clear();
        pressSeat(3);
        // Exactly one sound for a press, whichever status the seat moves to.
        EXPECT_THAT(journalOf({"PlaySound"}), ElementsAre("PlaySound open_to_human"));
        EXPECT_EQ(seat(3).slotStatus, step.status);
        EXPECT_EQ(icon(3), step.icon);
        EXPECT_EQ(kind(3), step.type);
        EXPECT_EQ(name(3), step.name);
        EXPECT_EQ(editable(3), step.editable);
        EXPECT_EQ(box(3), step.box);
        // A taken seat, human or bot, has a dream and a playerName equal to the shown text. Once
        // the seat is open again the slot's name is cleared, though the field shows "3".
        if (step.dream) {
            expectDream(3);
            EXPECT_EQ(seat(3).playerName, step.name);
        } else {
            EXPECT_EQ(seat(3).playerName, "");
        }
    }
    // The other seats did not move.
    for (int s : {2, 4, 5, 6}) EXPECT_EQ(seat(s).slotStatus, "empty") << s;

    ShellJournal::lines().clear();
    pressSeat(1);
    EXPECT_EQ(seat(1).slotStatus, "player");
    // The whole journal is empty, so a press on this seat does not even make the sound that the
    // other seats make.
    EXPECT_TRUE(journal().empty()) << "seat 1 is always this device's";
}

TEST_F(PartySetupTest, NamesAreCommittedWhenTheFieldIsLeftAndNeverLongerThanNineCharacters) {
    // The limit of nine counts characters, not bytes: "Светлана " is eight letters and a space,
    // nine characters but 17 bytes in UTF-8. An emptied field falls back to the seat's default
    // name.
    const struct {
        const char* label;
        std::string typed;  // replaces the field's text; empty: the field is emptied
        std::string kept;
    } cases[] = {
        {"a short name", "Ann", "Ann"},
        {"a long name", "Maximilian Jones", "Maximilia"},
        {"Cyrillic letters count as one each", "Светлана Ивановна", "Светлана "},
        {"an emptied field", "", "Player 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ShellJournal::lines().clear();
        clickName(1);
        ASSERT_TRUE(party()->nameField(0)->field()->focused());
        // Select all and delete first, otherwise the typed text would be added to the name the
        // previous case left behind.
        hitKey('A', zvp::ModCtrl);
        hitKey(zvp::key::Backspace);
        if (!c.typed.empty()) type(c.typed);
        // Losing the focus is what commits the name; until then the typed text is just in the
        // field.
        clickAway();
        EXPECT_EQ(name(1), c.kept);
        EXPECT_EQ(seat(1).playerName, c.kept);
        EXPECT_THAT(journalOf({"UpdatePlayerName"}), ElementsAre("UpdatePlayerName " + c.kept + " 0"));
    }
    // A bot's name field is read-only: a click does not focus it, and its commit is ignored.
    pressSeat(2);
    // The second press is needed: the first makes the seat human, the next makes it a bot.
    pressSeat(2);
    ASSERT_EQ(seat(2).slotStatus, "bot");
    ShellJournal::lines().clear();
    clickName(2);
    EXPECT_FALSE(party()->nameField(1)->field()->focused());
    // The field never had the focus, so it cannot lose it by a click. The handler is called by
    // hand to show that it ignores a bot's field as well.
    party()->onFocusOut(party()->nameField(1), zv::Value());
    EXPECT_TRUE(journalOf({"UpdatePlayerName"}).empty());
    EXPECT_EQ(name(2), "Bot");
}

// The host's room name: a click on its field empties it, in the host's set-up only.
TEST_F(PartySetupTest, AClickOnTheRoomNameFieldOfTheHostsSetUpEmptiesIt) {
    // Fetched at each use, because the change of screen below brings another widget with another
    // field.
    auto room = [&] { return party()->scene->get<tnNativeTextNode>("gameNameInputText"); };
    auto clickRoom = [&] {
        const zvp::Rect r = room()->field()->viewPort;
        click(r.x + r.width / 2, r.y + r.height / 2);
    };
    // The screen shows a fresh party widget in the host's set-up, as the lobby's create-new row has it.
    zvElement* shown = live<Flow>()->change(PartySetupScreen::staticClass());
    ASSERT_NE(shown, nullptr);
    shown->call(zv::Symbol::intern("ConfigureForState"), std::string("onlinePartySetup"));
    advance(100);
    ASSERT_EQ(party()->manipulatorState, "onlinePartySetup");
    ASSERT_NE(room(), nullptr);
    clickRoom();
    ASSERT_TRUE(room()->field()->focused());
    type("Friday");
    clickAway();
    EXPECT_EQ(party()->roomName(), "Friday");
    // The field lost the focus just before, so this click focuses it anew, and that empties it.
    // Without the emptying, typing "Sunday" would not leave "Sunday" alone in the field.
    clickRoom();
    EXPECT_TRUE(room()->field()->focused());
    EXPECT_EQ(party()->roomName(), "") << "emptied by the click";
    type("Sunday");
    EXPECT_EQ(party()->roomName(), "Sunday") << "typing goes on into the emptied field";
    clickAway();

    // In the room the name stands as it is.
    party()->SetManipulatorState("onlinePartyLobby");
    party()->setRoomName("Friday");
    // The field may be off the stage in this state, and then there is nothing to click. The name
    // must stand in either case.
    if (room()->field()->stage()) clickRoom();
    EXPECT_EQ(party()->roomName(), "Friday");
}

TEST_F(PartySetupTest, TheNextButtonStartsTheGameOnThisDeviceThroughTheConnectorsLocalPath) {
    pressSeat(2);  // a second human
    pressSeat(4);
    pressSeat(4);  // a bot
    // Typed but never left: the start reads every field.
    clickName(2);
    // The default name is selected, so the typing replaces it. The field keeps the focus until the
    // next button is pressed.
    hitKey('A', zvp::ModCtrl);
    type("Bea");
    ShellJournal::lines().clear();
    press("nextBtn");
    // The journal listens ahead of the game's services, so this is the order of sending. PartySet
    // lists all six seats as status and name, and open seats carry their number as the name there,
    // as in "empty:3". PartyCreated counts the taken seats only.
    EXPECT_THAT(journalOf({"PreStart", "ServerGameStart", "PartySet", "PartyCreated", "FlowAlert", "BeginGame",
                           "PlaySound click"}),
                ElementsAre("PreStart 0", "ServerGameStart", "PartySet player:Player 1 player:Bea empty:3 bot:Bot empty:5 empty:6",
                            "PartyCreated 3", "FlowAlert beginLocalGame", "BeginGame false", "PlaySound click"));
    EXPECT_EQ(currentScreen(), "GameScreen");
    EXPECT_EQ(party(), nullptr) << "the widget went with its screen";
    PlayerFactory* factory = PlayerFactory::current();
    ASSERT_NE(factory, nullptr);
    // Open seats make no player, so the indices close up: the bot from seat 4 is player 2, counted
    // from 0.
    ASSERT_EQ(factory->players.size(), 3u);
    EXPECT_EQ(factory->playerAt(0)->playerName(), "Player 1");
    EXPECT_EQ(factory->playerAt(1)->playerName(), "Bea");
    EXPECT_TRUE(factory->playerAt(2)->isAIPlayer());
    // In the game the bot has a name of its own, no longer the "Bot" shown at its seat.
    EXPECT_EQ(factory->playerAt(2)->playerName(), "Blue Bot");
}

TEST_F(PartySetupTest, BackFromAGameTheSeatsAreTheDefaultsAgain) {
    // Leaves traces of three kinds to be forgotten: a second human, a bot on seat 3 and a changed
    // name on seat 1.
    pressSeat(2);
    pressSeat(3);
    pressSeat(3);
    clickName(1);
    hitKey('A', zvp::ModCtrl);
    type("Zed");
    press("nextBtn");
    ASSERT_EQ(currentScreen(), "GameScreen");
    zv::shout("FlowAlert", "exitGame");
    ASSERT_EQ(currentScreen(), "PartySetupScreen");
    advance(34);
    ASSERT_NE(party(), nullptr);
    EXPECT_EQ(seat(1).slotStatus, "player");
    EXPECT_EQ(name(1), "Player 1") << "nothing typed before comes back";
    for (int s = 2; s <= 6; ++s) EXPECT_EQ(seat(s).slotStatus, "empty") << s;
    // And a second game starts the same way.
    ShellJournal::lines().clear();
    press("nextBtn");
    // The list sent to the second game is checked too, since a leftover could survive in the data
    // while the display looks right.
    EXPECT_THAT(journalOf({"PartySet", "FlowAlert"}),
                ElementsAre("PartySet player:Player 1 empty:2 empty:3 empty:4 empty:5 empty:6", "FlowAlert beginLocalGame"));
    EXPECT_EQ(currentScreen(), "GameScreen");
}

TEST_F(PartySetupTest, TheBackControlShowsTheSetUpAfreshAndAnUnknownStateChangesNothing) {
    // The template's back control is not created on this device; a press on one is resolved all
    // the same, so it is put there for the test.
    PartyManipulatorWidget* w = party();
    EXPECT_EQ(w->scene->node("backBtn"), nullptr);
    w->scene->createGpuSpriteNode("backBtn")->usingTextureFromLibraryAtlas("ui", "create_tab")->fromTemplate();
    // press looks for the input node, not the sprite, so the button needs one before it can be
    // clicked.
    w->scene->node("backBtn")->autoInput();
    pressSeat(2);
    ShellJournal::lines().clear();
    press("backBtn");
    // Here the sound comes before the message, whereas the next button's sound is journalled after
    // its whole start chain.
    EXPECT_THAT(journal(), ElementsAre("PlaySound click", "FlowAlert back"));
    ASSERT_NE(party(), nullptr);
    // From here on w is just an address to compare with; the widget it pointed to has been
    // replaced.
    EXPECT_NE(party(), w) << "a fresh widget";
    EXPECT_EQ(seat(2).slotStatus, "empty");

    // The log is counted before the call, because start-up may have written lines of its own.
    const size_t lines = logLines.size();
    party()->SetManipulatorState("noSuchState");
    EXPECT_EQ(party()->manipulatorState, "localHost");
    EXPECT_GT(logLines.size(), lines) << "said in the log";
}

TEST_F(PartySetupTest, OnAWideStageTheDesignStandsInTheMiddleWithItsFieldsAndInputs) {
    // SetUp has already booted the game at the usual size; this second boot clears it away and
    // starts again on the wide stage.
    bootGame(buildFolder(), "data", 1366, 768);
    ASSERT_TRUE(runUntil([] {
        auto* f = live<Flow>();
        return f && f->loadCount() == 3;
    }));
    click(683, 384);
    ASSERT_EQ(currentScreen(), "PartySetupScreen");
    advance(100);
    // Half of the width that the stage has beyond the design. The check that it exceeds 100 keeps
    // the comparisons below from passing with no shift at all.
    const double shift = (Scene::SCALED_WIDTH - Scene::SCENE_WIDTH) * 0.5;
    EXPECT_GT(shift, 100);
    for (const char* id : {"transform", "fTransform", "itransform"}) EXPECT_EQ(party()->scene->node(id)->x(), shift) << id;
    // 334 is the field's left edge in the unshifted design. The native field is placed apart from
    // the drawn nodes, so it is checked on its own, with one pixel of tolerance.
    EXPECT_NEAR(party()->nameField(0)->field()->viewPort.x, 334 + shift, 1) << "the name fields move along";
    // A click at seat 2's frame on this stage still reaches it.
    pressSeat(2);
    EXPECT_EQ(seat(2).slotStatus, "player");
}

}  // namespace
