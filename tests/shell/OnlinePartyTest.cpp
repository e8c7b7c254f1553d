// The rules of the party widget's online states on the bus, drawn on a recording view: the host's
// seats and the room's size, the room's name, the host's label through joins and readiness, the
// guests' seats and labels, and users who leave.
#include <gmock/gmock.h>

#include <array>
#include <regex>

#include "ShellFixture.h"
#include "models/PlayerSlot.h"
#include "widgets/IPartyView.h"
#include "widgets/OnlineParty.h"

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

/// The widget's view as far as the rules see it: seat records, texts and the arrow.
class RecordingView : public IPartyView {
public:
    // Each record has to know its own index, because the rules send seat records on and the
    // receiver reads `slotIndex` from them.
    RecordingView() {
        for (int32_t i = 0; i < kSeats; ++i) seats[i].slotIndex = i;
    }
    // The pointer leads into this view's own array, so it is good only while the view lives. The
    // index is not checked: callers must keep it within 0 to kSeats - 1.
    PlayerSlot* seat(int32_t i) override { return &seats[static_cast<size_t>(i)]; }
    // The order of calls matters for "remote": the shown name is copied from the record, so
    // `playerName` must be filled in before the status is set. "empty" clears the record's name
    // but leaves the shown text, and "player" shows a default counted from one, so index 1 reads
    // "Player 2".
    void setSeatStatus(int32_t i, const std::string& status) override {
        PlayerSlot& s = seats[static_cast<size_t>(i)];
        s.slotStatus = status;
        if (status == "empty") s.playerName.clear();
        if (status == "remote") names[static_cast<size_t>(i)] = s.playerName;
        if (status == "player") names[static_cast<size_t>(i)] = "Player " + std::to_string(i + 1);
    }
    void setSeatTypeText(int32_t i, const std::string& t) override { types[static_cast<size_t>(i)] = t; }
    std::string seatNameText(int32_t i) override { return names[static_cast<size_t>(i)]; }
    void setSeatNameText(int32_t i, const std::string& t) override { names[static_cast<size_t>(i)] = t; }
    void hideNameBoxes() override { nameBoxesHidden = true; }
    void disableHotseatPlayers() override { hotseatDisabled = true; }
    void setTitle(const std::string& t) override { title = t; }
    void setInstructions(const std::string& t) override { instructions = t; }
    void setNextText(const std::string& t) override { next = t; }
    void setNextArrowShown(bool s) override { arrow = s; }
    void showRoomOutlines(bool s) override { outlines = s; }
    std::string roomName() override { return room; }
    void setRoomName(const std::string& t) override { room = t; }
    std::string roomPassword() override { return password; }
    void lockRoomFields() override { locked = true; }

    std::vector<std::string> statuses() const {
        std::vector<std::string> out;
        for (const PlayerSlot& s : seats) out.push_back(s.slotStatus);
        return out;
    }
    std::array<PlayerSlot, kSeats> seats;
    std::array<std::string, kSeats> names, types;
    std::string title, instructions, next, room, password;
    bool arrow = false, outlines = false, locked = false, nameBoxesHidden = false, hotseatDisabled = false;
};

/// What the rules send to the connector and to themselves.
class PartyJournal : public zvElement {
    ZV_CLASS(PartyJournal, zvElement)
public:
    std::vector<std::string> lines;
    void onUpdateSlot(int32_t seat, const std::string& status) { lines.push_back("UpdateSlot " + std::to_string(seat) + " " + status); }
    // The password is put in quotes so that an empty one stays visible in the line, as in
    // CreateGame Taken '' 4.
    void onCreateGame(const std::string& name, const std::string& pw, int32_t seats) {
        lines.push_back("CreateGame " + name + " '" + pw + "' " + std::to_string(seats));
    }
    void onSetHost() { lines.push_back("SetHost"); }
    // Takes the seat as a generic record and notes only the index and the readiness, the two
    // values the tests compare.
    void onAddMyLobbyPlayerData(const zv::Value& seat) {
        lines.push_back("AddMyLobbyPlayerData seat " + std::to_string(seat["slotIndex"].toInt()) + " ready " +
                        std::to_string(seat["readyStatus"].toInt()));
    }
    void onPlayerReady(int32_t seat) { lines.push_back("PlayerReady " + std::to_string(seat)); }
    void onPreStart(int32_t ready) { lines.push_back("PreStart " + std::to_string(ready)); }
    void onPlaySound(const std::string& s) { lines.push_back("PlaySound " + s); }
};
}  // namespace

ZV_REGISTER(PartyJournal, "tests", zv::IListener)
void PartyJournal::bind(zv::Binder<PartyJournal>& b) {
    // All seven handlers of the class are named here; keep this list and the class in step when
    // adding one.
    b.ZV_METHOD(PartyJournal, onUpdateSlot)
        .ZV_METHOD(PartyJournal, onCreateGame)
        .ZV_METHOD(PartyJournal, onSetHost)
        .ZV_METHOD(PartyJournal, onAddMyLobbyPlayerData)
        .ZV_METHOD(PartyJournal, onPlayerReady)
        .ZV_METHOD(PartyJournal, onPreStart)
        .ZV_METHOD(PartyJournal, onPlaySound);
}

namespace {

// Builds the room record as the widget receives it, with the same figure for `maxUsers` and
// `capacity`. The tests pass one user for a room the receiver hosts and two for a room it joins as
// a guest.
zv::Value roomOf(int32_t capacity, int32_t users) {
    return zv::Value(zv::Record{{"name", zv::Value(std::string("Mine{{0.1.17}}"))},
                                {"id", zv::Value(3)},
                                {"userCount", zv::Value(users)},
                                {"maxUsers", zv::Value(capacity)},
                                {"capacity", zv::Value(capacity)},
                                {"isPasswordProtected", zv::Value(false)}});
}

// Goes through a real PlayerSlot, so the field names match those the widget reads. A seat of -1
// means that the user has none yet. For readiness the tests use 1 for ready, -1 for a seated user
// who is not ready and 0 for a seat without an answer.
zv::Value record(int32_t seat, int32_t id, const std::string& status, int32_t ready, const std::string& name) {
    PlayerSlot s;
    s.slotIndex = seat;
    s.playerId = id;
    s.slotStatus = status;
    s.readyStatus = ready;
    s.playerName = name;
    return zv::Value(s.toRecord());
}

// What a PlayerLeave message carries. The name is the same for everyone, so a leaving user can be
// told apart only by id.
zv::Value user(int32_t id) { return zv::Value(zv::Record{{"id", zv::Value(id)}, {"name", zv::Value(std::string("u"))}}); }

class OnlinePartyTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Seat records are framework objects: made once the framework is fresh, gone before it ends.
        recording = std::make_unique<RecordingView>();
        journal = zv::create<PartyJournal>();
        party = zv::create<OnlineParty>();
    }
    void TearDown() override {
        // The widget keeps using the view it was given in enter(), so it is released before the
        // view is destroyed, and both are gone before the base class takes the framework down.
        party->release();
        recording.reset();
        ShellFixture::TearDown();
    }
    // Hands over the collected lines and leaves the journal empty, so each check sees only what
    // was sent since the last call.
    std::vector<std::string> take() { return std::exchange(journal->lines, {}); }
    /// A host in a room of `capacity` seats: joined, elected, seated.
    void hostRoom(int32_t capacity) {
        // The view must be attached before the messages come, since handling them writes to the
        // seats.
        party->enter(OnlineParty::kLobby, &view());
        zv::shout("SetupPlayerSlots", roomOf(capacity, 1), 11);
        // The user's own id is 11 and its record has no seat, so it is given seat 0. SetHost and
        // AddMyLobbyPlayerData are then in the journal, and a test that checks later messages has
        // to take() them first.
        zv::shout("ReceivedRoomPlayerSlotData", zv::Value(zv::List{record(-1, 11, "empty", 0, "")}), 11);
    }
    std::unique_ptr<RecordingView> recording;
    // A function and not a stored reference, because a test may replace the recording and a
    // reference would then point to the destroyed one.
    RecordingView& view() { return *recording; }
    PartyJournal* journal = nullptr;
    OnlineParty* party = nullptr;
};

TEST_F(OnlinePartyTest, TheHostsSetupOpensSeatsTwoToKAndTheRoomIsMadeForThem) {
    party->enter(OnlineParty::kSetup, &view());
    // The setup begins with a room of four: the host, three open seats and two closed ones.
    EXPECT_THAT(view().statuses(), ElementsAre("player", "empty", "empty", "empty", "closed", "closed"));
    EXPECT_EQ(view().next, "Create");
    EXPECT_EQ(view().instructions,
              "Name your game.\nAdd a password if you want a private game.\nTap a seat to open it to a player or a bot.\n"
              "Tap Create when you are ready.");
    EXPECT_TRUE(view().outlines);
    EXPECT_TRUE(view().nameBoxesHidden);
    EXPECT_TRUE(view().hotseatDisabled);
    // Drops whatever entering the setup sent, so that the first case sees only its own press.
    take();

    // The cases run in order on one widget. Pressing seat index i makes a room of i + 1, whether
    // that opens seats or closes them: index 5 opens all six, and index 1 after it closes four
    // again. Index 0 is the host's own seat, so it sends nothing and the 4 from the case before
    // stands.
    const struct {
        int32_t press;  // seat index 0 to 5
        std::vector<std::string> statuses;
        std::vector<std::string> sent;
        int32_t capacity;
    } cases[] = {
        {2, {"player", "empty", "empty", "closed", "closed", "closed"}, {"PlaySound open_to_human", "UpdateSlot 2 empty"}, 3},
        {5, {"player", "empty", "empty", "empty", "empty", "empty"}, {"PlaySound open_to_human", "UpdateSlot 5 empty"}, 6},
        {1, {"player", "empty", "closed", "closed", "closed", "closed"}, {"PlaySound open_to_human", "UpdateSlot 1 empty"}, 2},
        {3, {"player", "empty", "empty", "empty", "closed", "closed"}, {"PlaySound open_to_human", "UpdateSlot 3 empty"}, 4},
        {0, {"player", "empty", "empty", "empty", "closed", "closed"}, {}, 4},
    };
    view().room = "Friday";
    view().password = "pw";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        party->pressSeat(c.press);
        EXPECT_EQ(view().statuses(), c.statuses);
        EXPECT_EQ(take(), c.sent);
        EXPECT_EQ(party->seatCount(), c.capacity);
        // Pressing Next does not leave the setup by itself, so the loop can go on changing seats
        // and ask for a room again with the new size.
        party->pressNext();
        EXPECT_THAT(take(), ElementsAre("PlaySound click", "CreateGame Friday 'pw' " + std::to_string(c.capacity)));
    }
}

TEST_F(OnlinePartyTest, AnUnnamedRoomIsNamedWithTheTimeAndARefusedNameIsAskedAgain) {
    // The fixed times cover the turns of the twelve-hour clock: 15 becomes 03 PM, hour 0 becomes
    // 12 AM, hour 12 stays 12 but is PM, and 11:59:59 is the last second of AM.
    const struct {
        int h, m, s;
        const char* name;
    } times[] = {{15, 7, 9, "MONEYFLUX Game 03:07:09PM"}, {0, 0, 0, "MONEYFLUX Game 12:00:00AM"},
                 {12, 30, 5, "MONEYFLUX Game 12:30:05PM"}, {11, 59, 59, "MONEYFLUX Game 11:59:59AM"}};
    for (const auto& t : times) {
        std::tm tm{};
        tm.tm_hour = t.h;
        tm.tm_min = t.m;
        tm.tm_sec = t.s;
        EXPECT_EQ(OnlineParty::generatedRoomName(tm), t.name);
    }
    party->enter(OnlineParty::kSetup, &view());
    take();
    party->pressNext();
    // This press uses the current time, so only the form of the name can be checked: hours 01 to
    // 12, minutes and seconds 00 to 59.
    const std::regex stamped("MONEYFLUX Game (0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9](AM|PM)");
    EXPECT_TRUE(std::regex_match(view().room, stamped)) << view().room;
    // The generated name is also written into the room's field, which is why the message can be
    // compared with the view. No seat was pressed, so the size is the initial 4.
    EXPECT_THAT(take(), ElementsAre("PlaySound click", "CreateGame " + view().room + " '' 4"));
    zv::shout("GameNameInUse");
    // A refused name is cleared and the state stays kSetup, so the host can type another and press
    // Next again.
    EXPECT_EQ(view().room, "");
    EXPECT_EQ(party->state(), OnlineParty::kSetup);
    view().room = "Taken";
    party->pressNext();
    EXPECT_THAT(take(), ElementsAre("PlaySound click", "CreateGame Taken '' 4"));
}

TEST_F(OnlinePartyTest, TheHostsLabelCountsUnreadySeatsAndJoiningUsers) {
    hostRoom(4);
    EXPECT_THAT(view().statuses(), ElementsAre("player", "empty", "empty", "empty", "closed", "closed"));
    EXPECT_THAT(take(), ElementsAre("SetHost", "AddMyLobbyPlayerData seat 0 ready 1"));
    EXPECT_TRUE(party->lobbyOwner);
    EXPECT_TRUE(view().locked);
    EXPECT_EQ(view().instructions, "You are the host.\nOpen seats for players or bots.\nTap Begin when everyone is ready.");
    EXPECT_EQ(view().seats[0].readyStatus, 1);

    // The steps build on each other. The unready count, joining users included, runs 0, 1, 1, 2,
    // 1, 0. An announcement alone does not redraw the label, so it still reads "Begin" in the
    // second step and "1 not ready" in the fourth, while the press already goes by the count.
    const struct {
        const char* step;
        std::function<void()> act;
        const char* label;
        bool arrow;
        bool starts;
    } steps[] = {
        {"the host alone", [] {}, "Begin", true, true},
        {"a user joining", [] { zv::shout("UserJoiningSetNotReady"); }, "Begin", true, false},
        {"its seat arrives", [] { zv::shout("ReceivedPlayerSlotData", record(-1, 12, "player", -1, "Ann")); }, "1 not ready", false, false},
        {"a second joining", [] { zv::shout("UserJoiningSetNotReady"); }, "1 not ready", false, false},
        {"Ann is ready", [] { zv::shout("RegisterPlayerReady", 1); }, "1 not ready", false, false},
        {"Bob's seat, ready at once", [] { zv::shout("ReceivedPlayerSlotData", record(-1, 13, "player", 1, "Bob")); }, "0 not ready", false, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(view().next, s.label);
        EXPECT_EQ(view().arrow, s.arrow);
        // Removes what the step itself sent, so that the next check sees only the press.
        take();
        party->pressNext();
        // PreStart goes out before the click sound and carries the number of ready seats: 1 for
        // the host alone, 3 once Ann and Bob are ready. A refused press does not even make a
        // sound.
        if (s.starts) EXPECT_THAT(take(), ElementsAre("PreStart " + std::to_string(party->readyCount()), "PlaySound click"));
        else EXPECT_THAT(take(), ElementsAre());
    }
    EXPECT_THAT(view().statuses(), ElementsAre("player", "remote", "remote", "empty", "closed", "closed"));
    EXPECT_EQ(view().names[1], "Ann");
    EXPECT_EQ(view().types[1], "Ready");
    EXPECT_EQ(party->readyCount(), 3);
    EXPECT_TRUE(logged("got player name Bob"));
}

TEST_F(OnlinePartyTest, AGuestTakesTheFirstFreeSeatDeclaresItselfReadyAndSeesOthersReady) {
    party->enter(OnlineParty::kLobby, &view());
    EXPECT_EQ(view().instructions,
              "Choose your dream.\nTap your name to change it.\nWait for the other players.\nThe host starts the game.");
    EXPECT_EQ(view().title, "Players");
    EXPECT_FALSE(view().outlines);
    // The same message as in hostRoom(), but with two users in the room, so this user is not made
    // its owner.
    zv::shout("SetupPlayerSlots", roomOf(4, 2), 12);
    EXPECT_FALSE(party->lobbyOwner);
    EXPECT_EQ(view().next, "Tap when ready");
    // The server's occupants come in reverse order: this user without a seat, the host in seat 0.
    zv::shout("ReceivedRoomPlayerSlotData",
              zv::Value(zv::List{record(-1, 12, "empty", 0, ""), record(0, 11, "player", 1, "Host")}), 12);
    // "player" marks the seat of this device's own user and "remote" those of others. The host
    // keeps seat 0 although its record came second, and the guest gets index 1.
    EXPECT_THAT(view().statuses(), ElementsAre("remote", "player", "empty", "empty", "closed", "closed"));
    EXPECT_EQ(view().names[0], "Host");
    EXPECT_EQ(view().seats[0].readyStatus, 0) << "the records' readiness is not taken over";
    EXPECT_EQ(view().seats[1].readyStatus, -1);
    EXPECT_THAT(take(), ElementsAre("AddMyLobbyPlayerData seat 1 ready -1"));

    party->pressNext();
    // The 1 is the guest's seat index, not a readiness value.
    EXPECT_THAT(take(), ElementsAre("PlayerReady 1"));
    EXPECT_EQ(view().next, "Waiting for the host");
    EXPECT_FALSE(view().arrow);
    EXPECT_EQ(view().seats[1].readyStatus, -1) << "kept on the guest's own device";
    zv::shout("ReceivedPlayerSlotData", record(-1, 13, "player", -1, "Cy"));
    // Seat 2 is Cy's, the first one free after the host and this guest.
    zv::shout("RegisterPlayerReady", 2);
    EXPECT_TRUE(view().arrow);
    EXPECT_EQ(view().next, "Waiting for the host");
    party->pressNext();
    EXPECT_THAT(take(), ElementsAre("PlayerReady 1")) << "a further press announces it again";

    // The host leaves and the server elects this guest.
    zv::shout("PlayerLeave", user(11));
    zv::shout("SetHost");
    EXPECT_TRUE(party->lobbyOwner);
    // Becoming host makes the own seat ready, as it does for a host from the start. Cy is already
    // at 1 and the old host's seat is empty, so nobody is left to wait for and the label turns to
    // "Begin".
    EXPECT_EQ(view().seats[1].readyStatus, 1);
    EXPECT_EQ(view().next, "Begin");
}

// Seat records come stamped with the seat the server gave their user; a user whose own seat turns
// out to be another's moves to a free one and announces that one as ready.
TEST_F(OnlinePartyTest, AGuestSeatsOthersWhereTheServerSeatedThem) {
    // `records` are shouted in the order given, and `own` is the index of the seat this guest
    // should hold afterwards.
    struct Case {
        const char* name;
        std::vector<zv::Value> records;
        std::vector<std::string> statuses;
        int32_t own;
    };
    // Each case starts with the host in seat 0 and this guest in seat 1 of a room of four. With
    // two who came first, Di takes 2, then Cy's record claims 1, so the guest moves on to 3. Index
    // 5 is closed in this room, so Cy gets 2 instead. When Cy is seen in 3 and then in 2, seat 3
    // is emptied again.
    const std::vector<Case> cases = {
        {"in its own seat", {record(2, 13, "player", -1, "Cy")}, {"remote", "player", "remote", "empty", "closed", "closed"}, 1},
        {"in the seat this guest took", {record(1, 13, "player", -1, "Cy")},
         {"remote", "remote", "player", "empty", "closed", "closed"}, 2},
        {"two who came first", {record(2, 14, "player", -1, "Di"), record(1, 13, "player", -1, "Cy")},
         {"remote", "remote", "remote", "player", "closed", "closed"}, 3},
        {"a seat beyond the room: the first free one", {record(5, 13, "player", -1, "Cy")},
         {"remote", "player", "remote", "empty", "closed", "closed"}, 1},
        {"seen again in another seat", {record(3, 13, "player", -1, "Cy"), record(2, 13, "player", -1, "Cy")},
         {"remote", "player", "remote", "empty", "closed", "closed"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Released before its view is replaced, because the widget still refers to the old one. A
        // fresh pair for each case keeps seats from carrying over.
        party->release();
        recording = std::make_unique<RecordingView>();
        party = zv::create<OnlineParty>();
        party->enter(OnlineParty::kLobby, &view());
        zv::shout("SetupPlayerSlots", roomOf(4, 2), 12);
        zv::shout("ReceivedRoomPlayerSlotData",
                  zv::Value(zv::List{record(-1, 12, "empty", 0, ""), record(0, 11, "player", 1, "Host")}), 12);
        // The name is set both in the shown text and in the record, as the guest's own name, so
        // that a move to another seat can be seen to take it along.
        view().setSeatNameText(1, "Ann");
        view().seats[1].playerName = "Ann";
        take();
        for (const zv::Value& r : c.records) zv::shout("ReceivedPlayerSlotData", r);
        EXPECT_EQ(view().statuses(), c.statuses);
        const PlayerSlot& own = view().seats[static_cast<size_t>(c.own)];
        EXPECT_EQ(own.playerId, 12);
        EXPECT_EQ(own.readyStatus, -1);
        EXPECT_EQ(view().names[static_cast<size_t>(c.own)], "Ann") << "the name the others know";
        // Seat 0 is left out because the host there has id 11. The remaining remote seats belong
        // to Di with 14 or Cy with 13, so an id left behind by a move would be found here.
        for (const PlayerSlot& s : view().seats)
            if (s.slotStatus == "remote" && s.slotIndex > 0) {
                EXPECT_EQ(s.playerId, s.playerName == "Di" ? 14 : 13);
            }
        party->pressNext();
        // Nothing was taken since the records came, so this single line also shows that changing
        // seats sent none of the messages the journal hears.
        EXPECT_THAT(take(), ElementsAre("PlayerReady " + std::to_string(c.own)));
    }
}

TEST_F(OnlinePartyTest, AUserWhoLeavesEmptiesItsSeatsAndAJoiningUserWhoLeavesIsNoLongerCounted) {
    hostRoom(3);
    zv::shout("UserJoiningSetNotReady");
    // The arrival of the seat record turns the joining user into a seated one, so Ann is counted
    // once, not twice.
    zv::shout("ReceivedPlayerSlotData", record(-1, 12, "player", -1, "Ann"));
    EXPECT_EQ(view().next, "1 not ready");
    zv::shout("PlayerLeave", user(12));
    EXPECT_THAT(view().statuses(), ElementsAre("player", "empty", "empty", "closed", "closed", "closed"));
    // Back to 0 and not left at -1; otherwise the empty seat would go on counting as unready.
    EXPECT_EQ(view().seats[1].readyStatus, 0);
    EXPECT_EQ(view().next, "Begin");

    // Announced, then gone before its seat record came: the count falls again.
    zv::shout("UserJoiningSetNotReady");
    EXPECT_EQ(party->unreadyCount(), 1);
    // User 14 holds no seat, so its leave is taken as that of the user who was announced.
    zv::shout("PlayerLeave", user(14));
    EXPECT_EQ(party->userJoining, 0);
    EXPECT_EQ(view().next, "Begin");
    take();
    party->pressNext();
    EXPECT_THAT(take(), ElementsAre("PreStart 1", "PlaySound click"));

    // A seated user's leave does not lower the count of others still joining.
    zv::shout("UserJoiningSetNotReady");
    zv::shout("ReceivedPlayerSlotData", record(-1, 15, "player", 1, "Dee"));
    zv::shout("UserJoiningSetNotReady");
    zv::shout("PlayerLeave", user(15));
    // Dee was found in a seat, so only the seat is emptied. The one still joining keeps the count
    // at 1 and the host waiting.
    EXPECT_EQ(party->userJoining, 1);
    EXPECT_EQ(view().next, "1 not ready");
}

TEST_F(OnlinePartyTest, MalformedUpdatesFromOtherDevicesChangeNothing) {
    hostRoom(4);
    // A copy, not a reference, so that it can be compared with the seats after the messages.
    const auto before = view().statuses();
    // An unknown status for a seat that exists; the next one is a known status for a seat that
    // does not. Both parts of an update have to be valid before a seat is touched.
    zv::shout("NetworkSlotUpdate", "owner", 1);
    zv::shout("NetworkSlotUpdate", "bot", 9);
    zv::shout("NetworkNameUpdate", "Eve", -1);
    // Seats run from 0 to 5, so 6 is the first index past the end.
    zv::shout("RegisterPlayerReady", 6);
    // Seat 7 lies outside the view, and the second record names this user in the seat it already
    // holds, so neither may alter a status.
    zv::shout("ReceivedRoomPlayerSlotData", zv::Value(zv::List{record(7, 20, "player", 0, "X"), record(0, 11, "player", 1, "Me")}), 11);
    EXPECT_EQ(view().statuses(), before);
    EXPECT_TRUE(logged("[OnlineParty] no seat status owner"));
    // A valid update still gets through, which shows that the earlier ones were heard and turned
    // down, not simply missed.
    zv::shout("NetworkSlotUpdate", "bot", 1);
    EXPECT_EQ(view().seats[1].slotStatus, "bot");
}

}  // namespace
