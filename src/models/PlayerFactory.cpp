/*
 * Builds the game's ordered list of players and passes work on to them. The list is filled either
 * from party seats, where ids follow the order of creation, or from a host's player records, which
 * refresh matching players, add the rest and are then sorted by id. Either way the finished list
 * is shouted to listeners, and later handlers walk the same list to queue cards, set cash, clear
 * debts or trim it. A file-level handle follows the live factory, set on creation and cleared
 * before release, so that current() needs no search.
 */
#include "models/PlayerFactory.h"

#include <algorithm>

#include "app/Vocab.h"
#include "gamedata/Constants.h"
#include "models/AIPlayer.h"
#include "models/Decks.h"
#include "models/HumanPlayer.h"
#include "models/LocalHumanPlayer.h"
#include "models/PlayerSlot.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/zv.h"
#include "zelvane/zvApp.h"

ZV_REGISTER(PlayerFactory, "models", zv::ISingleton)
void PlayerFactory::bind(zv::Binder<PlayerFactory>& b) {
    b.method<&PlayerFactory::onCreate>("onCreate")
        .method<&PlayerFactory::onPreRelease>("onPreRelease")
        .method<&PlayerFactory::getPlayers>("players")
        .method<&PlayerFactory::onPartySet>("onPartySet")
        .method<&PlayerFactory::onSyncPlayersFromHost>("onSyncPlayersFromHost")
        .method<&PlayerFactory::onQueueCard>("onQueueCard")
        .method<&PlayerFactory::onQueueCardHotSeat>("onQueueCardHotSeat")
        .method<&PlayerFactory::onGetNameById>("onGetNameById")
        .method<&PlayerFactory::onUpdateDreamCount>("onUpdateDreamCount")
        .method<&PlayerFactory::onRepositionDreams>("onRepositionDreams")
        .method<&PlayerFactory::onReattachPlayers>("onReattachPlayers")
        .method<&PlayerFactory::onSetCash>("onSetCash")
        .method<&PlayerFactory::onClearExpenses>("onClearExpenses")
        .method<&PlayerFactory::onRequestUnsetPlayerCareer>("onRequestUnsetPlayerCareer")
        .method<&PlayerFactory::onTrimPlayerList>("onTrimPlayerList")
        .method<&PlayerFactory::onCleanupGame>("onCleanupGame");
}

namespace {
// A checked handle: it reads null once the factory is released, whichever way that happens.
zv::Value gLive;
void forgetLive() { gLive = zv::Value(); }
// Registering the hook is a side effect of this initialiser, which is why the constant exists
// although nothing reads it.
[[maybe_unused]] const bool forgetsWithTheFramework = zv::addResetHook(&forgetLive);
}  // namespace

void PlayerFactory::onCreate() {
    players = zv::List();
    globals->set("playerFactory", zv::Value(this));
    gLive = zv::Value(this);
}

void PlayerFactory::onPreRelease() {
    // The handle is cleared only if it still points here, so the release of an older factory
    // cannot drop a newer one that has already put itself in place.
    if (gLive.as<PlayerFactory>() == this) gLive = zv::Value();
}

PlayerFactory* PlayerFactory::current() { return gLive.as<PlayerFactory>(); }

Player* PlayerFactory::playerAt(size_t i) const { return players.at(i).as<Player>(); }

// Three-way order by id, negative when a comes first. It compares instead of subtracting, as a
// difference of two distant ids could overflow.
int32_t PlayerFactory::sortPlayerVector(Player* a, Player* b) {
    return a->id() < b->id() ? -1 : a->id() > b->id() ? 1 : 0;
}

// The player joins the list before any of its fields are set, so the list's size counts it from
// then on. That is why onPartySet works out the next id before calling this.
template <class T>
T* PlayerFactory::addPlayer() {
    T* p = create<T>();
    if (p) players.push(zv::Value(p));
    return p;
}

// Appends one player for each readable seat whose status is local, network or AI; a seat with
// another status adds nobody, and an unreadable one is logged and passed over. A null list of
// seats adds no one, yet the list is still announced at the end.
void PlayerFactory::onPartySet(zv::List seats) {
    bool humanBefore = false;
    for (size_t i = 0; seats && i < seats.size(); ++i) {
        PlayerSlot seat;
        if (!PlayerSlot::read(seats[i], seat)) {
            log("[PlayerFactory] seat", static_cast<int32_t>(i), "is not a seat");
            continue;
        }
        // The id counts players, not seats. Starting from an empty list, three seats with the
        // middle one unused give ids 1 and 2, so ids have no gaps.
        const auto id = static_cast<double>(players.size() + 1);
        if (seat.slotStatus == Constants::SLOT_PLAYER) {
            auto* p = addPlayer<LocalHumanPlayer>();
            p->setColor(static_cast<uint32_t>(seat.color));
            p->setId(id);
            p->setRemoteId(seat.playerId);
            p->setDream(seat.dream);
            p->setDreamId(seat.dreamId);
            p->setPlayerName(seat.playerName);
            // The opening turn goes to a local player only if no human, local or network, sits
            // before it. AI seats leave the flag alone: with seats AI, local, local, the second
            // seat starts and the third waits.
            if (!humanBefore) p->AssignFirstPlayer();
            p->setIsTakingTurn(!humanBefore);
            humanBefore = true;
        } else if (seat.slotStatus == Constants::SLOT_NETWORK_PLAYER) {
            auto* p = addPlayer<HumanPlayer>();
            p->setColor(static_cast<uint32_t>(seat.color));
            p->setId(id);
            p->setRemoteId(seat.playerId);
            p->setDreamId(seat.dreamId);
            p->setDream(seat.dream);
            p->setPlayerName(seat.playerName);
            humanBefore = true;
        } else if (seat.slotStatus == Constants::SLOT_AI) {
            auto* p = addPlayer<AIPlayer>();
            p->setColor(static_cast<uint32_t>(seat.color));
            p->setId(id);
            p->setRemoteId(seat.playerId);
            p->setDream(seat.dream);
            p->setDreamId(seat.dreamId);
            // The label goes by the seat's position, not by the player's id: i = 2 asks for
            // "copy3" even if an earlier seat was unused. From i = 6 on, no label is looked up.
            const std::string colour = i < 6 ? Vocab::copy("botColor", "copy" + std::to_string(i + 1)) : "";
            p->setPlayerName(colour + " Bot");
        }
    }
    shout(ZV_MSG("PartyCreated"), players);
}

// Merges the host's records into the list. A matching player is updated in place, so references to
// it stay good, and an unmatched record makes a new player. Players without a record are left in
// the list; removing them is the work of onTrimPlayerList.
void PlayerFactory::onSyncPlayersFromHost(zv::Record records, int32_t ownUserId) {
    if (!records) {
        log("[PlayerFactory] no player records from the host");
        return;
    }
    for (const auto& [key, value] : records.entries()) {
        const zv::Record rec = value.asRecord();
        if (!rec) {
            log("[PlayerFactory] player record", key, "is not a record");
            continue;
        }
        const int32_t remoteId = rec.get("remoteID").toInt();
        const zv::Value nameValue = rec.get("name");
        const std::string name = nameValue.isText() ? nameValue.text() : std::string();
        Player* match = nullptr;
        for (const zv::Value& v : players.items()) {
            auto* p = v.as<Player>();
            // Both values must agree, because a bot is told apart by its user id together with its
            // name, not by the id alone.
            if (p && p->remoteId() == remoteId && p->playerName() == name) {
                match = p;
                break;
            }
        }
        if (match) {
            match->setBlob(rec);
            continue;
        }
        // A bot's key is its seat's user id and its name; a human's the user id alone.
        if (key == zv::numberToString(remoteId) + ":" + name) {
            addPlayer<AIPlayer>()->setBlob(rec);
        } else if (remoteId == ownUserId) {
            auto* p = addPlayer<LocalHumanPlayer>();
            p->setBlob(rec);
            // Sent for a newly made local player only, and after setBlob, so listeners find its
            // figures filled in. A matched player never gets here.
            shout(ZV_MSG("InitializePlayerStatement"), p);
        } else {
            addPlayer<HumanPlayer>()->setBlob(rec);
        }
    }
    // New players were appended in the order of the record's entries, which need not be the order
    // of ids. Sorting restores turn order, and being stable it keeps players with equal ids as
    // they stood.
    std::stable_sort(players.items().begin(), players.items().end(), [](const zv::Value& a, const zv::Value& b) {
        auto* x = a.as<Player>();
        auto* y = b.as<Player>();
        return x && y && sortPlayerVector(x, y) < 0;
    });
    shout(ZV_MSG("SyncPlayersFromSelf"), players);
}

// Queues a shared card for the local players who can use it. Players on the fast track are passed
// over, as are those whose passive income covers their expenses: 500 against 500 is out, 499
// against 500 is still considered.
void PlayerFactory::onQueueCard(const std::string& kind, zv::Value index) {
    if (kind != "market" && kind != "smalldeal") {
        log("got a queue card that we should not have", kind, index);
        return;
    }
    int32_t i = 0;
    if (!Decks::checkCardIndex(kind, index, i)) return;
    // The queue holds a reference to the card, not the card itself: kind "market" with index 4
    // becomes "market_4".
    const std::string entry = kind + "_" + std::to_string(i);
    bool queued = false;
    for (const zv::Value& v : players.items()) {
        auto* p = v.as<Player>();
        if (!p || !p->isLocalPlayer() || p->fastTrack() || p->passiveIncome() >= p->totalExpenses()) continue;
        const zv::Values replies = shout(ZV_MSG("GetCard"), kind, i);
        // The first reply supplies the card. With no reply, or one without a card record, the
        // player is skipped and nothing is queued.
        const zv::Record card = replies.empty() ? zv::Record(nullptr) : replies[0]["card"].asRecord();
        if (!card) continue;
        bool use = false;
        // Whether a market card is usable is asked of the listeners, and silence counts as no. A
        // small deal is decided here: the player must hold shares under the card's key, unless the
        // card's type is "anystock".
        if (kind == "market") {
            const zv::Values r = shout(ZV_MSG("PlayerCanUseMarketOpportunity"), card.get("key"), p);
            use = !r.empty() && r[0].toBool();
        } else {
            const zv::Value key = card.get("key");
            use = p->StockAmount(key.isText() ? key.text() : std::string()) > 0 ||
                  card.get("type") == zv::Value("anystock");
        }
        if (use) {
            p->cardQueue().push(zv::Value(entry));
            queued = true;
        }
    }
    // Shown once for the whole call, however many players had the card queued.
    if (queued) shout(ZV_MSG("ShowQueueCardMessage"));
}

// Unlike onQueueCard, this does not ask whether the card is of use: every player not taking a turn
// gets the entry, and no message is shown.
void PlayerFactory::onQueueCardHotSeat(const std::string& kind, zv::Value index) {
    if (kind != "market" && kind != "smalldeal") {
        log("got a queue card that we should not have", kind, index);
        return;
    }
    int32_t i = 0;
    if (!Decks::checkCardIndex(kind, index, i)) return;
    const std::string entry = kind + "_" + std::to_string(i);
    for (const zv::Value& v : players.items()) {
        if (auto* p = v.as<Player>(); p && !p->isTakingTurn()) p->cardQueue().push(zv::Value(entry));
    }
}

std::string PlayerFactory::onGetNameById(int32_t userId) {
    const int32_t i = existingPlayerRemoteID(userId);
    return i < 0 ? "Player" : playerAt(static_cast<size_t>(i))->playerName();
}

// Returns the index of the first player with this remote id, or -1. Entries that are not players
// are skipped, so a found index leads to a Player, which onGetNameById relies on when it reads the
// name without another check.
int32_t PlayerFactory::existingPlayerRemoteID(int32_t userId) const {
    for (size_t i = 0; i < players.size(); ++i) {
        if (auto* p = playerAt(i); p && p->remoteId() == userId) return static_cast<int32_t>(i);
    }
    return -1;
}

void PlayerFactory::onUpdateDreamCount(const std::string& dream, int32_t multiplier, bool) {
    for (const zv::Value& v : players.items()) {
        if (auto* p = v.as<Player>(); p && p->dream() == dream)
            shout(ZV_MSG("UpdateDreamPieceText"), p->id(), multiplier);
    }
}

void PlayerFactory::onRepositionDreams() { shout(ZV_MSG("UpdateDreamPiecePositions"), players); }

void PlayerFactory::onReattachPlayers() {
    for (const zv::Value& v : players.items()) {
        if (auto* p = v.as<Player>()) shout(ZV_MSG("AttachPlayer"), p);
    }
}

void PlayerFactory::onSetCash(double amount) {
    for (const zv::Value& v : players.items()) {
        if (auto* p = v.as<Player>()) p->setCash(amount);
    }
}

void PlayerFactory::onClearExpenses() {
    for (const zv::Value& v : players.items()) {
        if (auto* p = v.as<Player>()) p->clearDebts();
    }
}

std::string PlayerFactory::onRequestUnsetPlayerCareer() {
    Player* p = playerAt(static_cast<size_t>(unsetHumanPlayerCount));
    return p ? p->career() : std::string();
}

// Keeps the players that are also in `keep`, in their present order; the order within `keep` has
// no effect. A null `keep` empties the list.
void PlayerFactory::onTrimPlayerList(zv::List keep) {
    auto& items = players.items();
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const zv::Value& v) { return !keep || keep.indexOf(v) < 0; }),
                items.end());
    shout(ZV_MSG("PlayersChanged"), players);
}

// Starts afresh with a new factory instead of resetting this one. Nothing after release() may use
// this object's members, and the call that follows it does not.
void PlayerFactory::onCleanupGame() {
    release();
    zvApp::create<PlayerFactory>();
}
