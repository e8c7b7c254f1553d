#pragma once
// What the party widget shows of its seats and texts, as the rules of its online states use it:
// the six seat records in seat order, the seat display (a status drawn on a seat's nodes), the
// seats' name fields and type texts, the next button's label and arrow, the title, the
// instructions and the room's name and password fields.
#include <cstdint>
#include <string>

class PlayerSlot;

class IPartyView {
public:
    virtual ~IPartyView() = default;
    static constexpr int32_t kSeats = 6;

    /// Seat 0 to 5 (never null for those).
    virtual PlayerSlot* seat(int32_t index) = 0;
    /// Stores the status and draws it on the seat, with the dream and name rules of the display.
    virtual void setSeatStatus(int32_t index, const std::string& status) = 0;
    virtual void setSeatTypeText(int32_t index, const std::string& text) = 0;
    virtual std::string seatNameText(int32_t index) = 0;
    virtual void setSeatNameText(int32_t index, const std::string& text) = 0;
    virtual void hideNameBoxes() = 0;
    virtual void disableHotseatPlayers() = 0;

    virtual void setTitle(const std::string& text) = 0;
    virtual void setInstructions(const std::string& text) = 0;
    virtual void setNextText(const std::string& text) = 0;
    virtual void setNextArrowShown(bool shown) = 0;

    /// The room's fields: attached with their outlines for the set-up, outlines detached otherwise.
    virtual void showRoomOutlines(bool shown) = 0;
    virtual std::string roomName() = 0;
    virtual void setRoomName(const std::string& text) = 0;
    virtual std::string roomPassword() = 0;
    /// The host's fields: both read-only, the password field hidden.
    virtual void lockRoomFields() = 0;
    /// The rules' own record of this device's user id, its hosting and the users still joining.
    virtual void mirror(int32_t /*localPlayerId*/, bool /*lobbyOwner*/, int32_t /*userJoining*/) {}
};
