#pragma once
// One row of the lobby's list of games: the create-new row, an empty row, or an open game with
// its user count, capacity and locked mark. Even rows lie on a faint band; a selected row is
// highlighted. A row that empties while selected gives up its selection first.
#include <string>

#include "views/ListItem.h"

class LobbyListItem : public ListItem {
    ZV_CLASS(LobbyListItem, ListItem)
public:
    /// The marker key of the create-new row's item.
    static constexpr const char* kNewGame = "NewGame";

    bool selected = false;
    bool empty = false;
    /// Nothing sets it: a selection always carries the empty text.
    std::string password;

    ListItem* setup(int32_t id, const zv::Value& item) override;
    void refreshTransform() override;
    void setShown(bool shown) override;
    void onClick(zvObject* clickable, const zv::Value& event) override;
    void onTouchEnd(zvObject* touchable, const zv::Value& event) override;
    void onDeselectListItems();

    /// The room shown (a room record), the create-new marker, or the empty text.
    const zv::Value& Room() const { return room_; }
    bool isNewGame() const;
    bool holdsRoom() const;
    /// Shows a room, or with null empties the row.
    void UpdateRow(const zv::Value& room);
    std::string labelText() const;

    /// " • [2/4] Friday [LOCKED]": the label of a room record.
    static std::string roomLabel(const zv::Value& room);
    /// The part of a room's full name before its version tag.
    static std::string shownName(const std::string& fullName);

private:
    void makeLabel(const std::string& text, const char* font, double alpha);
    void relabel(const std::string& text, const char* font, double alpha);
    void pick();
    zv::Value room_;
};
