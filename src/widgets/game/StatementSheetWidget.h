#pragma once
// The financial statement of one player: a sheet lying beyond the left edge of the game screen
// with only its tab in view, opened over the left of the board by the tab or by `ShowSheet`. On
// the rat race it lists income, expenses, assets and liabilities with the payday totals, the cash
// and a bar that fills as passive income nears total expenses; on the fast track it lists the
// investments with the passive income, the cash, the dream and a bar toward the goal.
//
// It doubles as the card dialog's picker: in the repay, market and bankrupt modes rows carry check
// boxes, and a pick goes back to the card dialog as a bus message (ShowCard, UpdateMarketCard,
// UpdateBankruptSellCard, ReturnToMarketCard). The bankrupt mode lasts from ShowBankruptOnStatement
// until ExitBankrupt, GameOver, or the start of another mode.
#include <array>
#include <string>

#include "zelvane/core/ObjectTable.h"
#include "zelvane/zvElement.h"

class IPlayer;
class ScrollableView;
class tnSceneNode;

class StatementSheetWidget : public zvElement {
    ZV_CLASS(StatementSheetWidget, zvElement)
public:
    /// Full width of the progress bar, from the template's bar (one value for every sheet).
    static double progressBarWidth;
    /// The sheet's x when open and when closed (only the tab shows then).
    static constexpr double kOpenX = -10;
    static constexpr double kClosedX = -652;
    /// Set while a bot takes the turn: the sheet does not open then.
    bool _deactivateTab = false;

    void onCreate();
    void onEnable() {}
    void onDisable() {}

    void onShowSheet() { showSheet(); }
    void onHideSheet() { hideSheet(); }
    void onActivateStatement() { _deactivateTab = false; }
    void onDeactivateStatement();
    void onUpdateStatementSheet(zvObject* player);
    void onInitializePlayerStatement(zvObject* player) { onUpdateStatementSheet(player); }
    void onRepayOnStatement();
    void onShowMarketOnStatement(const std::string& key);
    void onShowBankruptOnStatement();
    void onSheetReset() { resetLists(); }
    void onExitBankrupt();
    void onGameOver();

    void onClick(zvObject* node, const zv::Value& event);
    void onTouchBegin(zvObject* node, const zv::Value& event);
    void onItemSelected_assetList(zvObject* row);
    void onItemSelected_liabilitiesList(zvObject* row);

    void openedEnter();
    void closedEnter();

    void updateStatementSheet(IPlayer* player);
    void showSheet();
    void hideSheet();
    void toggleSheet();
    void setupScrollList(const std::string& id);
    /// Moves a list to the frame of its template entry, or of the entry "<id>_<variant>".
    void refreshScrollTransform(const std::string& id, const std::string& variant = "");
    void resetLists();
    void updatePlayerColor(IPlayer* player);

    ScrollableView* list(const std::string& id) const;
    bool opened() const;
    bool closed() const;
    bool bankrupt() const;
    /// The fill of the bar, 0 to 1, as last drawn.
    double barFill() const { return barFill_; }

private:
    void ratRaceFill(IPlayer& p);
    void fastTrackFill(IPlayer& p);
    void showTrack(bool fastTrack);
    void placeNodes(const std::string& variant);
    void setText(const std::string& id, const std::string& text);
    void placeBar(double fill);
    void showDream(IPlayer& p);
    void checkRows(const std::string& listId, const std::string& key);
    void endBankrupt();
    bool isActive(const char* state) const;
    void refreshLists();
    tnSceneNode* coloredNode(size_t i);
    double barFill_ = 0;
    // The nodes in the player's colour, found once and kept with their handles (a node made
    // again is found again): the sheet is coloured for every player's update.
    struct KeptNode {
        zv::Handle handle;
        tnSceneNode* node = nullptr;
    };
    std::array<KeptNode, 9> colored_;
};
