/*
 * Turns commands from other devices into bus messages and applies the ones that mirror a remote
 * turn to the active player. A command is looked up in a fixed table, its sender is checked
 * against the role in its row, and its parameters are put into positional arguments before
 * anything is shouted. Host selection and game start take paths of their own, because they change
 * hostUserId or shout more than one message. The handlers below the dispatcher then set figures on
 * the active player or pass the work to the session's TurnOrder. The host's user id, kept here,
 * also decides who may move a bot.
 */
#include "models/GameSessionOnline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/Report.h"
#include "gamedata/Constants.h"
#include "gamedata/GameDataCheck.h"
#include "models/BoardTracks.h"
#include "models/GameSession.h"
#include "models/Movement.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/TurnOrder.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/zv.h"

ZV_REGISTER(GameSessionOnline, "models", 0)
void GameSessionOnline::bind(zv::Binder<GameSessionOnline>& b) {
    // Messages shouted from the command table, such as RemoteRoll3D, match these names without the
    // leading "on", so renaming a handler means changing its table row as well.
    b.method<&GameSessionOnline::onRemoteCommand>("onRemoteCommand")
        .method<&GameSessionOnline::onSetLocalUser>("onSetLocalUser")
        .method<&GameSessionOnline::onSetHost>("onSetHost")
        .method<&GameSessionOnline::onShowRemoteRoll>("onShowRemoteRoll")
        .method<&GameSessionOnline::onRemoteRoll3D>("onRemoteRoll3D", 0, 0, 0)
        .method<&GameSessionOnline::onUpdatePlayerExpenses>("onUpdatePlayerExpenses")
        .method<&GameSessionOnline::onRemoveActivePlayerFromRatRace>("onRemoveActivePlayerFromRatRace")
        .method<&GameSessionOnline::onNetworkPlayerWin>("onNetworkPlayerWin")
        .method<&GameSessionOnline::onNetworkDreamUpdate>("onNetworkDreamUpdate")
        .method<&GameSessionOnline::onBroadcastGameOver>("onBroadcastGameOver");
}

namespace {
// Who may send a command.
enum class From { Decider, Host, Server };
// The value types a parameter can be declared with; hasKind holds the test for each.
enum class Kind { Int, Bool, Text, Record };

// One expected parameter: the key it is read from and the type it must have.
struct Param {
    const char* key;
    Kind kind;
    // An optional parameter may be left out, but one that is present still has to pass its type
    // check.
    bool optional = false;
};

// One row of the protocol: the word received, who may send it, and what is shouted for it.
struct Command {
    const char* name;     // the protocol word
    const char* message;  // the bus message it becomes
    From from;
    std::vector<Param> params;
};

// Amounts travel as whole numbers: a 32-bit real loses whole units above 2^24.
const std::vector<Command>& commands() {
    // The order of the parameters in a row is the order of the message's arguments. Swapping
    // passiveIncome and totalExpenses here would swap the two figures in onUpdatePlayerExpenses
    // without any error.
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
        {"startGame",
         "SyncPlayersFromHost",
         From::Host,
         {{"players", Kind::Record}, {"gameSessionID", Kind::Text, true}}},
        {"notifyHostSelected", "SetHost", From::Server, {{"hostId", Kind::Int, true}}},
    };
    return kCommands;
}

// Tests the number as a double, before any narrowing to 32 bits. So 12 passes, while 2.5 fails on
// the truncation and 2147483648 fails on the upper limit.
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
    // Reached only by a value outside the four enumerators; the cases above all return.
    return false;
}

enum class FieldKind { Number, Text, Flag, List };

// One allowed key of a player record with the test its value must pass. Both limits are inclusive,
// and only Number fields read them.
struct Field {
    const char* key;
    FieldKind kind;
    double min = 0, max = 0;  // numbers: the range the rules keep the figure in
};

// A double holds every 32-bit integer exactly, so comparing against this limit involves no
// rounding.
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();
// The career's figures, as the game data may give them.
constexpr double kMaxAmount = GameDataCheck::kMaxAmount;
constexpr double kUInt32Max = std::numeric_limits<uint32_t>::max();
// Cash is a real; beyond 2^53 it no longer counts in whole units.
constexpr double kCashMax = 9007199254740992.0;
// Names and texts of a record are shown on every device; seat names are far shorter.
constexpr size_t kMaxTextChars = 64;

// The keys a player record may carry across devices, with the ranges of the rules. The board
// position and the dream depend on the board and the dreams, and are checked on their own.
const std::vector<Field>& playerFields() {
    // This is a closed list: checkPlayerRecord refuses a record with any key not named here. A
    // field newly added to the player record needs a row too, or startGame is dropped.
    static const std::vector<Field> kFields = {
        {"id", FieldKind::Number, 1, Constants::PLAYERLIMIT},
        {"remoteID", FieldKind::Number, -1, kInt32Max},
        {"dieCount", FieldKind::Number, 1, 3},
        {"rollRemaining", FieldKind::Number, 0, Movement::kMaxSteps},
        {"downsizeCount", FieldKind::Number, 0, 2},
        {"mostRecentPayday", FieldKind::Number, 0, kInt32Max},
        {"children", FieldKind::Number, 0, 3},
        {"creditCardPayment", FieldKind::Number, 0, kMaxAmount},
        {"boatPayment", FieldKind::Number, 0, kInt32Max},
        {"winPassiveIncome", FieldKind::Number, 0, kInt32Max},
        {"dreamCostMultiplier", FieldKind::Number, 1, 9},
        {"salary", FieldKind::Number, 0, kMaxAmount},
        {"taxes", FieldKind::Number, 0, kMaxAmount},
        {"mortgagePayment", FieldKind::Number, 0, kMaxAmount},
        {"schoolLoanPayment", FieldKind::Number, 0, kMaxAmount},
        {"carLoanPayment", FieldKind::Number, 0, kMaxAmount},
        {"retailPayment", FieldKind::Number, 0, kMaxAmount},
        {"otherExpenses", FieldKind::Number, 0, kMaxAmount},
        {"savings", FieldKind::Number, 0, kMaxAmount},
        {"childPerExpense", FieldKind::Number, 0, kMaxAmount},
        {"color", FieldKind::Number, 0, 0xFFFFFF},
        {"loanPayment", FieldKind::Number, 0, kUInt32Max},
        // Turns lost in a row to the timer (a bot's -1 is held as the largest unsigned value).
        {"timerSkipCount", FieldKind::Number, 0, kUInt32Max},
        {"boardPosition", FieldKind::Number, 0, kUInt32Max},
        {"mortgageLiability", FieldKind::Number, 0, kMaxAmount},
        {"schoolLoanLiability", FieldKind::Number, 0, kMaxAmount},
        {"carLoanLiability", FieldKind::Number, 0, kMaxAmount},
        {"retailDebtLiability", FieldKind::Number, 0, kMaxAmount},
        {"cash", FieldKind::Number, 0, kCashMax},
        {"charityCount", FieldKind::Number, 0, 5},
        {"bankruptCount", FieldKind::Number, -2, 3},
        {"creditCardLiability", FieldKind::Number, 0, kMaxAmount},
        {"boatLiability", FieldKind::Number, 0, kInt32Max},
        {"loan", FieldKind::Number, 0, kUInt32Max},
        {"dreamId", FieldKind::Number, -1, kInt32Max},
        {"passiveIncome", FieldKind::Number, -kInt32Max, kInt32Max},
        {"totalExpenses", FieldKind::Number, 0, kInt32Max},
        {"name", FieldKind::Text},
        {"gender", FieldKind::Text},
        {"dream", FieldKind::Text},
        {"career", FieldKind::Text},
        {"leftGame", FieldKind::Flag},
        {"fastTrack", FieldKind::Flag},
        {"dreamWin", FieldKind::Flag},
        {"creditCardHighlight", FieldKind::Flag},
        {"boatHighlight", FieldKind::Flag},
        {"loanHighlight", FieldKind::Flag},
        {"isFirstPlayer", FieldKind::Flag},
        // Assets are bought during the game; a game starts with none.
        {"realestate", FieldKind::List},
        {"stocks", FieldKind::List},
        {"investments", FieldKind::List},
    };
    return kFields;
}

// Counts UTF-8 characters rather than bytes by skipping continuation bytes, those of the form
// 10xxxxxx. An "é" stored as C3 A9 counts as one, so accented names get the same length limit as
// plain ones.
size_t charsOf(const std::string& t) {
    size_t n = 0;
    for (const char c : t) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

/// Empty text when the record may replace a player's; else what is wrong with it.
std::string checkPlayerRecord(const zv::Record& rec) {
    const auto& fields = playerFields();
    for (const auto& [key, v] : rec.entries()) {
        // The key is captured under a new name because a structured binding can't be captured
        // directly by a lambda before C++20.
        const auto it = std::find_if(fields.begin(), fields.end(), [&k = key](const Field& f) { return k == f.key; });
        if (it == fields.end()) return "unknown key " + key;
        bool ok = false;
        switch (it->kind) {
            case FieldKind::Number: {
                // A value that is no number becomes NaN, which fails the finite test and ends in
                // the general "bad value" message below.
                const double d = v.isNumber() ? v.toNumber() : std::nan("");
                // Cash alone may have a fraction: 100.5 is accepted for cash but refused for
                // salary.
                ok = std::isfinite(d) && d >= it->min && d <= it->max && (key == "cash" || std::trunc(d) == d);
                if (v.isNumber() && !ok) return key + " out of range: " + zv::numberToString(d);
                break;
            }
            case FieldKind::Text:
                ok = v.isText() && charsOf(v.text()) <= kMaxTextChars;
                break;
            case FieldKind::Flag: ok = v.isBool(); break;
            // A list with even one asset in it is refused.
            case FieldKind::List: ok = v.isList() && v.asList().empty(); break;
        }
        if (!ok) return "bad value for " + key;
    }
    // The position counts on the player's own track; the dream is one of the dreams and its space.
    const BoardTracks& board = BoardTracks::game();
    const bool fastTrack = rec.get("fastTrack").toBool();
    // The loop above has already proved this to be a whole number of at least 0. Positions count
    // from 0, so a track of 24 spaces would accept 0 to 23.
    if (rec.has("boardPosition") && rec.get("boardPosition").toNumber() >= board.size(fastTrack))
        return "boardPosition off the board: " + zv::numberToString(rec.get("boardPosition").toNumber());
    const zv::List dreams = zv::Globals::get("dreams").asList();
    // A missing dreamId is treated like -1, meaning no dream is chosen, and skips both dream
    // checks.
    const double dreamId = rec.has("dreamId") ? rec.get("dreamId").toNumber() : -1;
    // Without a list of dreams, any id from 0 up is refused. This test must come before the
    // indexing below.
    if (dreamId >= 0 && (!dreams || dreamId >= static_cast<double>(dreams.size())))
        return "dreamId out of range: " + zv::numberToString(dreamId);
    // dreamId is an index into the list, while dream holds the id of that entry as text. When both
    // are sent they must name the same dream; a numeric id is turned into text for the comparison.
    if (dreamId >= 0 && rec.has("dream")) {
        const zv::Value id = dreams[static_cast<size_t>(dreamId)]["id"];
        const std::string want = id.isText() ? id.text() : zv::numberToString(id.toNumber());
        if (rec.get("dream").text() != want) return "dream " + rec.get("dream").text() + " is not dream " + want;
    }
    return {};
}
}  // namespace

// Works from the active player's present state, so the answer for the same sender can change with
// every turn.
bool GameSessionOnline::isDecidingDevice(int32_t sender) const {
    Player* p = activePlayer();
    if (!p) return false;
    // A player record may carry remoteID -1, which equals kServerSender. Leaving here keeps the
    // server from matching such a player further down.
    if (sender == kServerSender) return false;
    // Bots are moved by the host. Until a host is known, the bot's own remoteId stands in.
    if (p->isAIPlayer()) return sender == (hostUserId != kNoUser ? hostUserId : p->remoteId());
    // A bankruptCount of -1 is handled like having left the game.
    if (p->leftGame() || p->bankruptCount() == -1) {
        // A departed player's turn is passed on by a remaining human's device, or by the host.
        if (hostUserId != kNoUser && sender == hostUserId) return true;
        // Any remaining human qualifies, so several devices may send the command that passes the
        // turn on.
        for (const zv::Value& v : session().activePlayers().items()) {
            auto* q = v.as<Player>();
            if (q && !q->isAIPlayer() && !q->leftGame() && q->remoteId() == sender) return true;
        }
        return false;
    }
    return sender == p->remoteId();
}

bool GameSessionOnline::onRemoteCommand(int32_t sender, const std::string& command, zv::Value paramsValue) {
    const auto& table = commands();
    const auto it = std::find_if(table.begin(), table.end(), [&](const Command& c) { return command == c.name; });
    if (it == table.end()) {
        log("[GameSession] dropped an unknown command", command, "from", sender);
        return false;
    }
    // Anything but a record counts as no parameters, so a command such as nextTurn can come
    // without any.
    const zv::Record params = paramsValue.isRecord() ? paramsValue.asRecord() : zv::Record();
    bool allowed = false;
    switch (it->from) {
        case From::Server: allowed = sender == kServerSender; break;
        case From::Host:
            // While no host is known, any user except the server may start the game; an accepted
            // startGame then makes its sender the host.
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
    // Arguments follow the table's order, whatever order the sender used. Keys the row doesn't
    // list are ignored.
    zv::Values args;
    for (const Param& p : it->params) {
        const zv::Value v = params.get(p.key);
        if (v.isNothing() && p.optional) {
            // A left-out number becomes 0 and any other kind an empty value, so the later
            // arguments keep their places.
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
    // Handled apart from the general shout because hostUserId has to be stored first, and SetHost
    // goes out only on the device that becomes host.
    if (name == "notifyHostSelected") {
        const int32_t host = args[0].toInt();
        if (host < 0) {
            log("[GameSession] dropped", command, ": no user", host);
            return false;
        }
        if (host != kNoUser) hostUserId = host;
        // With localUserId 7, a hostId of 7 shouts SetHost here, while 9 is only stored. A hostId
        // of 0, also the value when it is left out, shouts it and leaves a stored host as it was.
        if (host == kNoUser || host == localUserId) shout(ZV_MSG("SetHost"));
        return true;
    }
    if (name == "startGame") {
        const zv::Record players = args[0].asRecord();
        if (players.size() < 1 || players.size() > Constants::PLAYERLIMIT) {
            log("[GameSession] dropped startGame from", sender, ": players", static_cast<int32_t>(players.size()));
            return false;
        }
        // Ids seen so far, to find two records claiming the same player id.
        std::vector<double> ids;
        for (const auto& [key, rec] : players.entries()) {
            // Every record is checked before hostUserId is set or anything is shouted, so one bad
            // record drops the whole startGame and leaves the session as it was.
            std::string fault = rec.isRecord() ? checkPlayerRecord(rec.asRecord()) : "not a record";
            const double id = rec["id"].toNumber();
            if (fault.empty() && std::find(ids.begin(), ids.end(), id) != ids.end())
                fault = "id " + zv::numberToString(id) + " twice";
            ids.push_back(id);
            if (!fault.empty()) {
                log("[GameSession] dropped startGame from", sender, ": player", key, fault);
                return false;
            }
        }
        if (hostUserId == kNoUser) hostUserId = sender;
        // The reports of every device name the game by the host's identifier.
        const zv::Value game = args[1];
        // A missing or refused identifier doesn't stop the game; only its reports go under a new
        // one.
        if (!game.isText() || !Report::joinGameSession(game.text())) {
            log("[GameSession] startGame from", sender, "names no game:", game, "- its reports get an identifier of their own");
            Report::newGameSession();
        }
        // The players are shouted ahead of BeginGame, so the game begins with the host's line-up.
        // The local user id goes along with them.
        shout(ZV_MSG("SyncPlayersFromHost"), players, localUserId);
        shout(ZV_MSG("BeginGame"), true);
        return true;
    }
    // A die that was left out arrives as 0, so 0 is allowed beside 1 to 6. A 7 or a -1 drops the
    // whole roll.
    if (name == "applyRoll3D") {
        for (const zv::Value& d : args) {
            if (d.toInt() < 0 || d.toInt() > 6) {
                log("[GameSession] dropped", command, "from", sender, ": no die shows", d);
                return false;
            }
        }
    }
    // The handler for these totals takes reals, so the checked integers are converted before the
    // shout.
    if (name == "updateActivePlayer") {
        for (zv::Value& a : args) a = zv::Value(static_cast<double>(a.toInt()));
    }
    // True means the command was accepted and shouted; it tells nothing about what the listeners
    // did with it.
    shoutArgs(zv::Symbol::forMessage(it->message), zv::Args(args.data(), args.size()));
    return true;
}

// The flag is static, and setting it makes GameSession::hasControl() true on this device.
void GameSessionOnline::onSetHost() { GameSession::isGameHost = true; }

void GameSessionOnline::onShowRemoteRoll(int32_t die1, int32_t die2, int32_t die3) {
    if (GameSession::onlineGameSession) shout(ZV_MSG("NotifyRoll3D"), die1, die2, die3);
}

void GameSessionOnline::onRemoteRoll3D(int32_t die1, int32_t die2, int32_t die3) {
    shout(ZV_MSG("FakeRollDie3D"), die1, die2, die3);
}

// HumanPlayer doesn't compute its passive income or total expenses, so the received figures are
// stored directly. All four are set before RefreshHeader, which lets the header show them
// together.
void GameSessionOnline::onUpdatePlayerExpenses(double passiveIncome, double totalExpenses, double bankruptCount,
                                               double downsizeCount) {
    Player* p = activePlayer();
    if (!p) return;
    p->setPassiveIncome(passiveIncome);
    p->setTotalExpenses(totalExpenses);
    p->setBankruptCount(bankruptCount);
    p->setDownsizeCount(downsizeCount);
    shout(ZV_MSG("RefreshHeader"));
}

void GameSessionOnline::onRemoveActivePlayerFromRatRace() { session().turns()->moveActivePlayerToFastTrack(); }

// dreamWin is stored first, so it is already set on the player when winGame runs.
void GameSessionOnline::onNetworkPlayerWin(bool dreamWin) {
    Player* p = activePlayer();
    if (!p) return;
    p->setDreamWin(dreamWin);
    session().turns()->winGame();
}

void GameSessionOnline::onNetworkDreamUpdate(int32_t index) {
    Player* p = activePlayer();
    if (!p) return;
    const int32_t before = p->dreamId();
    p->setDreamId(index);
    // Reading the dream back shows whether the setter took the index. Going from 2 to 5, a result
    // of 5 is announced and any other result stays silent. An index equal to the old one is
    // announced too.
    if (p->dreamId() == index || before == index) shout(ZV_MSG("DreamUpdated"), p, false);
}

// The win's own argument isn't needed here. The four totals are sent in the order in which
// onUpdatePlayerExpenses takes them.
void GameSessionOnline::onBroadcastGameOver(bool) {
    Player* p = activePlayer();
    if (!p || !GameSession::onlineGameSession) return;
    // The session listens ahead of the connector, so these totals go out before the win itself.
    shout(ZV_MSG("UpdateActivePlayerStats"), static_cast<double>(p->passiveIncome()),
          static_cast<double>(p->totalExpenses()), static_cast<double>(p->bankruptCount()),
          static_cast<double>(p->downsizeCount()));
}
