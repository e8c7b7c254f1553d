// The online lobby reached through the flow words, driven by runtime input events on the manual
// clock, with the connector's bus messages given by the test: the rows and their labels, the
// selection, the password row, the join tab, refresh and back, and the banner's timing.
#include <gmock/gmock.h>

#include "ShellFixture.h"
#include "StandInScreens.h"
#include "app/Flow.h"
#include "app/Launcher.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/NativeTextField.h"
#include "screens/OnlineGamesScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "views/LobbyListItem.h"
#include "views/ScrollableView.h"
#include "widgets/LobbyListWidget.h"
#include "widgets/LobbyMessageWidget.h"
#include "widgets/LobbyWidget.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvScreenT.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

/// What the lobby sends that the shell journal does not keep, in the same journal.
class LobbyJournal : public zvElement {
    ZV_CLASS(LobbyJournal, zvElement)
public:
    // Both journals write into one list, so the tests can compare the order of messages across the
    // two.
    static void add(const std::string& l) { ShellJournal::lines().push_back(l); }
    // The quotes make an empty password visible, as in "SelectedRoom Friday{{version}} ''".
    void onSelectedRoom(const zv::Value& room, const std::string& pw) { add("SelectedRoom " + room["name"].toString() + " '" + pw + "'"); }
    void onAttemptJoin(const std::string& name, const std::string& pw) { add("AttemptJoin " + name + " '" + pw + "'"); }
    void onDisconnect() { add("Disconnect"); }
    void onRefreshGameList() { add("RefreshGameList"); }
    void onShowNotification(const std::string& kind) { add("ShowNotification " + kind); }
    void onHideNotification() { add("HideNotification"); }
    void onPasswordUpdated(const std::string& pw) { add("PasswordUpdated '" + pw + "'"); }
};
ZV_REGISTER(LobbyJournal, "tests", zv::IListener)
void LobbyJournal::bind(zv::Binder<LobbyJournal>& b) {
    // A handler's name is its message with "on" in front: onSelectedRoom records SelectedRoom. A
    // new handler has to be added to this list as well.
    b.ZV_METHOD(LobbyJournal, onSelectedRoom)
        .ZV_METHOD(LobbyJournal, onAttemptJoin)
        .ZV_METHOD(LobbyJournal, onDisconnect)
        .ZV_METHOD(LobbyJournal, onRefreshGameList)
        .ZV_METHOD(LobbyJournal, onShowNotification)
        .ZV_METHOD(LobbyJournal, onHideNotification)
        .ZV_METHOD(LobbyJournal, onPasswordUpdated);
}

namespace {

// A room's full name as the server holds it, with this version in double braces. The lobby lists
// only rooms that carry this tag and leaves the tag out of the label.
std::string tagged(const std::string& name) { return name + "{{" + Launcher::version + "}}"; }

// One room as the connector reports it. The name is the full one with its tag, and the capacity is
// given under both of its keys, so they always agree here.
zv::Value room(int32_t id, const std::string& fullName, int32_t users, int32_t capacity, bool locked) {
    return zv::Value(zv::Record{{"name", zv::Value(fullName)},
                                {"id", zv::Value(id)},
                                {"userCount", zv::Value(users)},
                                {"maxUsers", zv::Value(capacity)},
                                {"capacity", zv::Value(capacity)},
                                {"isPasswordProtected", zv::Value(locked)}});
}

// Each test starts in a freshly opened lobby that has no list yet; listRooms() plays the server's
// answer. After that the tests click rows and tabs and read the journal to see what the lobby
// sent.
class LobbyTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        zv::registerType("PartySetupScreen", StandInPartySetup::staticClass());
        zv::registerType("GameScreen", StandInGame::staticClass());
        zv::create<LobbyJournal>();
        Flow* flow = readyFlow();
        flow->change(StandInPartySetup::staticClass());
        ShellJournal::lines().clear();
        // The only way in: the party set-up's back action in an online state.
        zv::shout("FlowAlert", "backToOnlineGameSelect");
    }
    // Looked up on each call, so it gives null once the lobby's screen is released.
    LobbyWidget* lobby() const { return live<LobbyWidget>(); }
    LobbyListWidget* listWidget() const { return live<LobbyListWidget>(); }
    LobbyMessageWidget* banner() const { return live<LobbyMessageWidget>(); }
    // Null without a list widget or past the last row, which is what ends the loop in labels().
    LobbyListItem* row(size_t i) const {
        ScrollableView* v = listWidget() ? listWidget()->list() : nullptr;
        return v ? dynamic_cast<LobbyListItem*>(v->row(i)) : nullptr;
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (size_t i = 0; row(i); ++i) out.push_back(row(i)->labelText());
        return out;
    }
    // A missing owner or node gives a text naming the id, so a failed comparison says what was not
    // found.
    std::string text(zvElement* owner, const std::string& id) const {
        auto* t = owner ? owner->scene->get<tnGpuTextNode>(id) : nullptr;
        return t ? t->text() : "(no text " + id + ")";
    }
    void press(const std::string& id) {
        const auto [x, y] = centreOfInput(lobby(), id);
        click(x, y);
    }
    /// A click in the middle of a row's hit rectangle.
    void pick(size_t i) {
        LobbyListItem* r = row(i);
        ASSERT_NE(r, nullptr) << "row " << i;
        tnSceneNode* hit = r->scene->node("hit");
        ASSERT_TRUE(hit && hit->content());
        const zvp::Rect b = hit->content()->localBounds();
        const zvp::Point p = hit->content()->localToGlobal({b.x + b.width / 2, b.y + b.height / 2});
        click(p.x, p.y);
    }
    // Three rooms, the middle one of another version and so not listed. This leaves the row for a
    // new game at 0, the locked "Friday" at 1 and the unlocked "Open" at 2, the numbers the picks
    // below rely on.
    void listRooms() {
        zv::List rooms;
        rooms.push(room(7, tagged("Friday"), 2, 4, true));
        rooms.push(room(8, "Elsewhere{{0.0.9}}", 1, 2, false));
        rooms.push(room(9, tagged("Open"), 1, 6, false));
        zv::shout("RoomListUpdate", zv::Value(rooms));
    }
    // The journal's lines from a remembered size on. A size is kept and not an iterator, because a
    // growing vector may move its lines.
    std::vector<std::string> since(size_t from) const {
        return {journal().begin() + static_cast<long>(from), journal().end()};
    }
};

TEST_F(LobbyTest, TheFlowShowsTheLobbyBetweenCleanupAndConnectAndAsksForTheList) {
    // The match is exact in content and order: the old game is cleaned up and its screen hidden
    // first, and the lobby asks for the list before Connect is sent.
    EXPECT_THAT(journal(), ElementsAre("FlowAlert backToOnlineGameSelect", "CleanupGame", "hide PartySetupScreen", "RefreshGameList", "Connect"));
    EXPECT_EQ(zvScreenT::current()->classInfo().name(), "OnlineGamesScreen");
    ASSERT_NE(lobby(), nullptr);
    EXPECT_EQ(text(lobby(), "lobbyTitle"), "Connecting...");
    EXPECT_DOUBLE_EQ(lobby()->scene->node("feedbackText")->alpha(), 0);
    std::vector<std::string> empty(20, " Empty");
    EXPECT_EQ(labels(), empty) << "twenty empty rows until the list arrives";
}

TEST_F(LobbyTest, RowsOfThisVersionWithCountsAndTheLockedMarkFilledToTwenty) {
    listRooms();
    EXPECT_EQ(text(lobby(), "lobbyTitle"), "Online Games");
    EXPECT_DOUBLE_EQ(lobby()->scene->node("feedbackText")->alpha(), 1);
    // Three rows of content, then 17 empty ones to make twenty. The room of the other version
    // takes no row, so "Open" follows "Friday" directly.
    std::vector<std::string> expected = {" Create a new game", " \u2022 [2/4] Friday [LOCKED]", " \u2022 [1/6] Open"};
    expected.resize(20, " Empty");
    EXPECT_EQ(labels(), expected);
    EXPECT_TRUE(row(3)->empty);
    EXPECT_FLOAT_EQ(row(1)->scene->node("label")->alpha(), 0.7);
    EXPECT_FLOAT_EQ(row(3)->scene->node("label")->alpha(), 0.4);
    EXPECT_NE(row(0)->scene->node("backing"), nullptr) << "even rows lie on a band";
    EXPECT_EQ(row(1)->scene->node("backing"), nullptr);

    // An empty list is still an answer from the server, so the row for a new game stays.
    zv::shout("RoomListUpdate", zv::Value(zv::List()));
    expected = {" Create a new game"};
    expected.resize(20, " Empty");
    EXPECT_EQ(labels(), expected) << "the create-new row and 19 empty rows";

    // More than nineteen games: the list grows past twenty rows.
    zv::List many;
    // 22 games and the row for a new game make 23, with no empty rows added.
    for (int i = 0; i < 22; ++i) many.push(room(100 + i, tagged("G" + std::to_string(i)), 1, 2, false));
    zv::shout("RoomListUpdate", zv::Value(many));
    EXPECT_EQ(labels().size(), 23u);
}

TEST_F(LobbyTest, RoomsAppearInTheFirstEmptyRowVanishWithoutMovingAndRelabelTheirCounts) {
    listRooms();
    // The steps build on each other. "Late" takes row 3, the first empty one, and a room of an
    // older version leaves row 4 empty. Removing "Friday" empties row 1 while "Open" stays in row
    // 2, and "Again" then fills row 1. The last step gives the name without its version tag, which
    // matches no room, so "Open" stays.
    const struct {
        const char* message;
        zv::Value arg;
        std::vector<std::pair<size_t, std::string>> rows;
    } steps[] = {
        {"NetworkRoomAdded", room(20, tagged("Late"), 1, 3, false), {{3, " \u2022 [1/3] Late"}}},
        {"NetworkRoomAdded", room(21, "Old{{0.1.16}}", 1, 3, false), {{4, " Empty"}}},
        {"RemoveGameFromLobby", zv::Value(tagged("Friday")), {{1, " Empty"}, {2, " \u2022 [1/6] Open"}}},
        {"NetworkRoomAdded", room(22, tagged("Again"), 1, 2, true), {{1, " \u2022 [1/2] Again [LOCKED]"}}},
        {"RoomCapacityUpdate", room(9, tagged("Open"), 4, 6, false), {{2, " \u2022 [4/6] Open"}}},
        {"RemoveGameFromLobby", zv::Value(std::string("Open")), {{2, " \u2022 [4/6] Open"}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.message);
        zv::shout(s.message, s.arg);
        for (const auto& [i, label] : s.rows) EXPECT_EQ(row(i)->labelText(), label) << "row " << i;
        // Adding and removing fill and empty rows in place, so the count stays at twenty.
        EXPECT_EQ(labels().size(), 20u);
    }
}

TEST_F(LobbyTest, SelectingALockedGameAsksForThePasswordAndJoinSendsWhatWasTyped) {
    listRooms();
    LobbyWidget* w = lobby();
    tnSceneNode* next = w->scene->node("next");
    EXPECT_DOUBLE_EQ(next->y(), w->joinUpY) << "behind the card";
    // The tab moves by exactly its own height, so when it is up the card covers all of it.
    EXPECT_DOUBLE_EQ(w->joinUpY, w->joinDownY - next->height());
    // The tab's input area is hidden along with it, so a tab behind the card takes no click.
    EXPECT_FALSE(w->scene->node("inext")->visible());

    size_t mark = journal().size();
    pick(1);
    // An old notice is taken down before the new selection is announced. The password is empty
    // here, as nothing has been typed yet.
    EXPECT_THAT(since(mark), ElementsAre("HideNotification", "SelectedRoom " + tagged("Friday") + " ''",
                                         "PlaySound click"));
    EXPECT_TRUE(row(1)->selected);
    EXPECT_FLOAT_EQ(row(1)->scene->node("selected")->alpha(), 0.6);
    EXPECT_TRUE(w->passwordRowShown());
    EXPECT_EQ(w->passwordField()->text(), "");
    // Longer than the slide, so that the tab is at its end position and can be clicked.
    advance(700);
    EXPECT_DOUBLE_EQ(next->y(), w->joinDownY) << "slid out below the card";
    EXPECT_TRUE(w->scene->node("inext")->visible());

    // The field takes a click and typing as runtime events; it keeps 8 characters, shown masked.
    tnNativeTextNode* field = w->passwordField();
    const zvp::Rect b = field->content()->localBounds();
    const zvp::Point p = field->content()->localToGlobal({b.x + 10, b.y + b.height / 2});
    click(p.x, p.y);
    // Eleven characters are typed and the field keeps the first eight.
    type("sesame12345");
    EXPECT_EQ(field->text(), "sesame12");
    EXPECT_TRUE(field->field()->displayAsPassword);
    EXPECT_EQ(w->selectedRoomPassword, "sesame12");
    mark = journal().size();
    press("next");
    // The join carries the full name with its version tag, not the label the player sees.
    EXPECT_THAT(since(mark), ElementsAre("PlaySound click", "AttemptJoin " + tagged("Friday") + " 'sesame12'"));

    // A wrong password keeps the typed text and says so in the banner.
    mark = journal().size();
    // Given by the test in place of the connector, as after a refusal by the server.
    zv::shout("PasswordIncorrect");
    EXPECT_THAT(since(mark), ElementsAre("PasswordUpdated 'sesame12'", "ShowNotification password"));
    EXPECT_EQ(banner()->notification(), "password");

    // An unlocked game: the row goes, the password is the empty text, the join tab stays out.
    mark = journal().size();
    pick(2);
    EXPECT_FALSE(w->passwordRowShown());
    EXPECT_FALSE(row(1)->selected);
    // The password typed for "Friday" must not go along to the next game.
    EXPECT_THAT(since(mark), Contains("SelectedRoom " + tagged("Open") + " ''"));
    press("next");
    EXPECT_THAT(journal(), Contains("AttemptJoin " + tagged("Open") + " ''"));
    EXPECT_TRUE(w->joinShown);
}

TEST_F(LobbyTest, EmptyRowsAndTheSelectedRowTakeNoPick) {
    listRooms();
    pick(2);
    // The mark is taken after the first pick, so neither the second pick of the same row nor the
    // pick of an empty one may send anything, not even the click sound.
    const size_t mark = journal().size();
    pick(2);
    pick(5);
    EXPECT_THAT(since(mark), ElementsAre());
    EXPECT_TRUE(row(2)->selected);
    EXPECT_FALSE(row(5)->selected);
}

TEST_F(LobbyTest, TheSelectedGameVanishingEmptiesItsRowHidesTheJoinTabAndSaysSo) {
    listRooms();
    pick(1);
    advance(700);
    LobbyWidget* w = lobby();
    ASSERT_TRUE(w->joinShown);
    // The removal names the room by its full name, the same form in which the list gave it.
    zv::shout("RemoveGameFromLobby", tagged("Friday"));
    EXPECT_EQ(row(1)->labelText(), " Empty");
    EXPECT_FALSE(row(1)->selected);
    EXPECT_FALSE(w->joinShown);
    // With the name cleared and the tab hidden, there is no game left that could be joined.
    EXPECT_EQ(w->selectedRoomName, "");
    EXPECT_FALSE(w->passwordRowShown());
    EXPECT_THAT(journal(), Contains("ShowNotification gameMissing"));
    advance(700);
    EXPECT_DOUBLE_EQ(w->scene->node("next")->y(), w->joinUpY);
    EXPECT_FALSE(w->scene->node("inext")->visible());
}

TEST_F(LobbyTest, RefreshClearsTheSelectionAndScrollsToTheTopBeforeTheListComes) {
    listRooms();
    pick(1);
    LobbyWidget* w = lobby();
    ScrollableView* v = listWidget()->list();
    // A list scrolled down has a negative offset; zero is the top.
    v->setScrollY(-120);
    const size_t mark = journal().size();
    press("refreshBtn");
    // Exactly these two lines: the selection is dropped without a message of its own, and the list
    // is asked for once.
    EXPECT_THAT(since(mark), ElementsAre("PlaySound click", "RefreshGameList"));
    EXPECT_DOUBLE_EQ(v->scrollY(), 0);
    EXPECT_EQ(w->selectedRoomName, "");
    EXPECT_FALSE(w->joinShown);
    EXPECT_TRUE(w->passwordRowShown()) << "a refresh does not hide the password row";
}

TEST_F(LobbyTest, TheCreateNewRowHostsAndTheBackTabLeavesForTheModeScreen) {
    listRooms();
    size_t mark = journal().size();
    pick(0);
    EXPECT_THAT(since(mark), Contains("FlowAlert hostOnlineGame"));
    EXPECT_THAT(journal(), Contains("PartySetupScreen state onlinePartySetup"));

    Flow* flow = live<Flow>();
    // Hosting left the lobby, so the way in is taken again. The lobby after it is a new one, and
    // the list was not sent to it: the back tab works without rooms.
    flow->change(StandInPartySetup::staticClass());
    zv::shout("FlowAlert", "backToOnlineGameSelect");
    mark = journal().size();
    press("disconnectTab");
    // Only the presence of these three messages is asked for; their order and any others between
    // them are left open.
    EXPECT_THAT(since(mark), testing::IsSupersetOf({std::string("PlaySound click"), std::string("Disconnect"),
                                                    std::string("FlowAlert backToModeSelect")}));
    EXPECT_EQ(zvScreenT::current()->classInfo().name(), "ModeScreen");
    EXPECT_EQ(lobby(), nullptr) << "released with its screen";
}

TEST_F(LobbyTest, TheBannerSlidesInForAKindAndSwapsKindsThroughOneHide) {
    LobbyMessageWidget* b = banner();
    tnSceneNode* picture = b->scene->node("exitBackground");
    tnSceneNode* title = b->scene->node("exitTitle");
    // The positions below are measured from the place where the banner starts. Its lower edge
    // there is at or above the top of the stage.
    const double rest = b->backgroundStart;
    EXPECT_LE(rest + picture->height(), 0) << "out of view at rest";
    EXPECT_EQ(text(b, "exitTitle"), "Kicked due to inactivity");

    zv::shout("ShowNotification", "password");
    advance(600);
    // The picture and its title both move down by the same 51 units, so they stay together.
    EXPECT_DOUBLE_EQ(picture->y(), rest + 51);
    EXPECT_DOUBLE_EQ(title->y(), b->titleStart + 51);
    EXPECT_GE(title->y(), 0) << "readable when shown";
    EXPECT_EQ(text(b, "exitTitle"), "Wrong password.");

    zv::shout("ShowNotification", "password");
    EXPECT_FALSE(b->hiding()) << "the same kind again changes nothing";

    // Another kind: up first, then down 500 ms later with its own text.
    zv::shout("ShowNotification", "gameFull");
    // 300 ms into the change the banner is on its way up and still shows the old text, which is
    // swapped only when the timer runs out at 500 ms.
    advance(300);
    EXPECT_LT(picture->y(), rest + 51);
    EXPECT_EQ(text(b, "exitTitle"), "Wrong password.");
    // A third kind within the slide, and the kind being hidden again: one timer, one slide.
    zv::shout("ShowNotification", "gameMissing");
    zv::shout("ShowNotification", "password");
    // This makes 550 ms since "gameFull", just past the 500 ms of the first timer. Had the later
    // messages started the timer again, the new text would not be there before 800 ms. The last
    // kind asked for wins, except the one being hidden, which is ignored.
    advance(250);
    EXPECT_EQ(b->notification(), "gameMissing");
    EXPECT_EQ(text(b, "exitTitle"), "That game no longer exists.");
    advance(600);
    EXPECT_DOUBLE_EQ(picture->y(), rest + 51);
    // Long enough for a second timer and slide to show themselves, if one had been started.
    advance(1500);
    EXPECT_DOUBLE_EQ(picture->y(), rest + 51) << "it never slides a second time";
    EXPECT_EQ(b->notification(), "gameMissing");
    EXPECT_TRUE(b->shown());

    // Hidden by the lobby's row pick; a hide while hiding starts no second timer.
    zv::shout("HideNotification");
    zv::shout("HideNotification");
    advance(600);
    // A hidden banner ends 51 above its starting place, not back on it. The next show still ends
    // at 51 below, so both ends are counted from the start and not from where the banner happens
    // to be.
    EXPECT_DOUBLE_EQ(picture->y(), rest - 51);
    EXPECT_FALSE(b->shown());
    // The kind is cleared with the hide, so the same notice can be shown again later.
    EXPECT_EQ(b->notification(), "");
    zv::shout("ShowNotification", "connectionLost");
    advance(600);
    EXPECT_DOUBLE_EQ(picture->y(), rest + 51);
    EXPECT_EQ(text(b, "exitTitle"), "The connection was lost.");
}

TEST_F(LobbyTest, EveryKindOfNoticeHasItsText) {
    // The last case is a kind the banner does not know; it gets the same text as a name already in
    // use.
    const struct {
        const char* kind;
        const char* text;
    } cases[] = {{"password", "Wrong password."},           {"gameFull", "That game is full."},
                 {"kicked", "You were removed from the game."}, {"connectionLost", "The connection was lost."},
                 {"gameMissing", "That game no longer exists."}, {"gameNameInUse", "That game name is taken."},
                 {"unheardOf", "That game name is taken."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        zv::shout("ShowNotification", c.kind);
        // From a hidden banner the text is set at once, so no time has to pass before it is read.
        EXPECT_EQ(text(banner(), "exitTitle"), c.text);
        // Each round ends hidden. With the banner still up, the next kind would wait for the 500
        // ms swap and the check right after it would read the old text.
        zv::shout("HideNotification");
        advance(600);
        ASSERT_FALSE(banner()->shown());
    }
}

}  // namespace
