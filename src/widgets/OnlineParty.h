#pragma once
// The rules of the party widget's two online states. In "onlinePartySetup" a host opens and
// closes seats, names the room and gives it a password, and the next button asks the connector
// for a room of the open seats. In "onlinePartyLobby" the users of one room take their seats,
// guests declare themselves ready and the host starts the game once nobody is unready; users who
// join or leave change the host's count. It speaks only through the bus and draws through the
// widget's view; the widget creates it under itself when it enters an online state.
#include <cstdint>
#include <ctime>
#include <string>

#include "zelvane/zvElement.h"

class IPartyView;
class PlayerSlot;

class OnlineParty : public zvElement {
    ZV_CLASS(OnlineParty, zvElement)
public:
    static constexpr const char* kSetup = "onlinePartySetup";
    static constexpr const char* kLobby = "onlinePartyLobby";
    /// Whether a party state is one of the two.
    static bool isOnlineState(const std::string& state);

    int32_t localPlayerId = -1;
    bool lobbyOwner = false;
    /// Users announced as joining whose seat record has not arrived.
    int32_t userJoining = 0;

    /// Enters the state on the view (which has stored the state and placed the room's fields).
    void enter(const std::string& state, IPartyView* view);
    const std::string& state() const { return state_; }

    /// A press on seat N's frame (0 to 5).
    void pressSeat(int32_t index);
    /// A press on the next button.
    void pressNext();

    void onSetupPlayerSlots(const zv::Value& room, int32_t userId);
    void onSetHost();
    void onReceivedRoomPlayerSlotData(const zv::Value& seats, int32_t userId);
    void onReceivedPlayerSlotData(const zv::Value& seat);
    void onUserJoiningSetNotReady();
    void onNetworkSlotUpdate(const std::string& status, int32_t index);
    void onNetworkNameUpdate(const std::string& name, int32_t index);
    void onRegisterPlayerReady(int32_t index);
    void onPlayerLeave(const zv::Value& user);
    void onGameNameInUse();

    /// Seats not ready (-1) plus users still joining.
    int32_t unreadyCount() const;
    /// Seats whose readiness is neither -1 nor 0.
    int32_t readyCount() const;
    /// The host's seat and the open seats: the capacity of a new room.
    int32_t seatCount() const;
    /// "MONEYFLUX Game 03:07:09PM": the name of a room left unnamed, at the local time given.
    static std::string generatedRoomName(const std::tm& localTime);

private:
    bool ready() const { return view_ != nullptr; }
    /// Hands the counters to the view, which keeps its own copies.
    void sync();
    void hostLabel();
    void hostInstructions();
    void takeSeat();
    /// The first seat of that status, or -1.
    int32_t firstSeat(const std::string& status) const;
    void setSeat(int32_t index, const std::string& status);
    /// Moves this device's own seat out of seat `from` to the first free one; false when none is.
    bool moveOwnSeat(int32_t from);

    IPartyView* view_ = nullptr;
    std::string state_;
    bool hostAnnounced_ = false;
};
