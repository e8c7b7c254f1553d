#pragma once
// The board of the game screen: the picture with the faces of its spaces, the two tracks read
// from the game-screen template in the order positions count them, one piece per player, the dream
// markers with their count labels, the taken investments and the payday pop-up. It moves the active
// player's piece once the turn engine has moved the player and, when the piece has arrived, asks for
// the card of the space under it. It takes no input.
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

class Player;
class tnSceneNode;
class tnGpuAnimatedSpriteNode;
class tnTemplate;

class BoardWidget : public zvElement {
    ZV_CLASS(BoardWidget, zvElement)
public:
    /// How far from a space's point the six seats stand, on each track and for dream markers.
    static constexpr double kRatRaceSeatRadius = 4;
    static constexpr double kFastTrackSeatRadius = 5;
    static constexpr double kDreamSeatRadius = 10;
    /// The direction a seat (player id 1 to 6) stands in around a point, per unit of distance.
    static double seatX(int32_t id);
    static double seatY(int32_t id);
    /// The pop-up keeps below this line, clear of the player badges over the board.
    static constexpr double kPopupTop = 84;

    void onCreate();

    void onCreatePlayerPieces(zv::List players);
    void onAttachPlayer(Player* player);
    void onMoveActivePlayer(Player* player);
    void onDoBoardAction(Player* player);
    void onMovePlayerPieceToFastTrack(Player* player);
    void onUpdateBoard(Player* player);
    void onTurnComplete(Player* player);
    void onShowPaydayAmount(int32_t playerId, double amount);
    void onDreamUpdated(Player* player, bool localUpdate);
    void onUpdateDreamPiecePositions(zv::List players);
    void onUpdateDreamPieceText(int32_t playerId, int32_t count);
    void onPermanentlyBankruptPlayer(Player* player);
    void onMarkInvestmentPurchased(zv::Value spaceId);
    /// A space id from another device: one that names no fast-track investment space is logged and
    /// dropped.
    void onNetworkInvestmentPurchased(zv::Value spaceId);
    void onBlur(bool on);

    /// Called by name: the piece's move began, and it has ended and rested.
    void pieceMoveStarted();
    void pieceMoveEnded();
    void announceArrival();
    /// Called by name when the pop-up has faded.
    void hidePayText();

    /// The space markers, in the order of positions on each track.
    const std::vector<tnSceneNode*>& ratraceNodes() const { return ratraceNodes_; }
    const std::vector<tnSceneNode*>& fastTrackNodes() const { return fastTrackNodes_; }
    /// The marker of a track's space, or null past its end.
    tnSceneNode* spaceNode(bool fastTrack, int32_t position) const;

private:
    void buildTracks(const tnTemplate& screen);
    void drawSpaceFaces(const tnTemplate& screen);
    tnGpuAnimatedSpriteNode* piece(int32_t id) const;
    tnSceneNode* node(const std::string& prefix, int32_t id) const;
    /// Puts a node at a space's point plus the seat direction of `id` times `radius`; false when
    /// the track has no such space.
    bool placeAt(tnSceneNode* n, bool fastTrack, int32_t position, int32_t id, double radius) const;
    /// The fast-track position a player's dream names, or -1.
    int32_t dreamPosition(const Player& player) const;
    void placeDream(const Player& player);
    void followMarker(int32_t id);
    void markInvestment(const zv::Value& spaceId, bool fromNetwork);

    std::vector<tnSceneNode*> ratraceNodes_;
    std::vector<tnSceneNode*> fastTrackNodes_;
    std::vector<std::string> ratraceKinds_, fastTrackKinds_;
    double arrivalDueMs_ = 0;
    bool piecesBuilt_ = false;
};
