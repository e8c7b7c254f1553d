#pragma once
// One message between a game client and the game server: a kind and a typed body. A frame is a
// MessagePack map {"t": kind, "b": body}; each kind has a fixed table of body fields and types, and
// a frame that breaks it (or is no MessagePack, or is too big, or goes the wrong way) is refused as
// a whole with a reason, so that the receiver can log and drop it and carry on.
//
// Over the socket a WebSocket binary message holds one frame. Over the polling fall-back a request
// or response body holds any number of frames, each behind a 4-byte big-endian length.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/ServerObject.h"

namespace zvp {

enum class FrameKind : int32_t {
    // client to server
    Login = 1,
    Logout = 2,
    CreateRoom = 3,
    JoinRoom = 4,
    LeaveRoom = 5,
    PublicMessage = 6,
    Extension = 7,
    // server to client
    LoginOk = 100,
    LoginError = 101,
    RoomList = 102,
    RoomAdded = 103,
    RoomRemoved = 104,
    UserCountChange = 105,
    RoomJoined = 106,
    RoomJoinError = 107,
    RoomCreationError = 108,
    UserEnterRoom = 109,
    UserExitRoom = 110,
    PublicMessageEvent = 111,
    ExtensionResponse = 112,
    Bye = 113,
};

enum class FrameDirection : uint8_t { ToServer, ToClient };

struct Frame {
    FrameKind kind = FrameKind::Logout;
    ServerObject body;
};

using Bytes = std::vector<uint8_t>;

class WireFrame {
public:
    /// Largest encoded frame either end sends or accepts.
    static constexpr size_t kMaxFrameBytes = 64 * 1024;
    /// Largest polling body (frames and their lengths).
    static constexpr size_t kMaxTunnelBody = 16 * kMaxFrameBytes;

    static const char* kindName(FrameKind kind);
    /// Whether `kind` is a kind of that direction.
    static bool goes(FrameKind kind, FrameDirection dir);

    /// Encodes a frame; the body must match its kind's table (checked in debug builds only).
    static Bytes encode(const Frame& f);
    static Bytes encode(FrameKind kind, const ServerObject& body) { return encode(Frame{kind, body}); }
    /// Decodes one frame that must go in direction `dir`; nothing (and `error`) when refused.
    static std::optional<Frame> decode(std::span<const uint8_t> bytes, FrameDirection dir, std::string& error);
    /// Whether a body holds exactly the fields of its kind's table, each of its type.
    static bool matchesTable(FrameKind kind, const ServerObject& body, std::string& error);

    /// Appends a frame behind its length to a polling body.
    static void appendTunnel(Bytes& body, std::span<const uint8_t> frame);
    /// Splits a polling body into its frames; false when a length runs past the end or a frame is
    /// too big (the frames before the fault are kept in `out`).
    static bool splitTunnel(std::span<const uint8_t> body, std::vector<std::span<const uint8_t>>& out);
};

}  // namespace zvp
