// The zone and its rooms, against the server process: logins, the room list and its events, joins
// with every refusal, public messages and leaving.
#include <gmock/gmock.h>

#include "net/NetFixture.h"

using E = zvp::ServerEvent::Type;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Two clients log in under the same name and must get different ids, so code that tells users
// apart has to use the id. The name itself comes back unchanged.
TEST_F(NetTest, EveryLoginIsItsOwnUserWhateverItsName) {
    Peer& a = peer("Obs1700000000000");
    Peer& b = peer("Obs1700000000000");
    EXPECT_GT(a.id, 0);
    EXPECT_GT(b.id, 0);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.client.mySelf()->name, "Obs1700000000000");

    // Uses rawPeer() because peer() logs in to the zone that exists and expects success, while
    // this client must be refused.
    Peer& c = rawPeer(config());
    c.client.connect();
    ASSERT_TRUE(until([&] { return c.client.connected(); }));
    c.client.login("Obs2", "", "Elsewhere");
    ASSERT_TRUE(until([&] { return c.count(E::LoginError) > 0; }));
    EXPECT_EQ(c.last(E::LoginError)->message, "no such zone");
    // A refused login leaves the client without a user of its own, although it is still connected.
    EXPECT_FALSE(c.client.mySelf());
}

TEST_F(NetTest, RoomsAreCreatedJoinedAndRefusedWithTheirCodes) {
    Peer& owner = peer("owner");
    Peer& guest = peer("guest");
    // Two seats, so owner and guest fill the room and the later "late" client finds it full.
    host(owner, "Table{{0.1.17}}", 2, "s3cret");
    // The lobby hears of the new room and of its first user.
    ASSERT_TRUE(until([&] { return guest.count(E::UserCountChange) > 0; }));
    ASSERT_EQ(guest.client.roomList().size(), 1u);
    // A copy, so the id can still be compared after the client's list changes.
    const zvp::ServerRoom room = guest.client.roomList()[0];
    EXPECT_EQ(room.name, "Table{{0.1.17}}");
    EXPECT_EQ(room.maxUsers, 2);
    EXPECT_TRUE(room.isPasswordProtected);
    EXPECT_EQ(room.userCount, 1);
    EXPECT_EQ(owner.client.lastJoinedRoom()->id, room.id);

    // A second room of that name is refused; the first stays.
    zvp::RoomSettings again;
    // Only the name matches the first room; no password or seat count is set, so the refusal rests
    // on the name alone.
    again.name = "Table{{0.1.17}}";
    guest.client.createRoom(again);
    ASSERT_TRUE(until([&] { return guest.count(E::RoomCreationError) > 0; }));
    EXPECT_EQ(guest.last(E::RoomCreationError)->message, "name in use");

    // A join that must fail and the error code the client should report for it.
    struct Case {
        const char* what;
        const char* room;
        const char* password;
        int32_t code;
    };
    // A missing room gives 22. A wrong password and none at all both give 21, so the code does not
    // tell the two apart.
    for (const Case& c : {Case{"missing", "Nowhere{{0.1.17}}", "", 22}, Case{"wrong password", "Table{{0.1.17}}", "guess", 21},
                          Case{"no password", "Table{{0.1.17}}", "", 21}}) {
        SCOPED_TRACE(c.what);
        // Join errors pile up in the guest's events. Without the count, the second case would be
        // satisfied by the error of the first.
        const size_t before = guest.count(E::RoomJoinError);
        guest.client.joinRoom(c.room, c.password);
        ASSERT_TRUE(until([&] { return guest.count(E::RoomJoinError) > before; }));
        EXPECT_EQ(guest.last(E::RoomJoinError)->code, c.code);
    }
    join(guest, "Table{{0.1.17}}", "s3cret");
    // Exactly one RoomJoin after four attempts: the three refused ones produced none.
    EXPECT_EQ(guest.count(E::RoomJoin), 1u);
    EXPECT_EQ(guest.client.lastJoinedRoom()->userCount, 2);
    ASSERT_TRUE(until([&] { return owner.count(E::UserEnterRoom) > 0; }));
    EXPECT_EQ(owner.last(E::UserEnterRoom)->user.id, guest.id);

    Peer& late = peer("late");
    late.client.joinRoom("Table{{0.1.17}}", "s3cret");
    ASSERT_TRUE(until([&] { return late.count(E::RoomJoinError) > 0; }));
    // The password was right and both seats are taken, so 20 stands for a full room.
    EXPECT_EQ(late.last(E::RoomJoinError)->code, 20);
    // Passwords are neither logged nor sent back.
    EXPECT_THAT(server->log(), Not(HasSubstr("s3cret")));
    // Goes through everything the guest was sent, the room's list entry and its join included, not
    // just the last event.
    for (const auto& e : guest.events) EXPECT_THAT(e.params.describe(), Not(HasSubstr("s3cret")));
}

TEST_F(NetTest, TheClientSaysNothingUnlessAskedAndNeverASecret) {
    Peer& quiet = peer("quiet");
    host(quiet, "Quiet{{0.1.17}}", 2, "hush");
    // gtest builds the message only when the check fails, and then there is at least one line, so
    // the index is never used on an empty vector.
    EXPECT_TRUE(quiet.logLines.empty()) << quiet.logLines[0];

    zvp::ServerConfig c = config();
    // The debug setting is what separates this client from the quiet one, which logged nothing.
    c.debug = true;
    Peer& chatty = rawPeer(c);
    chatty.client.connect();
    ASSERT_TRUE(until([&] { return chatty.client.connected(); }));
    chatty.client.login("chatty", "p4ssw0rd", "Zelvane");
    ASSERT_TRUE(until([&] { return chatty.count(E::Login) > 0; }));
    chatty.client.joinRoom("Quiet{{0.1.17}}", "hush");
    // The join succeeds, so the room password really was sent; its absence from the logs is not
    // for want of use.
    ASSERT_TRUE(until([&] { return chatty.count(E::RoomJoin) > 0; }));
    // An empty log would pass the loop below without checking anything.
    ASSERT_FALSE(chatty.logLines.empty());
    // The join that carried the password must itself be logged, which makes the search for "hush"
    // below worthwhile.
    EXPECT_THAT(chatty.logLines, testing::Contains(HasSubstr("sent joinRoom")));
    for (const std::string& line : chatty.logLines) {
        EXPECT_THAT(line, Not(HasSubstr("p4ssw0rd")));
        EXPECT_THAT(line, Not(HasSubstr("hush")));
    }
    EXPECT_THAT(server->log(), Not(HasSubstr("p4ssw0rd")));
    EXPECT_THAT(server->log(), Not(HasSubstr("hush")));
}

TEST_F(NetTest, LeavingTellsTheRoomAndTheLobbyAndAnEmptyRoomGoes) {
    Peer& a = peer("a");
    Peer& b = peer("b");
    Peer& lobby = peer("lobby");
    host(a, "Leaving{{0.1.17}}");
    join(b, "Leaving{{0.1.17}}");
    // The empty test comes first because the list starts without rooms and [0] would then be out
    // of range. Waiting for two users also makes the later wait for one a real change.
    ASSERT_TRUE(until([&] { return !lobby.client.roomList().empty() && lobby.client.roomList()[0].userCount == 2; }));
    // Read while the room exists; both leaves and the check of the removal event use it.
    const int32_t id = a.client.lastJoinedRoom()->id;

    b.client.leaveRoom(id);
    ASSERT_TRUE(until([&] { return a.count(E::UserExitRoom) > 0; }));
    EXPECT_EQ(a.last(E::UserExitRoom)->user.id, b.id);
    EXPECT_TRUE(b.client.joinedRooms().empty());
    // Indexing needs no guard here, since a is still inside and keeps the room in the list.
    ASSERT_TRUE(until([&] { return lobby.client.roomList()[0].userCount == 1; }));
    // Back in the lobby, b gets the list it missed and the events from now on.
    a.client.leaveRoom(id);
    // a is the last one in, so its leaving empties the room and removes it.
    ASSERT_TRUE(until([&] { return lobby.count(E::RoomRemoved) > 0 && b.count(E::RoomRemoved) > 0; }));
    EXPECT_EQ(lobby.last(E::RoomRemoved)->room.id, id);
    EXPECT_TRUE(lobby.client.roomList().empty());
    EXPECT_TRUE(b.client.roomList().empty());
    // A user in a game room hears nothing of the lobby.
    host(a, "Busy{{0.1.17}}");
    // host() has returned for a, so a is inside "Busy" before "Other" is made. If lobby events
    // still reached it, its RoomAdded count would be three: "Leaving", "Busy" and "Other".
    host(lobby, "Other{{0.1.17}}");
    settle();
    EXPECT_EQ(a.count(E::RoomAdded), 2u);  // its own two rooms, made from the lobby
}

TEST_F(NetTest, ALongRoomListComesInPagesBeforeTheLogin) {
    // More rooms than one page holds, each with its maker inside.
    for (int i = 0; i < 230; ++i) {
        // A new client for each room, because its maker must stay inside to keep it alive. Each
        // peer() call also polls all the earlier makers while it waits.
        Peer& p = peer("maker" + std::to_string(i));
        zvp::RoomSettings s;
        s.name = "Room" + std::to_string(i) + "{{0.1.17}}";
        p.client.createRoom(s);
    }
    // The loop does not wait for the rooms themselves, so the last maker's join is awaited before
    // anybody looks at the list.
    ASSERT_TRUE(until([&] { return peers.back()->client.lastJoinedRoom().has_value(); }));
    Peer& late = peer("late");
    ASSERT_EQ(late.count(E::Login), 1u);
    // peer() returns as soon as the Login event is seen and nothing is polled in between, so all
    // 230 rooms must have been in the list by then.
    ASSERT_EQ(late.client.roomList().size(), 230u);
    // First and last entry show that the pages were joined in order of creation.
    EXPECT_EQ(late.client.roomList().front().name, "Room0{{0.1.17}}");
    EXPECT_EQ(late.client.roomList().back().name, "Room229{{0.1.17}}");
    // A room that nobody is in would never go: the maker must join it.
    zvp::RoomSettings empty;
    empty.name = "Empty{{0.1.17}}";
    // With this off the maker would stay outside, and the server refuses the room.
    empty.joinAtOnce = false;
    late.client.createRoom(empty);
    ASSERT_TRUE(until([&] { return late.count(E::RoomCreationError) > 0; }));
    EXPECT_EQ(late.last(E::RoomCreationError)->message, "a room is joined by its maker");
}

TEST_F(NetTest, PublicMessagesReachEveryoneInTheRoomTheSenderToo) {
    Peer& a = peer("a");
    Peer& b = peer("b");
    Peer& outside = peer("outside");
    host(a, "Chat{{0.1.17}}");
    join(b, "Chat{{0.1.17}}");
    // The Cyrillic part checks that text beyond ASCII passes through both directions unchanged.
    b.client.sendPublicMessage("hello Привет");
    ASSERT_TRUE(until([&] { return a.count(E::PublicMessage) > 0 && b.count(E::PublicMessage) > 0; }));
    for (Peer* p : {&a, &b}) {
        EXPECT_EQ(p->last(E::PublicMessage)->message, "hello Привет");
        // The sender's own copy names b as well, so a client can treat it like anyone else's
        // message.
        EXPECT_EQ(p->last(E::PublicMessage)->user.id, b.id);
    }
    // "outside" is logged in but in no room; the pause lets a leaked message show up.
    settle();
    EXPECT_EQ(outside.count(E::PublicMessage), 0u);
}

TEST_F(NetTest, UnstartedGamesAreListedOnceByPassword) {
    Peer& a = peer("a");
    Peer& b = peer("b");
    Peer& c = peer("c");
    Peer& asker = peer("asker");
    host(a, "Open{{0.1.17}}");
    host(b, "Locked{{0.1.17}}", 6, "pw");
    host(c, "Started{{0.1.17}}");
    c.client.sendExtensionRequest("announce", relay("prestartGame", zvp::ServerObject().putInt("userCount", 1)));
    // c and asker use separate connections, so without this wait the search could reach the server
    // before the start did.
    ASSERT_TRUE(until([&] { return !c.commands("serverStartGame").empty(); }));
    asker.client.sendExtensionRequest("findUnstartedGames", {});
    ASSERT_TRUE(until([&] { return !asker.commands("foundUnstartedGames").empty(); }));
    const zvp::ServerEvent* found = asker.commands("foundUnstartedGames")[0];
    EXPECT_EQ(found->sender, zvp::ServerEvent::kServerSender);
    // ElementsAre matches the whole list: one open room here, one locked room below, and the
    // started one in neither.
    EXPECT_THAT(*found->params.getIntArray("gameIds"), ElementsAre(a.client.lastJoinedRoom()->id));
    EXPECT_THAT(*found->params.getIntArray("passwordGameIds"), ElementsAre(b.client.lastJoinedRoom()->id));
    // The lobby dropped the started game's row; nobody joins it any more.
    ASSERT_FALSE(asker.commands("removeGame").empty());
    EXPECT_EQ(*asker.commands("removeGame")[0]->params.getText("gameName"), "Started{{0.1.17}}");
    asker.client.joinRoom("Started{{0.1.17}}", "");
    // The refusal to join a started game is awaited as an extension command.
    ASSERT_TRUE(until([&] { return !asker.commands("notifyGameJoinFailed").empty(); }));
    EXPECT_EQ(asker.count(E::RoomJoin), 0u);
}

TEST_F(NetTest, StopsCleanlyOnSigterm) {
    Peer& a = peer("a");
    host(a, "Stop{{0.1.17}}");
    EXPECT_EQ(server->stop(std::chrono::seconds(5)), 0);
    // The counts are a alone in the one room it made.
    EXPECT_THAT(server->log(), HasSubstr("stopping on SIGTERM with 1 users in 1 rooms"));
    // a is polled again only after the server has stopped, so the reason "shutdown" must have been
    // sent before the connection closed.
    ASSERT_TRUE(until([&] { return a.count(E::ConnectionLost) > 0; }));
    EXPECT_EQ(a.last(E::ConnectionLost)->message, "shutdown");
}
