// The online lobby as a player sees it, drawn offscreen on the shipped content: the game itself
// connects to the game server, started as its own process on loopback, where two other clients
// have opened games; the lobby lists them, a locked game is picked by a click, a wrong password is
// refused by the server and the banner says so. Each step is saved as a picture in the build folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "ShellFixture.h"
#include "StandInScreens.h"
#include "app/Flow.h"
#include "app/Launcher.h"
#include "network/GameServerConnector.h"
#include "network/ServerValues.h"
#include "platform/Image.h"
#include "platform/Screenshot.h"
#include "platform/display/DisplayObject.h"
#include "platform/gpu2d/Framework.h"
#include "platform/net/ServerClient.h"
#include "server/ServerProcess.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "views/LobbyListItem.h"
#include "views/ScrollableView.h"
#include "widgets/LobbyListWidget.h"
#include "widgets/LobbyMessageWidget.h"
#include "widgets/LobbyWidget.h"
#include "widgets/OnlineParty.h"
#include "widgets/PartyManipulatorWidget.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvScreenT.h"

namespace {

namespace fs = std::filesystem;

// Runs the game against a real server process. A test calls prepareGame() first, then boots from
// the copied folder, and opens the other clients' games with open(). From then on it waits through
// settle(), which keeps those clients polled while the game runs.
class LobbyPicturesTest : public ShellFixture {
protected:
    // The game goes down first, while its server still runs; then the other clients leave, the
    // server stops and the copied folder is removed. The checks for a null server and an empty
    // path cover a test that ended before prepareGame() had set them.
    void TearDown() override {
        ShellFixture::TearDown();
        for (auto& c : others) c->disconnect();
        others.clear();
        if (server) server->stop();
        if (!game.empty()) fs::remove_all(game);
    }
    /// The shipped game in a folder of its own, its settings pointing at the test's server.
    void prepareGame() {
        // The server has to run before the settings are written, because its two ports are asked
        // from the running process.
        server = std::make_unique<zvs::ServerProcess>(zvs::serverExecutable());
        ASSERT_TRUE(server->ok()) << server->log();
        // The process id keeps test runs at the same time apart. A folder left by an earlier
        // process with the same id is removed before the copy.
        game = fs::temp_directory_path() / ("zv_lobby_pictures_" + std::to_string(getpid()));
        fs::remove_all(game);
        fs::create_directories(game);
        // A copy, so that writing the server's address below leaves the build folder's own data as
        // it is.
        fs::copy(buildFolder() / "data", game / "data", fs::copy_options::recursive);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the game is booted and reads it.
        std::ofstream(game / "data" / GameServerConnector::kConfigFile)
            << "<GameServerConfig><ip>127.0.0.1</ip><port>" << server->port() << "</port><zone>Zelvane</zone>"
            << "<httpPort>" << server->httpPort() << "</httpPort><httpTunnelPollingRate>20</httpTunnelPollingRate>"
            << "</GameServerConfig>";
    }
    /// Another device of this version in a game of its own.
    zvp::ServerClient& open(const std::string& name, const std::string& password, int32_t seats) {
        // The client is driven by its own events: the connection leads to the login, the login to
        // the room, and joining the room to the seat request. Only then is `in` set, so on return
        // the game is open with its first seat asked for.
        zvp::ServerConfig c;
        c.ip = "127.0.0.1";
        c.port = server->port();
        c.httpPort = server->httpPort();
        c.zone = "Zelvane";
        others.push_back(std::make_unique<zvp::ServerClient>(false));
        // The reference stays valid when later calls grow the vector, because the vector holds
        // pointers and the clients themselves do not move.
        zvp::ServerClient& client = *others.back();
        client.setConfig(c);
        bool in = false;
        client.setListener([&](const zvp::ServerEvent& e) {
            if (e.type == zvp::ServerEvent::Type::Connection && e.success) client.login("Obs" + name, "", "Zelvane");
            if (e.type == zvp::ServerEvent::Type::Login) {
                zvp::RoomSettings s;
                // The version in double braces is part of the room's name on the server. The lobby
                // shows "Friday" without it.
                s.name = name + "{{" + Launcher::version + "}}";
                s.password = password;
                s.maxUsers = seats;
                s.isGame = true;
                client.createRoom(s);
            }
            if (e.type == zvp::ServerEvent::Type::RoomJoin) {
                // Its host takes the first seat, as the game does.
                zv::Record seat{{"slotStatus", zv::Value(std::string("player"))},
                                {"playerName", zv::Value(std::string("Maya"))},
                                {"readyStatus", zv::Value(1)}};
                zvp::ServerObject request;
                // The seat is turned into the server's own form before it is sent. The name "Maya"
                // is what a guest later reads in the first seat.
                request.putText("commandType", "addNewSlotData").putObject("NewPlayerSlot", ServerValues::seat(zv::Value(seat)));
                client.sendExtensionRequest("broadcast", request);
                in = true;
            }
        });
        client.connect();
        EXPECT_TRUE(runUntil([&] {
            for (auto& o : others) o->poll();
            return in;
        }, 5000)) << name;
        // The listener holds references to this call's locals, `in` among them, so it must be gone
        // before they are.
        client.setListener(nullptr);
        return client;
    }
    // Runs the game until the condition holds or the time is up, polling the other clients on each
    // check. With a condition that is never true it is a plain wait, used to let slides and cards
    // come to rest before a picture is taken.
    bool settle(const std::function<bool()>& done, double ms) {
        return runUntil([&] {
            for (auto& o : others) o->poll();
            return done();
        }, ms);
    }
    void clickRow(size_t i) {
        // A row that is missing or of another kind gives null here and stops the click with a
        // failure.
        auto* r = dynamic_cast<LobbyListItem*>(live<LobbyListWidget>()->list()->row(i));
        ASSERT_NE(r, nullptr);
        auto& hit = r->scene->node("hit")->content();
        const zvp::Rect b = hit->localBounds();
        // The centre is worked out in the row's own coordinates and then turned into stage
        // coordinates, which is where a click lands.
        const zvp::Point p = hit->localToGlobal({b.x + b.width / 2, b.y + b.height / 2});
        click(p.x, p.y);
    }

    // The widget is looked up on each press, since a change of screen brings a new one.
    void pressParty(const std::string& id) {
        const auto [x, y] = centreOfInput(live<PartyManipulatorWidget>(), id);
        click(x, y);
    }
    // False means only that there is no GL context, on which the test skips. A start-up that does
    // not finish is recorded as a failure, but the answer is still true.
    bool booted() {
        bootGame(game, "data", 1024, 768, true);
        if (!runtime->hasGl()) return false;
        EXPECT_TRUE(runUntil([] { return live<Flow>() && live<Flow>()->loadCount() == 3; })) << "start-up did not finish";
        return true;
    }

    std::unique_ptr<zvs::ServerProcess> server;
    std::vector<std::unique_ptr<zvp::ServerClient>> others;
    fs::path game;
};

TEST_F(LobbyPicturesTest, TheLobbyListsTheServersGamesAndRefusesAWrongPassword) {
    prepareGame();
    bootGame(game, "data", 1024, 768, true, [] { zv::registerType("PartySetupScreen", StandInPartySetup::staticClass()); });
    if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
    ASSERT_TRUE(runUntil([] { return live<Flow>() && live<Flow>()->loadCount() == 3; })) << "start-up did not finish";
    open("Friday", "sesame", 4);
    open("Saturday", "", 3);

    // The way in: the party set-up's back action in an online state sends this word.
    zv::shout("FlowAlert", "continue");
    zv::shout("FlowAlert", "backToOnlineGameSelect");
    ASSERT_EQ(zvScreenT::current()->classInfo().name(), "OnlineGamesScreen");
    LobbyListWidget* list = live<LobbyListWidget>();
    auto row = [&](size_t i) { return dynamic_cast<LobbyListItem*>(list->list()->row(i)); };
    // Row 0 is the row for a new game, so a filled row 2 means that both other games have arrived.
    ASSERT_TRUE(settle([&] { return row(2) && !row(2)->empty; }, 8000)) << "no room list from the server";
    settle([] { return false; }, 2500);  // the dream cards land
    // One user, the host, out of the four seats asked for; the password makes it a locked game.
    EXPECT_EQ(row(1)->labelText(), " \u2022 [1/4] Friday [LOCKED]");
    EXPECT_EQ(row(2)->labelText(), " \u2022 [1/3] Saturday");
    const zvp::Image lobby = shoot("online_lobby");
    // The lowest byte of the pixel has to be above 176, bright enough for paper; a scene that was
    // not drawn would leave it dark.
    const uint32_t paper = rgb(lobby, 512, 180);
    EXPECT_GT(paper & 0xFF, 0xB0) << std::hex << paper << ": the paper card";

    clickRow(1);
    LobbyWidget* w = live<LobbyWidget>();
    EXPECT_TRUE(w->passwordRowShown());
    // Time for the join tab to slide out, so that it can be clicked further down.
    settle([] { return false; }, 800);
    EXPECT_TRUE(w->joinShown);
    // The wrong password, typed as runtime text events, is refused by the server.
    tnNativeTextNode* field = w->passwordField();
    const zvp::Rect b = field->content()->localBounds();
    const zvp::Point p = field->content()->localToGlobal({b.x + 10, b.y + b.height / 2});
    click(p.x, p.y);
    type("guess");
    const auto [jx, jy] = centreOfInput(w, "next");
    click(jx, jy);
    LobbyMessageWidget* banner = live<LobbyMessageWidget>();
    // The refusal comes from the server over the network, so the banner is watched rather than
    // read at once.
    ASSERT_TRUE(settle([&] { return banner->notification() == "password"; }, 5000)) << "no refusal";
    settle([] { return false; }, 700);
    EXPECT_EQ(w->selectedRoomPassword, "guess");
    EXPECT_EQ(zvScreenT::current()->classInfo().name(), "OnlineGamesScreen") << "the player stays in the lobby";
    shoot("online_lobby_refused");
}

TEST_F(LobbyPicturesTest, TheHostsSetUpAndLobbyAndAGuestsLobby) {
    prepareGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
    open("Saturday", "", 3);
    zv::shout("FlowAlert", "continue");
    ASSERT_EQ(zvScreenT::current()->classInfo().name(), "PartySetupScreen");
    zv::shout("FlowAlert", "backToOnlineGameSelect");
    LobbyListWidget* list = live<LobbyListWidget>();
    // The lambda holds `list` by reference, so once `list` is set to the widget of a later lobby,
    // row() reads from that one.
    auto row = [&](size_t i) { return dynamic_cast<LobbyListItem*>(list->list()->row(i)); };
    ASSERT_TRUE(settle([&] { return row(1) && !row(1)->empty; }, 8000)) << "no room list from the server";

    // The create-new row leads to the host's set-up; seat 3's frame closes seats 4 to 6.
    clickRow(0);
    ASSERT_EQ(zvScreenT::current()->classInfo().name(), "PartySetupScreen");
    PartyManipulatorWidget* party = live<PartyManipulatorWidget>();
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->manipulatorState, "onlinePartySetup");
    pressParty("p3Frame");
    EXPECT_EQ(party->onlineParty()->seatCount(), 3);
    settle([] { return false; }, 2500);
    shoot("online_host_setup");

    // Next asks the server for the room; its join brings the host's lobby.
    pressParty("nextBtn");
    // The widget is looked up anew in each round, because the join replaces the party screen and
    // there may be none for a moment. The room is ready when this device owns it and sits in the
    // first seat.
    ASSERT_TRUE(settle([&] {
        auto* p = live<PartyManipulatorWidget>();
        return p && p->manipulatorState == "onlinePartyLobby" && p->lobbyOwner && p->playerSlots[0].slotStatus == "player";
    }, 8000)) << "no room";
    party = live<PartyManipulatorWidget>();
    // Slots count from zero, so index 3 is the fourth seat, the first one beyond the three chosen.
    EXPECT_EQ(party->playerSlots[3].slotStatus, "closed") << "a room of three seats";
    EXPECT_EQ(party->text("nextText")->text(), "Begin");
    settle([] { return false; }, 2500);
    shoot("online_host_lobby");

    // Back to the lobby, and in as a guest of the other game.
    zv::shout("FlowAlert", "backToOnlineGameSelect");
    // The lobby was built anew, so the pointer from the first visit must not be used any more.
    list = live<LobbyListWidget>();
    // The row is matched by name, since a filled row alone would not tell whose game it shows.
    ASSERT_TRUE(settle([&] { return row(1) && row(1)->labelText().find("Saturday") != std::string::npos; }, 8000));
    clickRow(1);
    const auto [jx, jy] = centreOfInput(live<LobbyWidget>(), "next");
    click(jx, jy);
    // The host has seat 0, so a guest is seated once its own id is above zero and one slot is
    // marked as this device's player.
    ASSERT_TRUE(settle([&] {
        auto* p = live<PartyManipulatorWidget>();
        return p && p->manipulatorState == "onlinePartyLobby" && p->localPlayerId > 0 &&
               std::any_of(p->playerSlots.begin(), p->playerSlots.end(), [](const PlayerSlot& s) { return s.slotStatus == "player"; });
    }, 8000)) << "not seated as a guest";
    party = live<PartyManipulatorWidget>();
    EXPECT_FALSE(party->lobbyOwner);
    // A seat's status depends on who looks: the host sent "player" for its own seat, and the guest
    // sees that same seat as "remote".
    EXPECT_EQ(party->playerSlots[0].slotStatus, "remote") << "the other game's host";
    EXPECT_EQ(party->playerSlots[0].playerName, "Maya");
    EXPECT_EQ(party->playerSlots[1].slotStatus, "player");
    // The other game was opened with three seats, so the fourth is closed for its guests too.
    EXPECT_EQ(party->playerSlots[3].slotStatus, "closed");
    EXPECT_EQ(party->text("nextText")->text(), "Tap when ready");
    settle([] { return false; }, 2500);
    shoot("online_guest_lobby");
}

}  // namespace
