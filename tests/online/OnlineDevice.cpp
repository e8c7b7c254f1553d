// One device of an online game, as its own process: the game's connector, its rule engine and the
// rules of the party's online states, headless on a manual clock, with a recording party view in
// place of the widget's nodes, the headless table in place of the board and a scripted card
// dialog for this device's own player. It hosts or joins the room named on its command line and
// writes what it lived through to standard output, one line an event:
//   ROOM, LISTED (a guest found its room), REFUSED <kind>, SEATED <seat>, GUEST <name> (on the host), START, SEATS <seat:name ...>,
//   BEGIN <players>, TURN <n> <who takes it>, CHAT <line>, LEFT <line>, VANISH <card> (it dies in
//   its own turn), END <kind>, BOARD <every player's place, track, passive income and expenses>,
//   BANKRUPT <every player's bankruptcy count> and WINNER <name>.
// Every run is bounded in wall time; the test that starts it reads the lines.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/DataLoader.h"
#include "app/Launcher.h"
#include "app/Report.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "network/GameServerConnector.h"
#include "platform/NativeAlert.h"
#include "support/CardScript.h"
#include "support/HeadlessTable.h"
#include "support/ShippedContent.h"
#include "widgets/IPartyView.h"
#include "widgets/OnlineParty.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/zv.h"
#include "zelvane/zvApp.h"

namespace {

void say(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

/// The party widget's seats and texts without nodes.
class SeatsView : public IPartyView {
public:
    SeatsView() {
        for (int32_t i = 0; i < kSeats; ++i) seats[static_cast<size_t>(i)].slotIndex = i;
    }
    PlayerSlot* seat(int32_t i) override { return &seats[static_cast<size_t>(i)]; }
    void setSeatStatus(int32_t i, const std::string& status) override {
        PlayerSlot& s = seats[static_cast<size_t>(i)];
        s.slotStatus = status;
        if (status == "empty") s.playerName.clear();
        if (status == "player") s.playerName = name;
        // Every seated player gets a dream, as the widget draws one; here by the seat.
        if (status == "player" || status == "remote") {
            const zv::List dreams = zv::Globals::get("dreams").asList();
            if (dreams.size() > 0) {
                s.dreamId = (i * 5) % static_cast<int32_t>(dreams.size());
                s.dream = dreams.at(static_cast<size_t>(s.dreamId))["id"].toString();
            }
        }
    }
    void setSeatTypeText(int32_t, const std::string&) override {}
    std::string seatNameText(int32_t i) override { return seats[static_cast<size_t>(i)].playerName; }
    void setSeatNameText(int32_t i, const std::string& t) override { seats[static_cast<size_t>(i)].playerName = t; }
    void hideNameBoxes() override {}
    void disableHotseatPlayers() override {}
    void setTitle(const std::string&) override {}
    void setInstructions(const std::string&) override {}
    void setNextText(const std::string& t) override { next = t; }
    void setNextArrowShown(bool) override {}
    void showRoomOutlines(bool) override {}
    std::string roomName() override { return room; }
    void setRoomName(const std::string& t) override { room = t; }
    std::string roomPassword() override { return password; }
    void lockRoomFields() override {}

    std::array<PlayerSlot, kSeats> seats;
    std::string name, next, room, password;
};

struct Options {
    std::string role = "guest";  // host or guest
    std::string name = "Device";
    std::string room = "Friday";
    std::string password;
    std::string wrongPassword;  // tried first when given
    std::string data = ".";
    std::string startFile;  // the host starts, a guest joins, once this file exists (when given)
    uint64_t seed = 1;
    int32_t seats = 3;
    int32_t turnCap = 300;
    int32_t vanishOnTurn = -1;  // from that turn on, the process dies in its own player's turn
    // Pieces take the board's time to arrive (else they arrive at once). Each device's manual clock
    // runs at its own pace, so a mirrored move may still be on its way when its turn has ended.
    bool waits = false;
    double seconds = 90;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--role") o.role = v;
        else if (k == "--name") o.name = v;
        else if (k == "--room") o.room = v;
        else if (k == "--password") o.password = v;
        else if (k == "--wrong-password") o.wrongPassword = v;
        else if (k == "--data") o.data = v;
        else if (k == "--start-file") o.startFile = v;
        else if (k == "--seed") o.seed = std::stoull(v);
        else if (k == "--seats") o.seats = std::stoi(v);
        else if (k == "--turns") o.turnCap = std::stoi(v);
        else if (k == "--vanish-on-turn") o.vanishOnTurn = std::stoi(v);
        else if (k == "--waits") o.waits = v == "on";
        else if (k == "--seconds") o.seconds = std::stod(v);
    }
    return o;
}

Options options;

}  // namespace

/// Plays this device's part: hosts or joins, takes its seat, declares itself ready, starts the
/// game on the host, answers its own player's cards and reports.
class OnlineDevice : public zvElement {
    ZV_CLASS(OnlineDevice, zvElement)
public:
    void onRoomListUpdate(const zv::Value& rooms) {
        if (options.role == "host") {
            if (hosting_) return;
            hosting_ = true;
            enter(OnlineParty::kSetup);
            // Seats 2 to k open, the rest closed: a room for `seats` users.
            party_->pressSeat(options.seats - 1);
            view_->room = options.room;
            view_->password = options.password;
            party_->pressNext();
            return;
        }
        for (const zv::Value& r : rooms.asList().items()) considerRoom(r);
    }
    void onNetworkRoomAdded(const zv::Value& room) {
        if (options.role != "host") considerRoom(room);
    }
    void onPasswordIncorrect() {
        say("REFUSED password");
        tryJoin(options.password);
    }
    void onShowNotification(const std::string& kind) {
        if (kind == "gameFull" || kind == "gameMissing") {
            say("REFUSED " + kind);
            done = true;
        }
    }
    void onFlowAlert(const std::string& word) {
        if (word == "joinOnlineGame") {
            // The flow rebuilds the party widget for the room.
            enter(OnlineParty::kLobby);
            if (options.role == "host") say("ROOM");
        } else if (word == "LostConnection") {
            closed = true;
        } else if (word == "beginOnlineGame") {
            // The seating as this device saw it when the game began.
            std::string seating;
            if (view_)
                for (const PlayerSlot& s : view_->seats)
                    if (s.slotStatus == "player" || s.slotStatus == "remote")
                        seating += " " + std::to_string(s.slotIndex) + ":" + s.playerName;
            say("SEATS" + seating);
            if (party_) party_->release();
            party_ = nullptr;
            began_ = true;
        }
    }
    void onAddMyLobbyPlayerData(const zv::Value& seat) {
        say("SEATED " + std::to_string(seat["slotIndex"].toInt()));
        // A guest declares itself ready once its seat is on its way to the others.
        if (party_ && !party_->lobbyOwner) action()->delayMS(300, "ready");
        checkStart();
    }
    void ready() {
        if (party_) party_->pressNext();
    }
    // The party hears these after this device does: the start is looked at on the next tick.
    void onRegisterPlayerReady(int32_t) { action()->delayF(1, "checkStart"); }

    void onReceivedPlayerSlotData(const zv::Value& seat) {
        if (party_ && party_->lobbyOwner) say("GUEST " + seat["playerName"].toString());
        action()->delayF(1, "checkStart");
    }
    void onServerGameStart() {
        // What the party widget does at the start: every seat with its name, to the player factory.
        zv::List seats;
        for (PlayerSlot& s : view_->seats) seats.push(s.toRecord());
        shout(ZV_MSG("PartySet"), seats);
    }
    void onBeginGame(bool online) {
        if (!online) return;
        std::string names;
        for (const zv::Value& v : factory()->players.items())
            if (auto* p = v.as<Player>()) names += (names.empty() ? "" : ",") + p->playerName();
        say("BEGIN " + names);
        shout(ZV_MSG("SendPublicMessage"), "hello from " + options.name);
    }
    void onNextPlayer() {
        // The session has passed the turn on by now: the player named takes it.
        Player* p = session()->activePlayer();
        say("TURN " + std::to_string(++turns_) + " " + (p ? p->playerName() : std::string("none")));

    }
    void onLogNetworkAction(const std::string& text) {
        if (text.find("hello from") != std::string::npos) say("CHAT " + text);
    }
    void onLocalLogAction(const std::string& text) { say("LEFT " + text); }
    void onShowCard(const std::string& kind, zv::Value, zv::Value) {
        if (kind != "dreamwin" && kind != "passivewin" && kind != "gameover") return;
        if (ended_) return;
        ended_ = true;
        // What the protocol mirrors: places, tracks, passive incomes and total expenses; cash and
        // assets travel only in the records the game starts from, so the rest is each device's own.
        std::string board, counts;
        for (const zv::Value& v : factory()->players.items())
            if (auto* p = v.as<Player>()) {
                board += " " + p->playerName() + ":" + std::to_string(p->boardPosition()) + (p->fastTrack() ? "F" : "R") +
                         ":" + std::to_string(p->passiveIncome()) + ":" + std::to_string(p->totalExpenses());
                counts += " " + p->playerName() + ":" + std::to_string(p->bankruptCount());
            }
        say("END " + kind);
        say("BOARD" + board);
        say("BANKRUPT" + counts);
        Player* w = session()->activePlayer();
        say("WINNER " + (w ? w->playerName() : std::string("none")));
        done = true;
    }

    bool done = false;
    /// The connection is down (asked for, or lost).
    bool closed = false;
    CardScript script;
    bool began() const { return began_; }
    int32_t turns() const { return turns_; }

private:
    static GameSession* session() { return static_cast<GameSession*>(zvFactory::singletonOf(GameSession::staticClass())); }
    static PlayerFactory* factory() {
        return static_cast<PlayerFactory*>(zvFactory::singletonOf(PlayerFactory::staticClass()));
    }
    void enter(const char* state) {
        if (party_) party_->release();
        view_ = std::make_unique<SeatsView>();
        view_->name = options.name;
        party_ = create<OnlineParty>();
        party_->enter(state, view_.get());
    }
    void considerRoom(const zv::Value& room) {
        if (asked_ || room["name"].toString() != options.room + "{{" + Launcher::version + "}}") return;
        asked_ = true;
        roomName_ = room["name"].toString();
        say("LISTED");
        firstJoin();
    }
public:
    /// A guest given a start file joins once it exists: several guests join at the same moment.
    void firstJoin() {
        if (!options.startFile.empty() && access(options.startFile.c_str(), F_OK) != 0) {
            action()->delayMS(5, "firstJoin");
            return;
        }
        tryJoin(options.wrongPassword.empty() ? options.password : options.wrongPassword);
    }

private:
    void tryJoin(const std::string& password) { shout(ZV_MSG("AttemptJoin"), roomName_, password); }
public:
    void checkStart() {
        if (!party_ || !party_->lobbyOwner || started_) return;
        int32_t seated = 0;
        for (PlayerSlot& s : view_->seats) seated += s.slotStatus == "player" || s.slotStatus == "remote" ? 1 : 0;
        if (seated < options.seats || party_->unreadyCount() != 0) return;
        if (!options.startFile.empty() && access(options.startFile.c_str(), F_OK) != 0) {
            action()->delayMS(100, "checkStart");
            return;
        }
        started_ = true;
        say("START");
        party_->pressNext();
    }

private:
    std::unique_ptr<SeatsView> view_;
    OnlineParty* party_ = nullptr;
    bool hosting_ = false, asked_ = false, started_ = false, began_ = false, ended_ = false;
    std::string roomName_;
    int32_t turns_ = 0;
};

ZV_REGISTER(OnlineDevice, "tests", zv::IListener)
void OnlineDevice::bind(zv::Binder<OnlineDevice>& b) {
    b.ZV_METHOD(OnlineDevice, onRoomListUpdate)
        .ZV_METHOD(OnlineDevice, onNetworkRoomAdded)
        .ZV_METHOD(OnlineDevice, onPasswordIncorrect)
        .ZV_METHOD(OnlineDevice, onShowNotification)
        .ZV_METHOD(OnlineDevice, onFlowAlert)
        .ZV_METHOD(OnlineDevice, onAddMyLobbyPlayerData)
        .ZV_METHOD(OnlineDevice, ready)
        .ZV_METHOD(OnlineDevice, firstJoin)
        .ZV_METHOD(OnlineDevice, checkStart)
        .ZV_METHOD(OnlineDevice, onRegisterPlayerReady)
        .ZV_METHOD(OnlineDevice, onReceivedPlayerSlotData)
        .ZV_METHOD(OnlineDevice, onServerGameStart)
        .ZV_METHOD(OnlineDevice, onBeginGame)
        .ZV_METHOD(OnlineDevice, onNextPlayer)
        .ZV_METHOD(OnlineDevice, onLogNetworkAction)
        .ZV_METHOD(OnlineDevice, onLocalLogAction)
        .ZV_METHOD(OnlineDevice, onShowCard);
}

int main(int argc, char** argv) {
    options = parse(argc, argv);
    zv::ManualClock clock;
    zv::setClock(&clock);
    zv::Random::seed(options.seed);
    int result = 1;
    {
        auto root = std::make_unique<zvApp>();
        zvTime::start();
        static const int owner = 0;
        if (!shipped::loadContent(&owner)) {
            say("NO CONTENT");
            return 2;
        }
        zvp::NativeAlert::setHandler([](const zvp::AlertRequest&) {});
        DataLoader::path = options.data + "/";
        zvApp::create<GameSession>();
        zvApp::create<PlayerFactory>();
        auto* table = zvApp::create<HeadlessTable>();
        auto* device = zvApp::create<OnlineDevice>();
        device->script.seed = options.seed;
        device->script.defer = true;
        table->onCard = [device](const std::string& kind, zv::Value target) {
            // Only the device whose own player takes the turn answers its cards.
            Player* p = CardScript::active();
            if (!p || !p->isLocalPlayer()) return;
            // Gone mid-turn, its card unanswered, with no word to the others.
            if (options.vanishOnTurn >= 0 && device->turns() >= options.vanishOnTurn) {
                say("VANISH " + kind);
                raise(SIGKILL);
            }
            device->script.show(kind, target);
        };
        table->zeroWaits = !options.waits;
        table->populate();
        zvApp::create<GameServerConnector>();
        zv::shout("Connect");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(options.seconds * 1000));
        while (!device->done && std::chrono::steady_clock::now() < deadline && device->turns() < options.turnCap) {
            zv::MainLoop::advance(clock, 1000.0 / 30);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!device->done) say(device->turns() >= options.turnCap ? "CAP" : "TIMEOUT");
        result = device->done ? 0 : 3;
        // A player who leaves at once after the last move of the game: what it queued for the
        // others (the win itself) still goes out before the link closes.
        zv::shout("Disconnect");
        const auto closing = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!device->closed && std::chrono::steady_clock::now() < closing) {
            zv::MainLoop::advance(clock, 1000.0 / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        zvp::NativeAlert::setHandler(nullptr);
    }
    return result;
}
