/*
 * Keeps the books of one zone, its users, rooms and lobby, and answers the frames its clients
 * send. A frame enters at receive(), passes the rate check and the decoder, and handle() hands it
 * to the method for its kind. Between calls a user is either in lobby_ or has a nonzero roomId,
 * and toLobby() tells the lobby alone of rooms that come, go or change size. join() and leave()
 * move users between the two and call the extension once the room's user list and host are up to
 * date; drop() takes a connection's user out altogether.
 */
#include "server/Zone.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "server/RoomExtension.h"

namespace zvs {

using zvp::FrameKind;
using zvp::ServerObject;

namespace {
std::array<uint8_t, 32> digest(const std::string& s) {
    std::array<uint8_t, 32> d{};
    SHA256(reinterpret_cast<const unsigned char*>(s.data()), s.size(), d.data());
    return d;
}

/// Printable text of at most `max` bytes (UTF-8 passes; control characters do not).
bool plainText(const std::string& s, size_t max, bool mayBeEmpty = false) {
    if (s.size() > max || (!mayBeEmpty && s.empty())) return false;
    // Read as unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed char and fail
    // the test as control characters.
    for (unsigned char ch : s)
        if (ch < 0x20 || ch == 0x7f) return false;
    return true;
}

ServerObject joinError(int32_t code, const char* message) {
    ServerObject b;
    b.putInt("code", code).putText("message", message);
    return b;
}

ServerObject withRoom(const Room& r) {
    ServerObject b;
    b.putObject("room", r.view().toObject());
    return b;
}
}  // namespace

Zone::Zone(std::string name, Limits limits, Log log, bool verbose)
    : name_(std::move(name)),
      limits_(limits),
      log_(std::move(log)),
      verbose_(verbose),
      extension_(std::make_unique<RoomExtension>(*this)) {}

Zone::~Zone() = default;

User* Zone::user(int32_t id) {
    auto it = users_.find(id);
    return it == users_.end() ? nullptr : &it->second;
}

Room* Zone::room(int32_t id) {
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : &it->second;
}

Room* Zone::roomOf(const User& u) { return u.roomId ? room(u.roomId) : nullptr; }

// Encodes into shared, immutable bytes, so a frame for a whole room or lobby is encoded a single
// time however many users get it.
SharedBytes Zone::encode(FrameKind kind, const ServerObject& body) {
    return std::make_shared<const std::vector<uint8_t>>(zvp::WireFrame::encode(kind, body));
}

SharedBytes Zone::command(const std::string& cmd, const ServerObject& params, int32_t sender) {
    ServerObject b;
    b.putText("cmd", cmd).putObject("params", params).putInt("sender", sender);
    return encode(FrameKind::ExtensionResponse, b);
}

void Zone::send(const User& u, const SharedBytes& frame) {
    if (u.conn) u.conn->send(frame);
}

void Zone::toLobby(const SharedBytes& frame) {
    for (int32_t id : lobby_)
        if (User* u = user(id)) send(*u, frame);
}

void Zone::refuse(Connection& c, const std::string& why) {
    log("refused a frame from user " + std::to_string(c.userId) + " (link " + std::to_string(c.id) + "): " + why);
    // Each refusal counts as a strike, and the one past the limit sends Bye and closes. The open()
    // test keeps a link that is already closed from getting a second Bye.
    if (c.strikes.strike(limits_, Strikes::Clock::now()) && c.open()) {
        log("disconnected user " + std::to_string(c.userId) + " (link " + std::to_string(c.id) +
            "): too many refused frames");
        ServerObject b;
        b.putText("reason", "kick");
        c.send(encode(FrameKind::Bye, b));
        c.close();
    }
}

void Zone::receive(Connection& c, std::span<const uint8_t> bytes) {
    // Runs before the decoder, so a flood costs no parsing; a frame over the rate still earns a
    // strike.
    if (!c.strikes.take(limits_, Strikes::Clock::now())) return refuse(c, "over its rate");
    std::string error;
    auto f = zvp::WireFrame::decode(bytes, zvp::FrameDirection::ToServer, error);
    if (!f) return refuse(c, error);
    handle(c, *f);
}

// The handlers dereference the body's fields without a test, so f must already hold those its kind
// calls for. A userId of 0 means no login yet, and then nothing but Login is accepted.
void Zone::handle(Connection& c, const zvp::Frame& f) {
    if (c.userId == 0) {
        if (f.kind == FrameKind::Login) return login(c, f.body);
        return refuse(c, std::string(zvp::WireFrame::kindName(f.kind)) + " before the login");
    }
    User* u = user(c.userId);
    if (!u) return;
    const ServerObject& b = f.body;
    switch (f.kind) {
        case FrameKind::Login: return refuse(c, "a second login");
        case FrameKind::Logout: return c.close();
        case FrameKind::CreateRoom: return createRoom(*u, b);
        case FrameKind::JoinRoom: return joinRoom(*u, b);
        case FrameKind::LeaveRoom:
            // The room id must match, so a late request for a room the user has already left can't
            // take it out of its next one.
            if (u->roomId != 0 && u->roomId == *b.getInt("roomId")) leave(*u, true);
            return;
        case FrameKind::PublicMessage: return publicMessage(*u, b);
        case FrameKind::Extension: return extension_->request(*u, *b.getText("cmd"), *b.getObject("params"));
        default: return refuse(c, "not a request");
    }
}

void Zone::login(Connection& c, const ServerObject& b) {
    const std::string& name = *b.getText("name");
    const std::string& zone = *b.getText("zone");
    // The login password is not used: the zone has no accounts.
    auto fail = [&](const char* why) {
        ServerObject e;
        e.putText("message", why);
        // Sent before refuse(), which may close the link.
        c.send(encode(FrameKind::LoginError, e));
        refuse(c, std::string("login: ") + why);
    };
    if (zone != name_) return fail("no such zone");
    if (!plainText(name, kMaxNameBytes)) return fail("bad user name");
    // Every login is its own user, whatever its name.
    const int32_t id = nextUserId_++;
    users_[id] = User{id, name, &c, 0};
    lobby_.insert(id);
    c.userId = id;
    if (verbose_) log("user " + std::to_string(id) + " logged in over " + c.transport());
    ServerObject ok;
    ok.putInt("userId", id).putText("name", name).putText("zone", name_);
    c.send(encode(FrameKind::LoginOk, ok));
    sendRoomList(users_[id]);
}

void Zone::sendRoomList(const User& u) {
    zvp::ServerArray page;
    auto flush = [&](bool more) {
        ServerObject b;
        b.putObjectArray("rooms", std::move(page)).putBool("more", more);
        send(u, FrameKind::RoomList, b);
        page.clear();
    };
    for (const auto& [id, r] : rooms_) {
        // Flushing only when another room is waiting leaves the last page to say that no more
        // follow: exactly kRoomsPerPage rooms give one page, and no rooms give one empty page.
        if (page.size() == kRoomsPerPage) flush(true);
        page.push_back(r.view().toObject());
    }
    flush(false);
}

void Zone::createRoom(User& u, const ServerObject& b) {
    const std::string& name = *b.getText("name");
    const std::string& password = *b.getText("password");
    const int32_t maxUsers = *b.getInt("maxUsers");
    auto fail = [&](const char* why) {
        ServerObject e;
        e.putText("message", why);
        send(u, FrameKind::RoomCreationError, e);
        if (verbose_) log("room creation refused for user " + std::to_string(u.id) + ": " + why);
    };
    if (!plainText(name, kMaxRoomNameBytes)) return fail("bad room name");
    if (password.size() > kMaxPasswordBytes) return fail("password too long");
    if (maxUsers < 1 || maxUsers > kMaxRoomUsers) return fail("bad capacity");
    if (roomNames_.count(name)) return fail("name in use");
    // A room goes when its last user leaves: one made without its maker inside would never go.
    if (!*b.getBool("joinAtOnce")) return fail("a room is joined by its maker");
    if (rooms_.size() >= kMaxRooms) return fail("the zone is full");
    // From here nothing refuses the request, so ids and names are taken up only by rooms that come
    // to be.
    const int32_t id = nextRoomId_++;
    Room& r = rooms_[id];
    r.id = id;
    r.name = name;
    r.locked = !password.empty();
    r.passwordDigest = digest(password);
    r.maxUsers = maxUsers;
    r.isGame = *b.getBool("isGame");
    roomNames_[name] = id;
    if (verbose_) log("user " + std::to_string(u.id) + " created room " + std::to_string(id));
    // Goes out before join(), so a maker in the lobby hears of the room like the others there, and
    // does so before its RoomJoined.
    toLobby(encode(FrameKind::RoomAdded, withRoom(r)));
    join(u, r);
}

void Zone::joinRoom(User& u, const ServerObject& b) {
    const auto it = roomNames_.find(*b.getText("name"));
    Room* r = it == roomNames_.end() ? nullptr : room(it->second);
    if (!r) return send(u, FrameKind::RoomJoinError, joinError(22, "room missing"));
    // Joining again is ignored: join() would first take the user out, and a room with no one else
    // in it would be erased while r still points to it.
    if (r->has(u.id)) return;
    if (r->started) {
        if (verbose_) log("user " + std::to_string(u.id) + " came too late for room " + std::to_string(r->id));
        return send(u, command("notifyGameJoinFailed", ServerObject()));
    }
    // Full is tested before the password, so a full locked room answers 20 whatever password came.
    if (static_cast<int32_t>(r->users.size()) >= r->maxUsers)
        return send(u, FrameKind::RoomJoinError, joinError(20, "room full"));
    if (r->locked) {
        // Compared as digests, in constant time.
        const auto given = digest(*b.getText("password"));
        if (CRYPTO_memcmp(given.data(), r->passwordDigest.data(), given.size()) != 0)
            return send(u, FrameKind::RoomJoinError, joinError(21, "wrong password"));
    }
    join(u, *r);
}

void Zone::join(User& u, Room& r) {
    // Passing false keeps the user out of the lobby and spares it a room list on the way from one
    // room to the next.
    if (u.roomId != 0) leave(u, false);
    r.users.push_back(u.id);
    u.roomId = r.id;
    lobby_.erase(u.id);
    // Covers the first user in, and one who comes while the room has no host because the last one
    // left.
    if (r.hostId == 0) r.hostId = u.id;
    zvp::ServerArray list;
    for (int32_t id : r.users)
        if (User* x = user(id)) list.push_back(x->view().toObject());
    ServerObject joined = withRoom(r);
    joined.putObjectArray("users", std::move(list));
    send(u, FrameKind::RoomJoined, joined);
    ServerObject enter;
    enter.putInt("roomId", r.id).putObject("user", u.view().toObject());
    const SharedBytes enterFrame = encode(FrameKind::UserEnterRoom, enter);
    for (int32_t id : r.users)
        if (id != u.id)
            if (User* x = user(id)) send(*x, enterFrame);
    toLobby(encode(FrameKind::UserCountChange, withRoom(r)));
    extension_->joined(u, r);
}

void Zone::leave(User& u, bool backToLobby) {
    Room* r = roomOf(u);
    u.roomId = 0;
    if (!r) return;
    std::erase(r->users, u.id);
    const bool wasHost = r->hostId == u.id;
    if (wasHost) r->hostId = 0;
    ServerObject exit;
    exit.putInt("roomId", r->id).putObject("user", u.view().toObject());
    const SharedBytes exitFrame = encode(FrameKind::UserExitRoom, exit);
    for (int32_t id : r->users)
        if (User* x = user(id)) send(*x, exitFrame);
    extension_->left(u, *r, wasHost);
    if (backToLobby) {
        // The list sent here still holds a room just emptied; as the user is in lobby_ already,
        // the RoomRemoved below reaches it and corrects that.
        lobby_.insert(u.id);
        // The lobby's room events did not reach the user while in the room.
        sendRoomList(u);
    }
    if (r->users.empty()) {
        if (verbose_) log("room " + std::to_string(r->id) + " is empty and goes");
        // Encoded while the room exists, as erasing it ends r; its name is read before that too.
        const SharedBytes removed = encode(FrameKind::RoomRemoved, withRoom(*r));
        roomNames_.erase(r->name);
        rooms_.erase(r->id);
        toLobby(removed);
    } else {
        toLobby(encode(FrameKind::UserCountChange, withRoom(*r)));
    }
}

void Zone::publicMessage(User& u, const ServerObject& b) {
    Room* r = roomOf(u);
    const std::string& text = *b.getText("text");
    if (!r) return refuse(*u.conn, "a public message from outside a room");
    if (!plainText(text, kMaxMessageBytes, true)) return refuse(*u.conn, "a public message too long or not text");
    ServerObject m;
    m.putInt("roomId", r->id).putObject("sender", u.view().toObject()).putText("text", text);
    const SharedBytes frame = encode(FrameKind::PublicMessageEvent, m);
    // The sender is in this list too and gets its own message back.
    for (int32_t id : r->users)
        if (User* x = user(id)) send(*x, frame);
}

// Clearing userId first makes a second call return at once, and clearing conn makes send() skip
// the user while leave() tells the others. The erase from users_ comes last because u points into
// it.
void Zone::drop(Connection& c) {
    if (c.userId == 0) return;
    const int32_t id = c.userId;
    c.userId = 0;
    User* u = user(id);
    if (!u) return;
    u->conn = nullptr;
    leave(*u, false);
    lobby_.erase(id);
    users_.erase(id);
    if (verbose_) log("user " + std::to_string(id) + " left the zone");
}

}  // namespace zvs
