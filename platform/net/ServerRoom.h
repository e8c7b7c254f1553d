#pragma once
// A room of the game server as clients see it, and a user of the server.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/ServerObject.h"

namespace zvp {

struct ServerUser {
    int32_t id = -1;
    std::string name;

    ServerObject toObject() const;
    static std::optional<ServerUser> fromObject(const ServerObject& o);
    bool operator==(const ServerUser&) const = default;
};

struct ServerRoom {
    int32_t id = -1;
    std::string name;
    int32_t userCount = 0;
    int32_t maxUsers = 0;
    bool isGame = false;
    bool isPasswordProtected = false;
    /// Seats the room has; the same as maxUsers (the server keeps no spectators).
    int32_t capacity() const { return maxUsers; }

    ServerObject toObject() const;
    static std::optional<ServerRoom> fromObject(const ServerObject& o);
    bool operator==(const ServerRoom&) const = default;
};

}  // namespace zvp
