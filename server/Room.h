#pragma once
// A game room of the zone and a user of the server, as the zone keeps them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/ServerObject.h"
#include "platform/net/ServerRoom.h"

namespace zvs {

class Connection;

struct User {
    int32_t id = 0;
    std::string name;
    Connection* conn = nullptr;
    /// The room the user is in; 0 in the lobby.
    int32_t roomId = 0;
    zvp::ServerUser view() const { return {id, name}; }
};

/// A seat that a user of the room took, as that user sent it, stamped with the user and an index.
struct Seat {
    int32_t userId = 0;
    int32_t index = 0;
    zvp::ServerObject slot;
};

struct Room {
    int32_t id = 0;
    std::string name;
    /// SHA-256 of the password; the password itself is not kept.
    std::array<uint8_t, 32> passwordDigest{};
    bool locked = false;
    int32_t maxUsers = 6;
    bool isGame = true;
    /// Set by the host's "prestartGame": the room is no longer listed and takes nobody.
    bool started = false;
    std::vector<int32_t> users;  // in join order
    int32_t hostId = 0;
    /// A "solicitNewHost" went out and no volunteer was taken yet.
    bool electing = false;
    std::vector<Seat> seats;

    zvp::ServerRoom view() const {
        return {id, name, static_cast<int32_t>(users.size()), maxUsers, isGame, locked};
    }
    bool has(int32_t userId) const {
        for (int32_t u : users)
            if (u == userId) return true;
        return false;
    }
};

}  // namespace zvs
