#pragma once
// What the game-server client reports: one tagged struct for every event, filled as its type says.
#include <cstdint>
#include <string>

#include "platform/net/ServerObject.h"
#include "platform/net/ServerRoom.h"

namespace zvp {

struct ServerEvent {
    enum class Type : uint8_t {
        ConfigLoaded,       // the configuration file was read
        ConfigLoadFailure,  // message: why not
        Connection,         // success; message: the error when it failed
        ConnectionLost,     // message: the reason ("manual", "idle", "kick", "unknown")
        Login,              // user: this client's own user
        LoginError,         // message
        RoomJoin,           // room
        RoomJoinError,      // code (20 full, 21 wrong password, 22 missing), message
        RoomCreationError,  // message
        RoomAdded,          // room
        RoomRemoved,        // room
        UserCountChange,    // room
        UserEnterRoom,      // room, user
        UserExitRoom,       // room, user (another user; this client's own leaving is not reported)
        PublicMessage,      // room, user (the sender), message (the text)
        ExtensionResponse,  // command, params, sender
    };
    Type type = Type::Connection;
    bool success = false;
    std::string message;
    int32_t code = 0;
    ServerRoom room;
    ServerUser user;
    std::string command;
    ServerObject params;
    /// Who sent an extension response: the user the server stamped on it, or kServerSender for the
    /// server's own commands.
    int32_t sender = 0;
    static constexpr int32_t kServerSender = -1;
};

const char* serverEventName(ServerEvent::Type t);

}  // namespace zvp
