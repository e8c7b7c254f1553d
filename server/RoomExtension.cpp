/*
 * Handles the game requests that users send to their room and tells the room when members come and
 * go. Most traffic goes through relay(), which checks a command against a fixed table of names,
 * senders and field types before passing it on. Seats, the started flag and the host election live
 * in the Room, and the methods here change them as commands and departures arrive. joined() and
 * left() rely on the caller to have updated the room's user list first.
 */
#include "server/RoomExtension.h"

#include <vector>

#include "server/Zone.h"

namespace zvs {

using zvp::ServerObject;
using T = zvp::ServerType;

namespace {
// Broadcast goes to the others in the room, Announce to the sender as well. The request used must
// match the command's mode.
enum class Mode { Broadcast, Announce };

// The type must match exactly; an Int where the table says Float is refused.
struct FieldSpec {
    const char* key;
    zvp::ServerType type;
};

struct RelaySpec {
    const char* type;
    Mode mode;
    /// Only the room's host may send it.
    bool hostOnly;
    // The complete set: a missing field and an extra one are both refused.
    std::vector<FieldSpec> fields;
};

/// The game's command types: nothing else is relayed.
const std::vector<RelaySpec>& relays() {
    // Built on first use and never changed, so the pointers relayOf() returns stay valid.
    static const std::vector<RelaySpec> kRelays = {
        {"lobbySlotUpdate", Mode::Broadcast, false, {{"slotStatus", T::Text}, {"slotIndex", T::Int}}},
        {"playerNameUpdate", Mode::Broadcast, false, {{"newName", T::Text}, {"slotIndex", T::Int}}},
        {"playerDreamUpdate", Mode::Broadcast, false, {{"newDream", T::Int}}},
        {"dreamCountChange",
         Mode::Broadcast,
         false,
         {{"dream", T::Text}, {"playerId", T::Int}, {"multiplier", T::Int}}},
        {"playerReady", Mode::Broadcast, false, {{"readyIndex", T::Int}}},
        {"logGameEvent", Mode::Broadcast, false, {{"eventText", T::Text}}},
        {"markInvestmentPurchased", Mode::Broadcast, false, {{"id", T::Int}}},
        {"applyRoll3D", Mode::Broadcast, false, {{"dice1", T::Int}, {"dice2", T::Int}, {"dice3", T::Int}}},
        {"applyRoll", Mode::Broadcast, false, {{"rollValue", T::Int}}},
        {"removeFromRatRace", Mode::Broadcast, false, {}},
        {"addNewSlotData", Mode::Broadcast, false, {{"NewPlayerSlot", T::Object}}},
        {"updateActivePlayer",
         Mode::Broadcast,
         false,
         {{"activePassiveIncome", T::Float},
          {"activeTotalExpenses", T::Float},
          {"activeBankruptCount", T::Float},
          {"activeDownsizeCount", T::Float}}},
        {"endGame", Mode::Broadcast, false, {{"dreamWin", T::Bool}}},
        {"spectateCard", Mode::Broadcast, false, {{"cardType", T::Text}, {"cardID", T::Int}}},
        {"queueCard", Mode::Broadcast, false, {{"cardType", T::Text}, {"cardID", T::Int}}},
        {"prestartGame", Mode::Announce, true, {{"userCount", T::Int}}},
        {"startGame", Mode::Announce, true, {{"playerList", T::Object}, {"gameSessionID", T::Text}}},
        {"nextTurn", Mode::Announce, false, {}},
    };
    return kRelays;
}

const RelaySpec* relayOf(const std::string& type) {
    for (const RelaySpec& r : relays())
        if (type == r.type) return &r;
    return nullptr;
}

constexpr const char* kSeatClass = "PlayerSlot";

ServerObject logLine(const std::string& message) {
    ServerObject b;
    b.putText("message", message);
    return b;
}
}  // namespace

RoomExtension::RoomExtension(Zone& zone) : zone_(zone) {
    // Seats travel as objects of their class.
    ServerObject::registerClass(kSeatClass);
}

// Counts the refusal against the user's connection, if there is one. The log line goes first,
// ahead of whatever the refusal does to the link.
void RoomExtension::refuse(User& u, const std::string& why, bool tellSender) {
    if (tellSender) zone_.send(u, Zone::command("log", logLine("refused: " + why)));
    if (u.conn) zone_.refuse(*u.conn, why);
}

void RoomExtension::request(User& u, const std::string& cmd, const ServerObject& params) {
    if (cmd == "findUnstartedGames") return findUnstartedGames(u);
    if (cmd == "broadcast") return relay(u, params, false);
    if (cmd == "announce") return relay(u, params, true);
    if (cmd == "hostVolunteer") return volunteer(u);
    // Cut to 40 characters, so a client cannot fill the log with one long name.
    refuse(u, "no extension request " + cmd.substr(0, 40));
}

// Full rooms are listed too, as only the game and started flags are tested. With room 3 open, 5
// locked and 7 started, the reply has 3 in gameIds and 5 in passwordGameIds.
void RoomExtension::findUnstartedGames(User& u) {
    std::vector<int32_t> open, locked;
    for (const auto& [id, r] : zone_.rooms()) {
        if (!r.isGame || r.started) continue;
        (r.locked ? locked : open).push_back(id);
    }
    ServerObject b;
    b.putIntArray("gameIds", std::move(open)).putIntArray("passwordGameIds", std::move(locked));
    zone_.send(u, Zone::command("foundUnstartedGames", b));
}

// All checks come before any change to the room, so a refused command leaves it as it was. An
// unknown command is refused even outside a room, while a known one is merely dropped there.
void RoomExtension::relay(User& u, const ServerObject& params, bool announce) {
    Room* r = zone_.roomOf(u);
    const std::string* type = params.getText("commandType");
    if (!type) return refuse(u, "a relay without a commandType");
    const std::string name = type->substr(0, 40);
    const RelaySpec* spec = relayOf(*type);
    if (!spec) return refuse(u, "commandType " + name + " is no game command");
    if (!r) {
        // A seat set up before the room exists, for instance: nobody to tell, and no fault.
        if (zone_.verbose()) zone_.log("dropped " + name + " from user " + std::to_string(u.id) + " in no room");
        return;
    }
    if ((spec->mode == Mode::Announce) != announce)
        return refuse(u, name + (announce ? " announced" : " broadcast") + " against its kind");
    // The one refusal here that the sender is told about.
    if (spec->hostOnly && r->hostId != u.id) return refuse(u, name + " from a user who is not the host", true);
    ServerObject fields = params;
    // Removed so that only the table's own fields are left to count below.
    fields.remove("commandType");
    for (const FieldSpec& f : spec->fields) {
        const auto t = fields.typeOf(f.key);
        if (!t || *t != f.type) return refuse(u, name + " needs " + f.key + " as " + zvp::serverTypeName(f.type));
    }
    // Every listed field is present by now, so a different size can only mean extras: applyRoll
    // with rollValue and one more has 2 against 1.
    if (fields.size() != spec->fields.size()) return refuse(u, name + " has fields beyond its table");

    if (name == "addNewSlotData") {
        // Not null: the field check above has found an Object under this key.
        const ServerObject* slot = fields.getObject("NewPlayerSlot");
        if (slot->className() != kSeatClass) return refuse(u, name + " carries no seat");
        if (r->started) return refuse(u, name + " after the start");
        ServerObject stamped;
        if (!takeSeat(u, *r, *slot, stamped)) return refuse(u, name + ": no seat is free");
        // `slot` points into `fields`, so this may only happen once takeSeat() has copied it. The
        // room receives the stamped seat under a different key from the one the sender used.
        fields = ServerObject();
        fields.putObject("PlayerSlot", std::move(stamped));
    } else if (name == "prestartGame") {
        if (r->started) return refuse(u, name + ": the game has started");
        // From here on the room is left out of findUnstartedGames() and takes no new seat data.
        r->started = true;
    } else if (name == "startGame") {
        if (!r->started) return refuse(u, name + " before prestartGame");
    }

    // Encoded once and shared by all receivers, with the sender's id in it.
    const SharedBytes frame = Zone::command(name, fields, u.id);
    for (int32_t id : r->users) {
        if (!announce && id == u.id) continue;
        if (User* x = zone_.user(id)) zone_.send(*x, frame);
    }
    if (name == "prestartGame") {
        // Only the host builds the party; the others wait for its "startGame".
        zone_.send(u, Zone::command("serverStartGame", ServerObject()));
        ServerObject gone;
        gone.putText("gameName", r->name);
        zone_.toLobby(Zone::command("removeGame", gone));
        if (zone_.verbose()) zone_.log("room " + std::to_string(r->id) + " started");
    }
}

// A user holds at most one seat: sending again replaces its data but keeps its index. Returns
// false, with `stamped` untouched, when every index below maxUsers is held.
bool RoomExtension::takeSeat(User& u, Room& r, const ServerObject& slot, ServerObject& stamped) {
    Seat* seat = nullptr;
    for (Seat& s : r.seats)
        if (s.userId == u.id) seat = &s;
    if (!seat) {
        // The lowest index no seat holds.
        int32_t index = 0;
        // With seats 0 and 2 held, 0 is used and 1 is free, so the new seat gets 1. A seat given
        // up is thus filled again before higher ones.
        for (; index < r.maxUsers; ++index) {
            bool used = false;
            for (const Seat& s : r.seats) used = used || s.index == index;
            if (!used) break;
        }
        if (index >= r.maxUsers) return false;
        r.seats.push_back(Seat{u.id, index, {}});
        // Taken after the push, which may move the whole vector.
        seat = &r.seats.back();
    }
    stamped = slot;
    // Overwrites whatever the client claimed, so nobody can speak for another user or pick a seat.
    stamped.putInt("playerId", u.id).putInt("slotIndex", seat->index);
    // Kept for joined(), which shows it to those who come later.
    seat->slot = stamped;
    return true;
}

// Counts u among r.users: a user alone in the room gets an empty playerArray, anyone else the
// seats so far and then an entry for themselves.
void RoomExtension::joined(User& u, Room& r) {
    zone_.send(u, Zone::command("notifyGameJoined", ServerObject()));
    zvp::ServerArray occupants;
    if (r.users.size() > 1) {
        if (User* host = zone_.user(r.hostId); host && host->id != u.id)
            zone_.send(*host, Zone::command("notifyUserJoining", ServerObject()));
        for (const Seat& s : r.seats) occupants.push_back(s.slot);
        // Only a placeholder in the reply, with index -1. No seat is held until the user sends
        // addNewSlotData.
        ServerObject mine(kSeatClass);
        mine.putText("slotStatus", "player")
            .putInt("color", 0)
            .putInt("playerId", u.id)
            .putInt("slotIndex", -1)
            .putText("dream", "")
            .putInt("dreamId", -1)
            .putInt("readyStatus", -1)
            .putText("playerName", u.name);
        occupants.push_back(std::move(mine));
    }
    ServerObject b;
    b.putObjectArray("playerArray", std::move(occupants));
    zone_.send(u, Zone::command("receiveCurrentGameOccupants", b));
}

// Expects u to be out of r.users already, so the messages reach only those who stay.
void RoomExtension::left(User& u, Room& r, bool wasHost) {
    for (auto it = r.seats.begin(); it != r.seats.end(); ++it) {
        if (it->userId != u.id) continue;
        // Copied out because the erase invalidates the iterator; the loop must also stop after it.
        const int32_t index = it->index;
        r.seats.erase(it);
        // Once the game has started, the seat is freed without telling anyone.
        if (!r.started) {
            ServerObject b;
            b.putText("slotStatus", "empty").putInt("slotIndex", index);
            const SharedBytes frame = Zone::command("playerSlotPopulated", b);
            for (int32_t id : r.users)
                if (User* x = zone_.user(id)) zone_.send(*x, frame);
        }
        break;
    }
    if (wasHost && !r.users.empty()) {
        // hostId is not changed here, so host-only commands from those who stay are refused until
        // volunteer() names one of them.
        r.electing = true;
        const SharedBytes frame = Zone::command("solicitNewHost", ServerObject());
        for (int32_t id : r.users)
            if (User* x = zone_.user(id)) zone_.send(*x, frame);
    }
}

// The first volunteer wins. Clearing `electing` makes later ones do nothing, and nobody can take
// over a room that is not looking for a host.
void RoomExtension::volunteer(User& u) {
    Room* r = zone_.roomOf(u);
    // Volunteers after the first are expected, and are no fault.
    if (!r || !r->electing) return;
    r->electing = false;
    r->hostId = u.id;
    if (zone_.verbose()) zone_.log("user " + std::to_string(u.id) + " hosts room " + std::to_string(r->id));
    // Everyone learns who the host is; only that user takes it up.
    ServerObject b;
    b.putInt("hostId", u.id);
    const SharedBytes frame = Zone::command("notifyHostSelected", b);
    for (int32_t id : r->users)
        if (User* x = zone_.user(id)) zone_.send(*x, frame);
}

}  // namespace zvs
