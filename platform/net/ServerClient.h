#pragma once
// The game-server client: it reads its settings, connects by WebSocket on the socket port (or, when
// that fails and the settings allow it, by polling over the web port), logs in to a zone, creates,
// joins and leaves rooms, sends public messages and extension requests, and keeps the server's room
// list and this user's joined rooms.
//
// Nothing runs on a thread of its own: the socket work runs inside `poll`, which the owner calls
// from its main loop once per tick, and every event is handed to the listener from there, in the
// order it came. A request made while the client is not connected is dropped. Its debug lines
// (off unless asked for) name frames by kind and never carry a password.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/ServerConfig.h"
#include "platform/net/ServerEvent.h"
#include "platform/net/ServerObject.h"
#include "platform/net/ServerRoom.h"

namespace boost::asio {
class io_context;
}

namespace zvp {

struct RoomSettings {
    std::string name;
    std::string password;  // empty for none
    int32_t maxUsers = 6;
    bool isGame = true;
    int32_t maxVariables = 0;
    bool joinAtOnce = true;
};

class ServerClient {
public:
    using Listener = std::function<void(const ServerEvent&)>;
    using Logger = std::function<void(const std::string&)>;

    explicit ServerClient(bool debug = false);
    /// A client on an io_context that its owner runs (possibly on another thread): events go to the
    /// listener from inside that io_context's handlers, and `poll` is not used.
    ServerClient(boost::asio::io_context& io, bool debug = false);
    ~ServerClient();
    ServerClient(const ServerClient&) = delete;
    ServerClient& operator=(const ServerClient&) = delete;

    void setListener(Listener l);
    /// Where debug lines go (standard error when none is set).
    void setLogger(Logger l);
    bool debug() const;

    /// Reads the settings file; the ConfigLoaded or ConfigLoadFailure event follows, and after a
    /// load, when `connectOnLoad`, the connection is made.
    void loadConfig(const std::string& path, bool connectOnLoad = true);
    void setConfig(const ServerConfig& c);
    const ServerConfig& config() const;
    /// Connects with the current settings; the Connection event follows.
    void connect();
    bool connected() const;
    /// Whether the connection goes over the polling fall-back.
    bool tunnelled() const;

    void login(const std::string& name, const std::string& password, const std::string& zone);
    void createRoom(const RoomSettings& s);
    void joinRoom(const std::string& name, const std::string& password);
    void leaveRoom(int32_t roomId);
    void sendPublicMessage(const std::string& text);
    void sendExtensionRequest(const std::string& command, const ServerObject& params);
    /// Ends the connection in good order; ConnectionLost with "manual" follows.
    void disconnect();
    /// Drops the connection at once, as a failing network would.
    void killConnection();

    /// This client's own user once logged in.
    std::optional<ServerUser> mySelf() const;
    /// Rooms of the zone as the server last told them, in the order they became known.
    const std::vector<ServerRoom>& roomList() const;
    std::optional<ServerRoom> roomById(int32_t id) const;
    /// Rooms this user is in, the last joined last.
    const std::vector<ServerRoom>& joinedRooms() const;
    std::optional<ServerRoom> lastJoinedRoom() const;

    /// Runs the socket work that is ready and hands out the events; returns how many went out.
    size_t poll();
    /// Frames from the server that were refused (logged and dropped).
    uint64_t droppedFrames() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace zvp
