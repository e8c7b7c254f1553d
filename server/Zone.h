#pragma once
// The zone: its users and game rooms. It answers logins, creates rooms (refusing a name in use),
// lets users join (refused with 20 when full, 21 for a wrong password, 22 when missing) and leave,
// carries public messages to everyone in a room, keeps the users in the lobby (those in no game room)
// told of rooms added, removed and filled, and hands extension requests to the room extension.
// Every frame it sends goes out encoded once, however many users receive it.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/net/WireFrame.h"
#include "server/Connection.h"
#include "server/Room.h"
#include "server/Strikes.h"

namespace zvs {

class RoomExtension;

class Zone {
public:
    using Log = std::function<void(const std::string&)>;
    static constexpr int32_t kServerSender = -1;
    static constexpr int32_t kMaxRoomUsers = 6;
    static constexpr size_t kMaxNameBytes = 64;
    static constexpr size_t kMaxRoomNameBytes = 128;
    static constexpr size_t kMaxPasswordBytes = 64;
    static constexpr size_t kMaxMessageBytes = 512;
    static constexpr size_t kRoomsPerPage = 200;
    static constexpr size_t kMaxRooms = 5000;

    Zone(std::string name, Limits limits, Log log, bool verbose = false);
    ~Zone();

    /// Bytes of one frame from a client: checked against its rate, decoded and handled.
    void receive(Connection& c, std::span<const uint8_t> bytes);
    /// A decoded frame from a client. Before its login a client may only log in.
    void handle(Connection& c, const zvp::Frame& f);
    /// The connection ended: its user leaves its room and the zone.
    void drop(Connection& c);
    /// Counts a refused frame against the client, logs why, and disconnects a client that keeps
    /// sending them.
    void refuse(Connection& c, const std::string& why);

    const std::string& name() const { return name_; }
    const Limits& limits() const { return limits_; }
    size_t userCount() const { return users_.size(); }
    size_t roomCount() const { return rooms_.size(); }

    // ---- for the room extension
    User* user(int32_t id);
    Room* room(int32_t id);
    Room* roomOf(const User& u);
    const std::map<int32_t, Room>& rooms() const { return rooms_; }
    static SharedBytes encode(zvp::FrameKind kind, const zvp::ServerObject& body);
    void send(const User& u, const SharedBytes& frame);
    void send(const User& u, zvp::FrameKind kind, const zvp::ServerObject& body) { send(u, encode(kind, body)); }
    /// An extension response (a server command, or a relayed one with its sender).
    static SharedBytes command(const std::string& cmd, const zvp::ServerObject& params,
                               int32_t sender = kServerSender);
    void toLobby(const SharedBytes& frame);
    void log(const std::string& line) const { log_(line); }
    bool verbose() const { return verbose_; }

private:
    void login(Connection& c, const zvp::ServerObject& b);
    void createRoom(User& u, const zvp::ServerObject& b);
    void joinRoom(User& u, const zvp::ServerObject& b);
    void join(User& u, Room& r);
    void leave(User& u, bool toLobby);
    void publicMessage(User& u, const zvp::ServerObject& b);
    /// The zone's rooms, in pages that each fit a frame.
    void sendRoomList(const User& u);

    std::string name_;
    Limits limits_;
    Log log_;
    bool verbose_;
    int32_t nextUserId_ = 1;
    int32_t nextRoomId_ = 1;
    std::unordered_map<int32_t, User> users_;
    std::map<int32_t, Room> rooms_;
    std::unordered_map<std::string, int32_t> roomNames_;
    std::unordered_set<int32_t> lobby_;
    std::unique_ptr<RoomExtension> extension_;
};

}  // namespace zvs
