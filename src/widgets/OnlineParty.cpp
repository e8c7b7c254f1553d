/*
 * Runs the seats of an online party on a view handed over by enter, in one of two states. In the
 * set-up state, presses open and close seats and end in CreateGame. In the lobby state, messages
 * about the room and its users fill and free seats, and unreadyCount decides whether the host may
 * start. The seat data lives in the view; localPlayerId, lobbyOwner and userJoining live here and
 * are passed on by sync. The message handlers do nothing while ready() is false.
 */
#include "widgets/OnlineParty.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/Vocab.h"
#include "models/PlayerSlot.h"
#include "widgets/IPartyView.h"

ZV_REGISTER(OnlineParty, "widgets", zv::IListener)

void OnlineParty::bind(zv::Binder<OnlineParty>& b) {
    b.ZV_METHOD(OnlineParty, onSetupPlayerSlots)
        .ZV_METHOD(OnlineParty, onSetHost)
        .ZV_METHOD(OnlineParty, onReceivedRoomPlayerSlotData)
        .ZV_METHOD(OnlineParty, onReceivedPlayerSlotData)
        .ZV_METHOD(OnlineParty, onUserJoiningSetNotReady)
        .ZV_METHOD(OnlineParty, onNetworkSlotUpdate)
        .ZV_METHOD(OnlineParty, onNetworkNameUpdate)
        .ZV_METHOD(OnlineParty, onRegisterPlayerReady)
        .ZV_METHOD(OnlineParty, onPlayerLeave)
        .ZV_METHOD(OnlineParty, onGameNameInUse);
}

namespace {
constexpr int32_t kSeats = IPartyView::kSeats;

std::string lines(std::initializer_list<const char*> keys) {
    std::string out;
    for (const char* k : keys) {
        // The break goes in front of every line but the first, so the text has no empty line at
        // either end.
        if (!out.empty()) out += "\n";
        out += Vocab::copy("lobby", k);
    }
    return out;
}

// Also turns away -1, which seat records use for "no seat" and firstSeat returns when it finds
// nothing.
bool validSeat(int32_t index) { return index >= 0 && index < kSeats; }
}  // namespace

bool OnlineParty::isOnlineState(const std::string& state) { return state == kSetup || state == kLobby; }

std::string OnlineParty::generatedRoomName(const std::tm& t) {
    // Hours 0 and 12 both show as 12: 00:05:09 gives "12:05:09AM" and 13:05:09 gives "01:05:09PM".
    // That is ten characters, which fit the buffer with the closing zero.
    const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d%s", hour, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
    return Vocab::copy("lobby", "moneyflux") + " " + time;
}

void OnlineParty::setSeat(int32_t index, const std::string& status) {
    // Status changes in this class go through here, so an index outside the room is dropped in one
    // place. view_ is not tested; callers make sure there is one.
    if (validSeat(index)) view_->setSeatStatus(index, status);
}

int32_t OnlineParty::firstSeat(const std::string& status) const {
    // The lowest index wins, so seats fill from the front.
    for (int32_t i = 0; i < kSeats; ++i)
        if (view_->seat(i)->slotStatus == status) return i;
    return -1;
}

void OnlineParty::enter(const std::string& state, IPartyView* view) {
    view_ = view;
    state_ = state;
    // Without a view the state is still stored but nothing is shown; the counting methods below
    // test view_ for the same case.
    if (!view_) return;
    if (state == kSetup) {
        setSeat(0, "player");
        view_->disableHotseatPlayers();
        view_->showRoomOutlines(true);
        view_->setNextText(Vocab::copy("lobby", "create"));
        view_->setInstructions(lines({"instructions1", "instructions2", "instructions3mobile", "instructions4mobile"}));
        view_->hideNameBoxes();
        // Seats 2 to 4 open, 5 and 6 closed.
        for (int32_t i = 1; i < kSeats; ++i) setSeat(i, i < 4 ? "empty" : "closed");
        return;
    }
    view_->disableHotseatPlayers();
    view_->setTitle(Vocab::copy("lobby", "title"));
    // Every seat starts empty because the room's size is not known yet; onSetupPlayerSlots closes
    // the seats beyond it.
    for (int32_t i = 0; i < kSeats; ++i) setSeat(i, "empty");
    // A fresh widget is no host yet: the guest's texts show until SetHost.
    if (lobbyOwner) hostInstructions();
    else view_->setInstructions(lines({"instructionsguest1", "instructionsguest2mobile", "instructionsguest3", "instructionsguest4"}));
    view_->showRoomOutlines(false);
}

void OnlineParty::hostInstructions() {
    view_->setInstructions(lines({"instructionshost1", "instructionshost3", "instructionshost4mobile"}));
}

int32_t OnlineParty::unreadyCount() const {
    // Users who are joining but have no seat yet count as unready. One such user and two seats at
    // -1 give 3. A readyStatus of 0 counts neither here nor in readyCount.
    int32_t n = userJoining;
    if (view_)
        for (int32_t i = 0; i < kSeats; ++i) n += view_->seat(i)->readyStatus == -1 ? 1 : 0;
    return n;
}

int32_t OnlineParty::readyCount() const {
    int32_t n = 0;
    if (view_)
        for (int32_t i = 0; i < kSeats; ++i) {
            const int32_t r = view_->seat(i)->readyStatus;
            n += r != -1 && r != 0 ? 1 : 0;
        }
    return n;
}

int32_t OnlineParty::seatCount() const {
    int32_t n = 0;
    if (view_)
        for (int32_t i = 0; i < kSeats; ++i) {
            const std::string& s = view_->seat(i)->slotStatus;
            // Open seats and the host's own make up the room's size: the initial set-up gives 1 +
            // 3 = 4. The result is at least 1, even without a view.
            n += s == "player" || s == "empty" ? 1 : 0;
        }
    return std::max(n, 1);
}

// ---- the host's set-up

void OnlineParty::pressSeat(int32_t index) {
    // Index 0 is the host's own seat and cannot be toggled.
    if (!ready() || state_ != kSetup || index < 1 || index >= kSeats) return;
    shout(ZV_MSG("PlaySound"), "open_to_human");
    // The open seats are always seats 2 to k.
    if (view_->seat(index)->slotStatus == "closed") {
        // Opens the seats in front as well, so no closed seat is left between open ones: pressing
        // closed index 4 opens 1 to 4.
        for (int32_t i = 1; i <= index; ++i) setSeat(i, "empty");
    } else {
        // The pressed seat itself stays open and only those after it close: pressing index 2
        // closes 3 to 5.
        for (int32_t i = index + 1; i < kSeats; ++i) setSeat(i, "closed");
    }
    shout(ZV_MSG("UpdateSlot"), index, view_->seat(index)->slotStatus);
}

void OnlineParty::pressNext() {
    if (!ready()) return;
    if (state_ == kSetup) {
        shout(ZV_MSG("PlaySound"), "click");
        const int32_t seats = seatCount();
        if (view_->roomName().empty()) {
            const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
            std::tm local{};
            localtime_r(&now, &local);
            // The made-up name is written to the view first, because CreateGame reads the name
            // back from there.
            view_->setRoomName(generatedRoomName(local));
        }
        shout(ZV_MSG("CreateGame"), view_->roomName(), view_->roomPassword(), seats);
        return;
    }
    if (state_ != kLobby) return;
    if (lobbyOwner) {
        // Holds the start back while a seated user is unready or another is still joining.
        if (unreadyCount() != 0) return;
        shout(ZV_MSG("PreStart"), readyCount());
        shout(ZV_MSG("PlaySound"), "click");
        return;
    }
    // On this device "player" marks the user's own seat; other users' seats are "remote".
    const int32_t own = firstSeat("player");
    // No seat yet: nothing to declare ready.
    if (own < 0) return;
    // Only announces readiness. The seat's readyStatus is left as it is here;
    // onRegisterPlayerReady is what sets it to 1.
    shout(ZV_MSG("PlayerReady"), view_->seat(own)->slotIndex);
    view_->setNextText(Vocab::copy("lobby", "host"));
    view_->setNextArrowShown(false);
}

void OnlineParty::onGameNameInUse() {
    // With the name emptied, the next press makes up a new one from the current time unless the
    // host types another.
    if (ready() && state_ == kSetup) view_->setRoomName("");
}

// ---- inside the room

void OnlineParty::sync() { view_->mirror(localPlayerId, lobbyOwner, userJoining); }

void OnlineParty::onSetupPlayerSlots(const zv::Value& room, int32_t userId) {
    if (!ready() || state_ != kLobby) return;
    localPlayerId = userId;
    sync();
    // A maxUsers of 4 closes indexes 4 and 5; a value above the seat count is cut to it, and a
    // negative one closes every seat.
    const int32_t capacity = std::clamp(room["maxUsers"].toInt(), 0, kSeats);
    for (int32_t i = capacity; i < kSeats; ++i) setSeat(i, "closed");
    // A user alone in the room is its host. Its id is put on a seat before SetHost goes out,
    // because onSetHost finds the host's seat by that id.
    if (room["userCount"].toInt() == 1) {
        for (int32_t i = 0; i < capacity; ++i)
            if (view_->seat(i)->playerId == -1) {
                view_->seat(i)->playerId = userId;
                break;
            }
        lobbyOwner = true;
        sync();
        if (!hostAnnounced_) {
            // Set before the message, and by onSetHost too, so this device announces the host no
            // more than once.
            hostAnnounced_ = true;
            shout(ZV_MSG("SetHost"));
        }
        view_->setNextText(Vocab::copy("lobby", "begin"));
        view_->setNextArrowShown(true);
        return;
    }
    lobbyOwner = false;
    sync();
    view_->setNextText(Vocab::copy("lobby", "clickreadymobile"));
    view_->setNextArrowShown(true);
}

void OnlineParty::onSetHost() {
    if (!ready() || state_ != kLobby) return;
    lobbyOwner = true;
    hostAnnounced_ = true;
    sync();
    view_->lockRoomFields();
    hostInstructions();
    for (int32_t i = 0; i < kSeats; ++i)
        if (view_->seat(i)->playerId == localPlayerId) {
            // The host counts as ready from the start; otherwise its own seat could hold back the
            // game it is to begin.
            view_->seat(i)->readyStatus = 1;
            break;
        }
    hostLabel();
}

void OnlineParty::hostLabel() {
    // With two users unready the label is "2" followed by the waiting text. The arrow is hidden in
    // the same case in which pressNext refuses to start.
    const int32_t unready = unreadyCount();
    if (unready == 0) {
        view_->setNextText(Vocab::copy("lobby", "begin"));
        view_->setNextArrowShown(true);
        return;
    }
    view_->setNextText(std::to_string(unready) + Vocab::copy("lobby", "waiting"));
    view_->setNextArrowShown(false);
}

void OnlineParty::onReceivedRoomPlayerSlotData(const zv::Value& seats, int32_t userId) {
    if (!ready() || state_ != kLobby) return;
    localPlayerId = userId;
    sync();
    const zv::List records = seats.asList();
    // One record or none means there is no other user's seat to copy, so this user takes a seat at
    // once.
    if (records.size() <= 1) {
        takeSeat();
        return;
    }
    bool needsSeat = false;
    for (const zv::Value& v : records.items()) {
        PlayerSlot record;
        if (!PlayerSlot::read(v, record)) continue;
        if (record.slotIndex == -1) {
            if (record.playerId == userId) needsSeat = true;
            // Another user's record without a seat has nothing to fill.
            continue;
        }
        if (!validSeat(record.slotIndex)) {
            log("[OnlineParty] a seat record for seat", record.slotIndex, "of no seat: dropped");
            continue;
        }
        PlayerSlot* s = view_->seat(record.slotIndex);
        s->playerId = record.playerId;
        s->playerName = record.playerName;
        // Each device calls its own user "player", so another user's "player" record becomes
        // "remote" here, while this user's own stays as it is.
        const bool otherUser = record.slotStatus == "player" && record.playerId != userId;
        setSeat(record.slotIndex, otherUser ? "remote" : record.slotStatus);
    }
    // Waits until the loop has filled the others' seats, so that this user does not take one that
    // a later record occupies.
    if (needsSeat) takeSeat();
}

void OnlineParty::takeSeat() {
    int32_t index = firstSeat("empty");
    // A bot gives up its seat only when no seat is empty.
    if (index < 0) index = firstSeat("bot");
    if (index < 0) {
        log("[OnlineParty] no free seat for this user");
        return;
    }
    PlayerSlot* s = view_->seat(index);
    s->playerId = localPlayerId;
    // A guest starts unready; the host keeps the status it has. The record is sent last, so it
    // carries the new id and status.
    if (!lobbyOwner) s->readyStatus = -1;
    setSeat(index, "player");
    shout(ZV_MSG("AddMyLobbyPlayerData"), zv::Value(s->toRecord()));
}

void OnlineParty::onUserJoiningSetNotReady() {
    if (!ready() || state_ != kLobby || !lobbyOwner) return;
    // Only the host keeps this count. It goes down again when the user's seat record arrives or
    // when a user without a seat leaves.
    ++userJoining;
    sync();
}

void OnlineParty::onReceivedPlayerSlotData(const zv::Value& seat) {
    if (!ready() || state_ != kLobby) return;
    PlayerSlot record;
    if (!PlayerSlot::read(seat, record)) return;
    // The game server stamps each record with the seat it gave that user, so that users joining at
    // the same moment sit alike on every device; a record without a seat of this room takes the
    // first free one.
    int32_t index = record.slotIndex;
    if (!validSeat(index) || view_->seat(index)->slotStatus == "closed") {
        index = firstSeat("empty");
        if (index < 0) index = firstSeat("bot");
    }
    if (index < 0) {
        log("[OnlineParty] no free seat for", record.playerName);
        return;
    }
    // This device took that seat before it heard of the other user, who reached the server first:
    // this device's own seat is another one.
    if (view_->seat(index)->slotStatus == "player" && !moveOwnSeat(index)) {
        log("[OnlineParty] no free seat for this user beside", record.playerName);
        return;
    }
    // The same user seen in another seat before: that one is free again.
    for (int32_t i = 0; i < kSeats; ++i) {
        PlayerSlot* other = view_->seat(i);
        // Only "remote" seats are freed, so this device's own seat and the seat being filled are
        // left alone.
        if (i == index || other->playerId != record.playerId || other->slotStatus != "remote") continue;
        other->playerId = -1;
        other->readyStatus = 0;
        setSeat(i, "empty");
    }
    PlayerSlot* s = view_->seat(index);
    s->readyStatus = record.readyStatus;
    if (lobbyOwner) {
        // The user moves from the joining count to a seat. Its readyStatus was written just above,
        // so with one user joining and a record at -1 the label still says 1. The floor of 0
        // covers a record from a user who was never counted.
        userJoining = std::max(0, userJoining - 1);
        sync();
        view_->setNextText(std::to_string(unreadyCount()) + Vocab::copy("lobby", "waiting"));
        view_->setNextArrowShown(false);
    }
    s->playerId = record.playerId;
    s->playerName = record.playerName;
    log("got player name", record.playerName);
    setSeat(index, "remote");
}

bool OnlineParty::moveOwnSeat(int32_t from) {
    int32_t to = firstSeat("empty");
    if (to < 0) to = firstSeat("bot");
    // Returns before anything has changed, so the caller can drop the other user's record and
    // leave this seat as it was.
    if (to < 0) return false;
    PlayerSlot* was = view_->seat(from);
    PlayerSlot* now = view_->seat(to);
    // Copied before the status change and put back after it, so the new seat keeps the name
    // whatever setSeat does to it.
    const std::string name = was->playerName;
    now->playerId = was->playerId;
    now->readyStatus = was->readyStatus;
    setSeat(to, "player");
    // The others know this user by the name it sent.
    now->playerName = name;
    view_->setSeatNameText(to, name);
    // The old seat is cleared only after its values have been copied; onReceivedPlayerSlotData
    // then gives it to the other user.
    was->playerId = -1;
    was->readyStatus = 0;
    setSeat(from, "empty");
    return true;
}

void OnlineParty::onNetworkSlotUpdate(const std::string& status, int32_t index) {
    if (!ready() || !validSeat(index)) return;
    static const char* const kStatuses[] = {"empty", "closed", "player", "remote", "bot"};
    // The status comes in as free text, so only the five known words are let through. The log line
    // shows at most its first 20 characters.
    if (std::none_of(std::begin(kStatuses), std::end(kStatuses), [&](const char* k) { return status == k; })) {
        log("[OnlineParty] no seat status", status.substr(0, 20));
        return;
    }
    setSeat(index, status);
}

void OnlineParty::onNetworkNameUpdate(const std::string& name, int32_t index) {
    if (!ready() || !validSeat(index)) return;
    view_->seat(index)->playerName = name;
    // The slot and the shown text are separate, so both are set.
    view_->setSeatNameText(index, name);
}

void OnlineParty::onRegisterPlayerReady(int32_t index) {
    if (!ready() || !validSeat(index)) return;
    view_->seat(index)->readyStatus = 1;
    view_->setSeatTypeText(index, Vocab::copy("lobby", "ready"));
    view_->setNextArrowShown(true);
    // Comes after the arrow is shown, because hostLabel hides it again while anyone is still
    // unready.
    if (lobbyOwner) hostLabel();
}

void OnlineParty::onPlayerLeave(const zv::Value& user) {
    if (!ready() || state_ != kLobby) return;
    const int32_t id = user["id"].toInt();
    bool seated = false;
    for (int32_t i = 0; i < kSeats; ++i) {
        PlayerSlot* s = view_->seat(i);
        // The loop does not stop at the first match, so every seat holding this id is freed.
        if (s->playerId != id) continue;
        seated = true;
        setSeat(i, "empty");
        s->readyStatus = 0;
        s->playerId = -1;
    }
    // A user without a seat was still joining: it no longer holds the start back.
    if (!seated && lobbyOwner && userJoining > 0) --userJoining;
    sync();
    // Counted last, after the seats and userJoining are up to date; the departure of the last
    // unready user lets the host begin.
    if (lobbyOwner) hostLabel();
}
