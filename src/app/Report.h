#pragma once
// The usage reports of a game: start, win and loss. Each is shouted on the bus as
// Report(schemaId, fields), where the report client queues it.
#include <cstdint>
#include <string>

class Report {
public:
    static constexpr int32_t SCHEMA_GAME_STARTED = 1102;
    static constexpr int32_t SCHEMA_WIN = 1103;
    static constexpr int32_t SCHEMA_LOSE = 1104;

    /// The identifier of the game in progress; every report of that game carries it (`game`), with
    /// the launch user id of `Vocab` (`id`).
    static std::string gameSessionID;
    /// Starts the reports of a new game under a fresh identifier.
    static void newGameSession();
    /// Takes another device's identifier of the game; false (and nothing changes) when it has not
    /// the form of one.
    static bool joinGameSession(const std::string& id);

    /// Fields game, id, name, dream (the dream's id) and version.
    static void gameStarted(const std::string& name, const std::string& dream);
    /// Fields game, id, name, dream (won by the dream), qz (the passive income), goal and version.
    static void win(const std::string& name, bool dreamWin, double passiveIncome, double goal);
    /// Fields game, id and name.
    static void lose(const std::string& name);
    static void reset();
};
