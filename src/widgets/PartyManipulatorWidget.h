#pragma once
// The party widget: six seats shown and cycled, the players' names typed into native fields, a
// random dream for every seat taken, and the next button that starts the game. It serves the
// party states by one table of state entries (what entering the state does, what the next button
// and a seat frame do in it); the seat display and the seat cycle hold for every state. Built
// afresh at every showing of the party set-up, so a new state always starts from the defaults.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "models/PlayerSlot.h"
#include "widgets/IPartyView.h"
#include "widgets/InputWidget.h"

class OnlineParty;
class tnGpuAnimatedSpriteNode;
class tnGpuTextNode;
class tnNativeTextNode;
class tnSceneNode;

class PartyManipulatorWidget : public InputWidget, public IPartyView {
    ZV_CLASS(PartyManipulatorWidget, InputWidget)
public:
    static constexpr int32_t kSeats = 6;
    static constexpr int32_t kNameLength = 9;

    std::array<PlayerSlot, kSeats> playerSlots;
    std::string manipulatorState;
    bool hotseatPlayersDisabled = false;
    int32_t localPlayerId = -1;
    bool lobbyOwner = false;
    int32_t userJoining = 0;
    zv::List dreams;

    void onCreate();
    void SetManipulatorState(const std::string& state);
    /// The game starts: every seat takes its name field's text and the party is sent.
    void onServerGameStart();
    /// A click on the room-name field of the host's set-up empties it.
    void onFocusIn(zvObject* node, const zv::Value& event);
    void onFocusOut(zvObject* node, const zv::Value& event);
    void onKeyboardDeactivate(zvObject* node, const zv::Value& event);
    void onEnable();
    void onDisable();

    /// Seat `index` (0 to 5) to a status, with its nodes and, where the status takes one, a dream.
    void setSlot(int32_t index, const std::string& status);
    /// Seat `index` one step on in the seat cycle of the present state.
    void cycleSlot(int32_t index);
    /// Seats not ready plus users announced as joining; seats counted ready.
    int32_t unreadyCount() const;
    int32_t readyCount() const;

    tnNativeTextNode* nameField(int32_t index) const;
    tnGpuTextNode* typeText(int32_t index) const;
    tnGpuAnimatedSpriteNode* icon(int32_t index) const;
    tnSceneNode* nameBox(int32_t index) const;
    tnGpuTextNode* text(const std::string& id) const;

    /// What a party state does; one entry per state, in one table.
    struct StateEntry {
        std::string_view name;
        void (PartyManipulatorWidget::*enter)();
        void (PartyManipulatorWidget::*next)();
        void (PartyManipulatorWidget::*frame)(int32_t index);
    };
    static const StateEntry* stateEntry(std::string_view state);
    /// The rules of the online states while one is entered, else null.
    OnlineParty* onlineParty() const { return party_; }

    // ---- the view the online states draw on
    PlayerSlot* seat(int32_t index) override;
    void setSeatStatus(int32_t index, const std::string& status) override { setSlot(index, status); }
    void setSeatTypeText(int32_t index, const std::string& text) override;
    std::string seatNameText(int32_t index) override;
    void setSeatNameText(int32_t index, const std::string& text) override;
    void hideNameBoxes() override;
    void disableHotseatPlayers() override { hotseatPlayersDisabled = true; }
    void setTitle(const std::string& t) override { setText("titleText", t); }
    void setInstructions(const std::string& t) override { setText("instructionsText", t); }
    void setNextText(const std::string& t) override { setText("nextText", t); }
    void setNextArrowShown(bool shown) override;
    void showRoomOutlines(bool shown) override;
    std::string roomName() override;
    void setRoomName(const std::string& text) override;
    std::string roomPassword() override;
    void lockRoomFields() override;
    void mirror(int32_t localId, bool owner, int32_t joining) override;

protected:
    void pressed(const std::string& name) override;

    // localHost: a game on this device, with bots.
    void enterLocalHost();
    void nextLocalHost();
    void frameLocalHost(int32_t index);
    // onlinePartySetup and onlinePartyLobby: the rules are OnlineParty's.
    void enterOnlineSetup();
    void enterOnlineLobby();
    void nextOnline();
    void frameOnline(int32_t index);

    /// Moves the room's fields and labels to their entries for the present state.
    void placeRoomNodes();
    /// The instructions text from vocabulary keys of the group "lobby", one a line.
    void setInstructions(std::initializer_list<const char*> keys);
    void setText(const std::string& id, const std::string& text);

private:
    void build();
    void buildSeat(int32_t index);
    tnNativeTextNode* field(const std::string& id, int32_t maxChars);
    void showNames();
    /// Takes a seat's typed name; `always` false: only when it changed.
    void commitName(zvObject* node, bool always);
    void drawDream(int32_t index);
    const StateEntry* entry_ = nullptr;
    OnlineParty* party_ = nullptr;
};
