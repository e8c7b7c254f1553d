#pragma once
// The lobby's list of open games of this app version: the create-new row first, then a row per
// game, filled up with empty rows to twenty. Games that appear take the first empty row, games
// that go empty their row (rows never move up), and a change of a game's user count relabels it.
#include <string>

#include "zelvane/zvElement.h"

class ScrollableView;

class LobbyListWidget : public zvElement {
    ZV_CLASS(LobbyListWidget, zvElement)
public:
    static constexpr int32_t kRows = 20;
    static constexpr double kRowHeight = 32;

    void onCreate();
    void onRefreshGameList();
    void onRoomListUpdate(const zv::Value& rooms);
    void onNetworkRoomAdded(const zv::Value& room);
    void onRemoveGameFromLobby(const std::string& roomName);
    void onRoomCapacityUpdate(const zv::Value& room);
    /// The view's pick callback: a row, or null.
    void gameSelected(zvObject* row);

    ScrollableView* list() const { return list_; }
    /// Whether a room's full name carries this app version's tag.
    static bool ofThisVersion(const std::string& roomName);

private:
    ScrollableView* list_ = nullptr;
};
