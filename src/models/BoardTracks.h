#pragma once
// The two tracks of the board as the game-screen template lays them out: the spaces in the order
// positions count them, each with the card kind a piece stopping there asks for. The turn engine
// stops moves on the payday spaces; the board view draws the spaces and asks for their cards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zelvane/core/Value.h"

class tnTemplate;
class Player;

/// One space of a track.
struct BoardSpace {
    std::string name;  // its template entry, "ft_dream_22"
    std::string kind;  // the card kind shown on arrival, "dream"
    int32_t id = -1;   // fast track only: the id of its space record in the game data
    double x = 0, y = 0;
    bool stop = false;  // a payday space, where a move stops
};

/// The card a space asks for: `ShowCard(kind, player)`, or on the fast track
/// `ShowCard(kind, player, spaceId)`.
struct SpaceCard {
    std::string kind;
    std::optional<int32_t> spaceId;
};

class BoardTracks {
public:
    /// The `asset` of a template entry that is a space of the rat race, of the fast track.
    static constexpr const char* kRatRaceSlot = "RatRaceSlot";
    static constexpr const char* kFastTrackSlot = "FastTrackSlot";
    /// Where a new player starts and where a player leaving the rat race enters the fast track.
    static constexpr uint32_t kRatRaceStart = 16;
    static constexpr uint32_t kFastTrackEntry = 42;
    /// From MoveActivePlayer to ActivePlayerMoved: the piece waits, moves in one tween, then rests.
    static constexpr double kMoveDelayMS = 750;
    static constexpr double kMoveMS = 500;
    static constexpr double kRestMS = 500;
    static constexpr double kArrivalMS = kMoveDelayMS + kMoveMS + kRestMS;

    BoardTracks() = default;
    /// Reads the space entries of a template. A broken entry is logged and leaves the board
    /// without tracks (`valid` false), since positions past it would no longer count right.
    static BoardTracks fromTemplate(const tnTemplate& screen);
    static BoardTracks fromXml(std::string_view xml, const std::string& label);
    /// The board of the embedded game-screen template, read once.
    static const BoardTracks& game();

    bool valid() const { return !ratRace_.empty() && !fastTrack_.empty(); }
    const std::vector<BoardSpace>& track(bool fastTrack) const { return fastTrack ? fastTrack_ : ratRace_; }
    int32_t size(bool fastTrack) const { return static_cast<int32_t>(track(fastTrack).size()); }
    /// The space at a position of a track; null past its end.
    const BoardSpace* spaceAt(bool fastTrack, uint32_t position) const;
    /// A payday space ("payday" on the rat race, "moneyfluxday" on the fast track): a move stops there.
    bool isStop(bool fastTrack, uint32_t position) const;
    /// The card of the space under the player; none (and a log line) when the player stands on no space.
    std::optional<SpaceCard> cardUnder(const Player& player) const;
    /// Asks for that card once the piece has arrived: ShowCard(kind, player), on the fast track
    /// with the space id. False when the player stands on no space.
    bool showCardUnder(Player& player) const;

    /// The space kinds that pay instead of showing a card: "payday" is ShowPayday(false),
    /// "moneyfluxday" ShowPayday(true).
    static std::optional<bool> paydayOf(std::string_view kind);
    /// Sends ShowPayday for a payday kind; false for any other kind, which is a card to show.
    static bool payInsteadOfShowing(std::string_view kind);
    /// The fast-track space record of the game data with that id (globals "fasttrack"); none when
    /// the data holds no such space.
    static zv::Record spaceRecord(int32_t id);

private:
    static bool read(const tnTemplate& screen, const char* slot, bool fastTrack, std::vector<BoardSpace>& out);
    std::vector<BoardSpace> ratRace_;
    std::vector<BoardSpace> fastTrack_;
};
