/*
 * Records bus messages for tests to compare. Binding walks the name table and generates one
 * handler per name; each handler appends its message and arguments to heard, which of and texts
 * then search. The RemoteCommand handler also returns remoteReply, so a test can play the part of
 * the turn engine.
 */
#include "network/BusLog.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
// A message whose name is not in this table is not recorded, so an empty log says nothing about
// it.
constexpr std::array kMessages = {
    "FlowAlert",          "BeginGame",         "ServerGameStart",       "QueueCardHotSeat",
    "NextPlayer",         "SetLocalUser",      "RoomListUpdate",        "ShowNotification",
    "PasswordIncorrect",  "NetworkRoomAdded",  "RemoveGameFromLobby",   "RoomCapacityUpdate",
    "GameNameInUse",      "LocalLogAction",    "PlayerLeave",           "LogNetworkAction",
    "ShowSpectateCard",   "QueueCard",         "NetworkNameUpdate",     "NetworkSlotUpdate",
    "RegisterPlayerReady", "ReceivedRoomPlayerSlotData", "ReceivedPlayerSlotData", "SetHost",
    "LogAction",          "SetupPlayerSlots",  "UserJoiningSetNotReady", "CleanupGame",
    "ConnectionLostBackground", "RemoteCommand", "GetNameById", "SyncPlayersFromSelf",
};

std::string readable(const zv::Value& v) {
    if (v.isRecord()) {
        std::string s = "{";
        for (const auto& [k, e] : v.asRecord().entries()) s += (s.size() > 1 ? ", " : "") + k + ": " + readable(e);
        return s + "}";
    }
    if (v.isList()) {
        std::string s = "[";
        for (const zv::Value& e : v.asList().items()) s += (s.size() > 1 ? ", " : "") + readable(e);
        return s + "]";
    }
    return v.toString();
}

// The index is a template argument because the bound function isn't told which message it serves;
// each instance looks up its own name.
template <size_t I>
zv::Value hear(BusLog& self, zv::Args args) {
    self.record(kMessages[I], args);
    if (std::string_view(kMessages[I]) == "RemoteCommand") return self.remoteReply;
    return {};
}

template <size_t... I>
void bindAll(zv::Binder<BusLog>& b, std::index_sequence<I...>) {
    (b.raw(std::string("on") + kMessages[I], &hear<I>), ...);
}
}  // namespace

ZV_REGISTER(BusLog, "tests.network", zv::IListener)
void BusLog::bind(zv::Binder<BusLog>& b) { bindAll(b, std::make_index_sequence<kMessages.size()>{}); }

std::string Heard::text() const {
    std::string s = message + "(";
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + readable(args[i]);
    return s + ")";
}

void BusLog::record(const char* message, zv::Args args) {
    heard.push_back({message, zv::Values(args.begin(), args.end())});
}

// The pointers lead into heard and are no longer valid once another message is recorded or the log
// is cleared.
std::vector<const Heard*> BusLog::of(const std::string& message) const {
    std::vector<const Heard*> out;
    for (const Heard& h : heard)
        if (h.message == message) out.push_back(&h);
    return out;
}

std::vector<std::string> BusLog::texts(const std::vector<std::string>& messages) const {
    std::vector<std::string> out;
    // An empty filter lets everything through, in the order heard.
    for (const Heard& h : heard)
        if (messages.empty() || std::find(messages.begin(), messages.end(), h.message) != messages.end())
            out.push_back(h.text());
    return out;
}
