#pragma once
// The room extension: what a game room does beyond users and messages. It lists the games not yet
// started, relays "broadcast" (to the others of the sender's room) and "announce" (to all of them,
// the sender too) for the game's own command types only, each checked against a fixed table of
// fields and types and stamped with the sender's user id, keeps the seats that users take, starts a
// game for its host alone, and elects a new host when the host leaves.
#include <string>

#include "platform/net/ServerObject.h"
#include "server/Room.h"

namespace zvs {

class Zone;

class RoomExtension {
public:
    explicit RoomExtension(Zone& zone);

    void request(User& u, const std::string& cmd, const zvp::ServerObject& params);
    /// After `u` joined `r`: tells it so, tells the host that a user is coming, and hands `u` the
    /// room's seats.
    void joined(User& u, Room& r);
    /// After `u` left `r` (still in the zone's books, possibly empty): frees its seat and asks for a
    /// new host when `u` was the host.
    void left(User& u, Room& r, bool wasHost);

private:
    void findUnstartedGames(User& u);
    void relay(User& u, const zvp::ServerObject& params, bool announce);
    void volunteer(User& u);
    /// The seat `u` sent, stamped with `u` and the room's index for it; false when none is free.
    bool takeSeat(User& u, Room& r, const zvp::ServerObject& slot, zvp::ServerObject& stamped);
    void refuse(User& u, const std::string& why, bool tellSender = false);

    Zone& zone_;
};

}  // namespace zvs
