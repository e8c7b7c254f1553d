#pragma once
// The online lobby's card: its title, the refresh button, the back tab, the join tab that slides
// out from behind the card while a game is selected, the feedback line and the password row of a
// locked game. It keeps the selected game's full name and the password a join will send.
#include <string>

#include "widgets/InputWidget.h"

class tnGpuTextNode;
class tnNativeTextNode;

class LobbyWidget : public InputWidget {
    ZV_CLASS(LobbyWidget, InputWidget)
public:
    static constexpr double kJoinSlideSeconds = 0.6;

    std::string selectedRoomName;
    std::string selectedRoomPassword;
    std::string password;
    double joinUpY = 0, joinDownY = 0;
    bool joinShown = false;

    void onCreate();
    void onRoomListUpdate(const zv::Value& rooms);
    void onSelectedRoom(const zv::Value& room, const std::string& password);
    void onUpdateRoomSelection(const std::string& roomName);
    void onShowPasswordInput();
    void onHidePasswordInput();
    void onPasswordUpdated(const std::string& text);
    void onPasswordIncorrect();
    void onUpdateFeedbackText(bool gamesLoaded);
    /// A change of the password field (the field's own event).
    void onChange(zvObject* field, const zv::Value& event);

    bool passwordRowShown() const;
    tnNativeTextNode* passwordField() const;

protected:
    void pressed(const std::string& name) override;

private:
    tnGpuTextNode* text(const std::string& id) const;
    void showJoin();
    void hideJoin();
    void slideJoin(double y);
};
