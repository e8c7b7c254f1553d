// The session's side of online play: which device decides a turn, the checked entry for what other
// devices send, and the handlers that mirror another device's turn.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "zelvane/zv.h"

int32_t GameSession::localUserId = GameSession::kNoUser;
int32_t GameSession::hostUserId = GameSession::kNoUser;

namespace {
[[maybe_unused]] const bool resetsWithTheFramework = zv::addResetHook(&GameSession::resetOnline);

// Who may send a command.
enum class From { Decider, Host, Server };
enum class Kind { Int, Bool, Text, Record };

struct Param {
    const char* key;
    Kind kind;
    bool optional = false;
};

struct Command {
    const char* name;     // the protocol word
    const char* message;  // the bus message it becomes
    From from;
    std::vector<Param> params;
};

// Amounts travel as whole numbers: a 32-bit real loses whole units above 2^24.
const std::vector<Command>& commands() {
    static const std::vector<Command> kCommands = {
        {"applyRoll", "RollDie", From::Decider, {{"steps", Kind::Int}}},
        {"applyRoll3D",
         "RemoteRoll3D",
         From::Decider,
         {{"die1", Kind::Int, true}, {"die2", Kind::Int, true}, {"die3", Kind::Int, true}}},
        {"updateActivePlayer",
         "UpdatePlayerExpenses",
         From::Decider,
         {{"passiveIncome", Kind::Int},
          {"totalExpenses", Kind::Int},
          {"bankruptCount", Kind::Int},
          {"downsizeCount", Kind::Int}}},
        {"removeFromRatRace", "RemoveActivePlayerFromRatRace", From::Decider, {}},
        {"endGame", "NetworkPlayerWin", From::Decider, {{"dreamWin", Kind::Bool}}},
        {"nextTurn", "NextPlayer", From::Decider, {}},
        {"playerDreamUpdate", "NetworkDreamUpdate", From::Decider, {{"dreamId", Kind::Int}}},
        {"dreamCountChange",
         "NetworkUpdateDreamCount",
         From::Decider,
         {{"dream", Kind::Text}, {"playerId", Kind::Int}, {"multiplier", Kind::Int}}},
        {"markInvestmentPurchased", "NetworkInvestmentPurchased", From::Decider, {{"spaceId", Kind::Int}}},
        {"startGame", "SyncPlayersFromHost", From::Host, {{"players", Kind::Record}}},
        {"notifyHostSelected", "SetHost", From::Server, {{"hostId", Kind::Int, true}}},
    };
    return kCommands;
}

bool wholeInt32(const zv::Value& v) {
    if (!v.isNumber()) return false;
    const double d = v.toNumber();
    return std::isfinite(d) && std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() &&
           d <= std::numeric_limits<int32_t>::max();
}

bool hasKind(const zv::Value& v, Kind k) {
    switch (k) {
        case Kind::Int: return wholeInt32(v);
        case Kind::Bool: return v.isBool();
        case Kind::Text: return v.isText();
        case Kind::Record: return v.isRecord();
    }
    return false;
}

enum class FieldKind { Number, Text, Flag, List };

// The keys a player record may carry across devices, with their kinds.
const std::vector<std::pair<std::string, FieldKind>>& playerKeys() {
    static const std::vector<std::pair<std::string, FieldKind>> kKeys = [] {
        std::vector<std::pair<std::string, FieldKind>> k;
#define ZV_NUM(g, S, key) k.emplace_back(key, FieldKind::Number);
#define ZV_TXT(g, S, key) k.emplace_back(key, FieldKind::Text);
#define ZV_FLG(g, S, key) k.emplace_back(key, FieldKind::Flag);
#define ZV_DBT(g, S, key, p) k.emplace_back(key, FieldKind::Number);
        ZV_PLAYER_INT_RW(ZV_NUM) ZV_PLAYER_INT_R(ZV_NUM) ZV_PLAYER_UINT_RW(ZV_NUM)
        ZV_PLAYER_TEXT_RW(ZV_TXT) ZV_PLAYER_TEXT_R(ZV_TXT)
        ZV_PLAYER_FLAG_RW(ZV_FLG) ZV_PLAYER_FLAG_R(ZV_FLG)
        ZV_PLAYER_SCALED_DEBT(ZV_DBT)
#undef ZV_NUM
#undef ZV_TXT
#undef ZV_FLG
#undef ZV_DBT
        for (const char* n : {"cash", "charityCount", "bankruptCount", "creditCardLiability", "boatLiability", "loan",
                              "dreamId", "passiveIncome", "totalExpenses"})
            k.emplace_back(n, FieldKind::Number);
        for (const char* n : {"realestate", "stocks", "investments"}) k.emplace_back(n, FieldKind::List);
        return k;
    }();
    return kKeys;
}

/// Empty text when the record may replace a player's; else what is wrong with it.
std::string checkPlayerRecord(const zv::Record& rec) {
    for (const auto& [key, v] : rec.entries()) {
        const auto& keys = playerKeys();
        const auto it = std::find_if(keys.begin(), keys.end(), [&k = key](const auto& e) { return e.first == k; });
        if (it == keys.end()) return "unknown key " + key;
        bool ok = false;
        switch (it->second) {
            case FieldKind::Number: ok = v.isNumber() && std::isfinite(v.toNumber()); break;
            case FieldKind::Text: ok = v.isText(); break;
            case FieldKind::Flag: ok = v.isBool(); break;
            // Assets are bought during the game; a game starts with none.
            case FieldKind::List: ok = v.isList() && v.asList().empty(); break;
        }
        if (!ok) return "bad value for " + key;
    }
    return {};
}
}  // namespace

void GameSession::bindOnline(zv::Binder<GameSession>& b) {
    b.ZV_METHOD(GameSession, onRemoteCommand)
        .ZV_METHOD(GameSession, onSetLocalUser)
        .ZV_METHOD(GameSession, onSetHost)
        .ZV_METHOD(GameSession, onShowRemoteRoll)
        .ZV_METHOD(GameSession, onRemoteRoll3D)
        .ZV_METHOD(GameSession, onUpdatePlayerExpenses)
        .ZV_METHOD(GameSession, onRemoveActivePlayerFromRatRace)
        .ZV_METHOD(GameSession, onNetworkPlayerWin)
        .ZV_METHOD(GameSession, onNetworkDreamUpdate)
        .ZV_METHOD(GameSession, onBroadcastGameOver)
        .ZV_METHOD(GameSession, onPreRelease);
}

void GameSession::resetOnline() {
    localUserId = kNoUser;
    hostUserId = kNoUser;
}

void GameSession::onPreRelease() {
    isGameHost = false;
    hostUserId = kNoUser;
}

bool GameSession::isDecidingDevice(int32_t sender) const {
    Player* p = activePlayer();
    if (!p) return false;
    if (sender == kServerSender) return false;
    if (p->isAIPlayer()) return sender == (hostUserId != kNoUser ? hostUserId : p->remoteId());
    if (p->leftGame() || p->bankruptCount() == -1) {
        // A departed player's turn is passed on by a remaining human's device, or by the host.
        if (hostUserId != kNoUser && sender == hostUserId) return true;
        for (const zv::Value& v : activePlayers().items()) {
            auto* q = v.as<Player>();
            if (q && !q->isAIPlayer() && !q->leftGame() && q->remoteId() == sender) return true;
        }
        return false;
    }
    return sender == p->remoteId();
}

bool GameSession::onRemoteCommand(int32_t sender, const std::string& command, zv::Value paramsValue) {
    const auto& table = commands();
    const auto it = std::find_if(table.begin(), table.end(), [&](const Command& c) { return command == c.name; });
    if (it == table.end()) {
        log("[GameSession] dropped an unknown command", command, "from", sender);
        return false;
    }
    const zv::Record params = paramsValue.isRecord() ? paramsValue.asRecord() : zv::Record();
    bool allowed = false;
    switch (it->from) {
        case From::Server: allowed = sender == kServerSender; break;
        case From::Host:
            allowed = sender != kServerSender && (hostUserId == kNoUser || sender == hostUserId);
            break;
        case From::Decider: allowed = isDecidingDevice(sender); break;
    }
    if (!allowed) {
        const char* who = it->from == From::Server ? ": not the game server"
                          : it->from == From::Host ? ": not the host"
                                                   : ": not the deciding device";
        log("[GameSession] dropped", command, "from", sender, who);
        return false;
    }
    zv::Values args;
    for (const Param& p : it->params) {
        const zv::Value v = params.get(p.key);
        if (v.isNothing() && p.optional) {
            args.push_back(p.kind == Kind::Int ? zv::Value(0) : zv::Value());
            continue;
        }
        if (!hasKind(v, p.kind)) {
            log("[GameSession] dropped", command, "from", sender, ": bad", p.key, v);
            return false;
        }
        args.push_back(p.kind == Kind::Int ? zv::Value(v.toInt()) : v);
    }
    const std::string name = command;
    if (name == "notifyHostSelected") {
        const int32_t host = args[0].toInt();
        if (host < 0) {
            log("[GameSession] dropped", command, ": no user", host);
            return false;
        }
        if (host != kNoUser) hostUserId = host;
        if (host == kNoUser || host == localUserId) shout(ZV_MSG("SetHost"));
        return true;
    }
    if (name == "startGame") {
        const zv::Record players = args[0].asRecord();
        for (const auto& [key, rec] : players.entries()) {
            const std::string fault = rec.isRecord() ? checkPlayerRecord(rec.asRecord()) : "not a record";
            if (!fault.empty()) {
                log("[GameSession] dropped startGame from", sender, ": player", key, fault);
                return false;
            }
        }
        if (hostUserId == kNoUser) hostUserId = sender;
        shout(ZV_MSG("SyncPlayersFromHost"), players, localUserId);
        shout(ZV_MSG("BeginGame"), true);
        return true;
    }
    if (name == "applyRoll3D") {
        for (const zv::Value& d : args) {
            if (d.toInt() < 0 || d.toInt() > 6) {
                log("[GameSession] dropped", command, "from", sender, ": no die shows", d);
                return false;
            }
        }
    }
    if (name == "updateActivePlayer") {
        for (zv::Value& a : args) a = zv::Value(static_cast<double>(a.toInt()));
    }
    shoutArgs(zv::Symbol::forMessage(it->message), zv::Args(args.data(), args.size()));
    return true;
}

void GameSession::onSetHost() { isGameHost = true; }

void GameSession::onShowRemoteRoll(int32_t die1, int32_t die2, int32_t die3) {
    if (onlineGameSession) shout(ZV_MSG("NotifyRoll3D"), die1, die2, die3);
}

void GameSession::onRemoteRoll3D(zv::Value die1, zv::Value die2, zv::Value die3) {
    auto face = [](const zv::Value& d) { return d.isNothing() ? 0 : d.toInt(); };
    shout(ZV_MSG("FakeRollDie3D"), face(die1), face(die2), face(die3));
}

void GameSession::onUpdatePlayerExpenses(double passiveIncome, double totalExpenses, double bankruptCount,
                                         double downsizeCount) {
    Player* p = activePlayer();
    if (!p) return;
    p->setPassiveIncome(passiveIncome);
    p->setTotalExpenses(totalExpenses);
    p->setBankruptCount(bankruptCount);
    p->setDownsizeCount(downsizeCount);
    shout(ZV_MSG("RefreshHeader"));
}

void GameSession::onRemoveActivePlayerFromRatRace() { moveActivePlayerToFastTrack(); }

void GameSession::onNetworkPlayerWin(bool dreamWin) {
    Player* p = activePlayer();
    if (!p) return;
    p->setDreamWin(dreamWin);
    winGame();
}

void GameSession::onNetworkDreamUpdate(int32_t index) {
    Player* p = activePlayer();
    if (!p) return;
    const int32_t before = p->dreamId();
    p->setDreamId(index);
    if (p->dreamId() == index || before == index) shout(ZV_MSG("DreamUpdated"), p, false);
}

void GameSession::onBroadcastGameOver(bool) {
    Player* p = activePlayer();
    if (!p || !onlineGameSession) return;
    // The session listens ahead of the connector, so these totals go out before the win itself.
    shout(ZV_MSG("UpdateActivePlayerStats"), static_cast<double>(p->passiveIncome()),
          static_cast<double>(p->totalExpenses()), static_cast<double>(p->bankruptCount()),
          static_cast<double>(p->downsizeCount()));
}
