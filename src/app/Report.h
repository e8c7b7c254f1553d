#pragma once
// The usage reports of a game: start, win and loss. Records wait in memory until the report
// client sends them.
#include <cstdint>
#include <string>
#include <vector>

#include "zelvane/core/Value.h"

class Report {
public:
    static constexpr int32_t SCHEMA_GAME_STARTED = 1102;
    static constexpr int32_t SCHEMA_WIN = 1103;
    static constexpr int32_t SCHEMA_LOSE = 1104;

    /// The identifier of the game in progress; every record of that game carries it, with the
    /// launch user id of `Vocab`.
    static std::string gameSessionID;
    /// Starts the reports of a new game under a fresh identifier.
    static void newGameSession();
    /// Takes another device's identifier of the game; false (and nothing changes) when it has not
    /// the form of one.
    static bool joinGameSession(const std::string& id);

    static void gameStarted(const std::string& name, const std::string& dream);
    static void win(const std::string& name, bool dreamWin, double passiveIncome, double goal);
    static void lose(const std::string& name);

    /// The records not yet sent, oldest first; each holds `schema` and its fields.
    static const std::vector<zv::Record>& queued();
    /// Hands the waiting records over (to the report client) and forgets them.
    static std::vector<zv::Record> take();
    static void reset();
};
