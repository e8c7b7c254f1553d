#pragma once
// One player's badge along the top of the game screen: name, piece, a status tag (whose turn it is,
// bankrupt, downsized, on the fast track, won, out) and a bar of the way out of the rat race or to
// the fast-track goal. It keeps the template point it is given, also on a wide screen.
#include <string>

#include "zelvane/zvElement.h"

class Player;

class HeaderElement : public zvElement {
    ZV_CLASS(HeaderElement, zvElement)
public:
    /// The player (a hard link: it reads null once the player goes).
    zv::Value myPlayer;

    void setup(Player* player, double x, double y);
    void refresh();
    void onRefreshHeader() { refresh(); }
    Player* player() const;

    /// The status line of a player's badge ("" for none), by the first rule that holds.
    static std::string statusText(Player& player);
    /// How far the bar is filled, from 0 to 1: passive income over expenses on the rat race, the
    /// last 50,000 before the goal on the fast track. Without expenses the bar is empty, or full
    /// once there is any passive income.
    static double progress(Player& player);
    /// The full width of every badge's bar, as the template gives it.
    static double fullWidth;

private:
    // What the last refresh put on the badge: a refresh that would put the same leaves its nodes
    // alone (every change of a figure refreshes all the badges).
    struct Shown {
        bool valid = false;
        std::string status;
        bool resting = false;
        double width = 0;
    };
    Shown shown_;
    // What that refresh worked from: the badge shows only the player's record, whether the player
    // is taking a turn, the passive income and the vocabulary (read from the globals, where a
    // vocabulary loaded again is set again). While all of these stand, a refresh has nothing to do.
    struct Inputs {
        zv::Record blob = nullptr;
        uint64_t blobStamp = 0;
        bool takingTurn = false;
        int32_t passive = 0;
        double fullWidth = 0;
        uint64_t globals = 0;
        bool operator==(const Inputs& o) const;
    };
    Inputs from_;
    static Inputs inputsOf(Player& player);
};
