/*
 * Encodes and decodes the frames exchanged with the game server, each a MessagePack map of a kind
 * number "t" and a body "b". One table gives each kind its name, direction and exact body fields,
 * and both naming and checking go through it. decode narrows its input step by step, from size to
 * map shape, kind, direction, body and fields, and stops at the first mismatch. The tunnel methods
 * pack several encoded frames into one byte string and split it again, without looking inside
 * them.
 */
#include "platform/net/WireFrame.h"

#include <cassert>

#include <nlohmann/json.hpp>

#include "platform/net/MsgpackReader.h"

namespace zvp {

namespace {
using T = ServerType;
using Dir = FrameDirection;

struct FieldSpec {
    const char* key;
    ServerType type;
};

// One row of the table: a body must have exactly these fields, in any order.
struct KindSpec {
    FrameKind kind;
    const char* name;
    FrameDirection dir;
    std::vector<FieldSpec> fields;
};

// Built on the first call and never changed afterwards, so the pointers specOf returns stay valid.
// A frame kind without a row here has no name and is refused by decode.
const std::vector<KindSpec>& kinds() {
    static const std::vector<KindSpec> kKinds = {
        {FrameKind::Login, "login", Dir::ToServer, {{"name", T::Text}, {"password", T::Text}, {"zone", T::Text}}},
        {FrameKind::Logout, "logout", Dir::ToServer, {}},
        {FrameKind::CreateRoom,
         "createRoom",
         Dir::ToServer,
         {{"name", T::Text},
          {"maxUsers", T::Int},
          {"isGame", T::Bool},
          {"password", T::Text},
          {"maxVariables", T::Int},
          {"joinAtOnce", T::Bool}}},
        {FrameKind::JoinRoom, "joinRoom", Dir::ToServer, {{"name", T::Text}, {"password", T::Text}}},
        {FrameKind::LeaveRoom, "leaveRoom", Dir::ToServer, {{"roomId", T::Int}}},
        {FrameKind::PublicMessage, "publicMessage", Dir::ToServer, {{"text", T::Text}}},
        {FrameKind::Extension, "extension", Dir::ToServer, {{"cmd", T::Text}, {"params", T::Object}}},
        {FrameKind::LoginOk,
         "loginOk",
         Dir::ToClient,
         {{"userId", T::Int}, {"name", T::Text}, {"zone", T::Text}}},
        {FrameKind::LoginError, "loginError", Dir::ToClient, {{"message", T::Text}}},
        // The zone's rooms in pages; `more` says that another page follows.
        {FrameKind::RoomList, "roomList", Dir::ToClient, {{"rooms", T::ObjectArray}, {"more", T::Bool}}},
        {FrameKind::RoomAdded, "roomAdded", Dir::ToClient, {{"room", T::Object}}},
        {FrameKind::RoomRemoved, "roomRemoved", Dir::ToClient, {{"room", T::Object}}},
        {FrameKind::UserCountChange, "userCountChange", Dir::ToClient, {{"room", T::Object}}},
        {FrameKind::RoomJoined, "roomJoined", Dir::ToClient, {{"room", T::Object}, {"users", T::ObjectArray}}},
        {FrameKind::RoomJoinError, "roomJoinError", Dir::ToClient, {{"code", T::Int}, {"message", T::Text}}},
        {FrameKind::RoomCreationError, "roomCreationError", Dir::ToClient, {{"message", T::Text}}},
        {FrameKind::UserEnterRoom, "userEnterRoom", Dir::ToClient, {{"roomId", T::Int}, {"user", T::Object}}},
        {FrameKind::UserExitRoom, "userExitRoom", Dir::ToClient, {{"roomId", T::Int}, {"user", T::Object}}},
        {FrameKind::PublicMessageEvent,
         "publicMessageEvent",
         Dir::ToClient,
         {{"roomId", T::Int}, {"sender", T::Object}, {"text", T::Text}}},
        {FrameKind::ExtensionResponse,
         "extensionResponse",
         Dir::ToClient,
         {{"cmd", T::Text}, {"params", T::Object}, {"sender", T::Int}}},
        {FrameKind::Bye, "bye", Dir::ToClient, {{"reason", T::Text}}},
    };
    return kKinds;
}

const KindSpec* specOf(FrameKind k) {
    for (const KindSpec& s : kinds())
        if (s.kind == k) return &s;
    return nullptr;
}

bool fits(const ServerObject& body, const std::string& key, ServerType want) {
    const auto t = body.typeOf(key);
    if (!t) return false;
    if (*t == want) return true;
    // An empty array carries no element type.
    if (want == T::ObjectArray) return body.getObjectArray(key) != nullptr;
    if (want == T::IntArray) return body.getIntArray(key) != nullptr;
    return false;
}

}  // namespace

const char* WireFrame::kindName(FrameKind kind) {
    const KindSpec* s = specOf(kind);
    return s ? s->name : "unknown";
}

bool WireFrame::goes(FrameKind kind, FrameDirection dir) {
    const KindSpec* s = specOf(kind);
    return s && s->dir == dir;
}

bool WireFrame::matchesTable(FrameKind kind, const ServerObject& body, std::string& error) {
    const KindSpec* s = specOf(kind);
    if (!s) {
        error = "unknown frame kind " + std::to_string(static_cast<int32_t>(kind));
        return false;
    }
    if (!body.className().empty()) {
        error = std::string(s->name) + " body is a class object";
        return false;
    }
    for (const FieldSpec& f : s->fields) {
        if (!fits(body, f.key, f.type)) {
            error = std::string(s->name) + " needs " + f.key + " as " + serverTypeName(f.type);
            return false;
        }
    }
    // Keys in a body are unique and each listed one was found above, so an equal count proves
    // there are no others. A leaveRoom body with roomId and one more key has 2 fields against 1
    // and is refused.
    if (body.size() != s->fields.size()) {
        error = std::string(s->name) + " has fields beyond its table";
        return false;
    }
    return true;
}

// The table check runs only in builds without NDEBUG; elsewhere the body is encoded as given, so
// the caller must fill it as the table says.
Bytes WireFrame::encode(const Frame& f) {
#ifndef NDEBUG
    std::string error;
    assert(matchesTable(f.kind, f.body, error));
#endif
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["t"] = static_cast<int32_t>(f.kind);
    j["b"] = f.body.toJson();
    Bytes out;
    nlohmann::ordered_json::to_msgpack(j, out);
    return out;
}

std::optional<Frame> WireFrame::decode(std::span<const uint8_t> bytes, FrameDirection dir, std::string& error) {
    // The size is checked before parsing, so an oversized frame costs no decoding work.
    if (bytes.size() > kMaxFrameBytes) {
        error = "frame of " + std::to_string(bytes.size()) + " bytes is too big";
        return std::nullopt;
    }
    if (bytes.empty()) {
        error = "empty frame";
        return std::nullopt;
    }
    nlohmann::ordered_json j;
    // The frame, its body and the body's own nesting.
    if (!MsgpackReader::read(bytes, j, ServerObject::kMaxDepth + 3, error)) {
        // This compares the reader's exact wording. If that text changes, deep nesting is reported
        // as a frame that is no MessagePack map.
        error = error == "nested too deeply" ? "frame nested too deeply" : "frame is no MessagePack map";
        return std::nullopt;
    }
    // Two entries with both names present leave no room for a third key. It also means operator[]
    // below finds its keys instead of inserting nulls.
    if (!j.is_object() || j.size() != 2 || !j.contains("t") || !j.contains("b")) {
        error = "frame is not {t, b}";
        return std::nullopt;
    }
    const nlohmann::ordered_json& t = j["t"];
    // The range makes the later reads as int32_t lossless. An unsigned value beyond int64_t turns
    // negative in the conversion and is refused as well.
    if (!t.is_number_integer() || t.get<int64_t>() < 0 || t.get<int64_t>() > 1000) {
        error = "frame kind is not a number";
        return std::nullopt;
    }
    // The cast can yield a value that names no kind; the table lookup decides whether it is one.
    const auto kind = static_cast<FrameKind>(t.get<int32_t>());
    const KindSpec* spec = specOf(kind);
    if (!spec) {
        error = "unknown frame kind " + std::to_string(t.get<int32_t>());
        return std::nullopt;
    }
    // Checked before the body is converted, so a client's frame cannot pass as one of the
    // server's, or the reverse.
    if (spec->dir != dir) {
        error = std::string(spec->name) + " goes the other way";
        return std::nullopt;
    }
    auto body = ServerObject::fromJson(j["b"], error, 0);
    if (!body) {
        // fromJson's reason gets the kind in front, for example "roomAdded: not an object" when
        // "b" is no map.
        error = std::string(spec->name) + ": " + error;
        return std::nullopt;
    }
    if (!matchesTable(kind, *body, error)) return std::nullopt;
    return Frame{kind, std::move(*body)};
}

// Writes the length as four bytes, highest first, then the frame: 300 bytes give the prefix 00 00
// 01 2C. Repeated calls on the same body line frames up one after another.
void WireFrame::appendTunnel(Bytes& body, std::span<const uint8_t> frame) {
    const auto n = static_cast<uint32_t>(frame.size());
    body.push_back(static_cast<uint8_t>(n >> 24));
    body.push_back(static_cast<uint8_t>(n >> 16));
    body.push_back(static_cast<uint8_t>(n >> 8));
    body.push_back(static_cast<uint8_t>(n));
    body.insert(body.end(), frame.begin(), frame.end());
}

// The spans point into body, which must outlive them. An empty body is valid and adds nothing; on
// false, out may already hold the frames found before the broken one.
bool WireFrame::splitTunnel(std::span<const uint8_t> body, std::vector<std::span<const uint8_t>>& out) {
    size_t at = 0;
    while (at < body.size()) {
        if (body.size() - at < 4) return false;
        // Each byte is widened before the shift, since as a plain int a byte of 0x80 or more would
        // be shifted into the sign bit.
        const uint32_t n = (uint32_t{body[at]} << 24) | (uint32_t{body[at + 1]} << 16) |
                           (uint32_t{body[at + 2]} << 8) | uint32_t{body[at + 3]};
        at += 4;
        // Comparing n with the bytes left avoids a sum that could overflow. A length of 0 passes
        // and yields an empty span, which decode refuses as an empty frame.
        if (n > kMaxFrameBytes || n > body.size() - at) return false;
        out.push_back(body.subspan(at, n));
        at += n;
    }
    return true;
}

}  // namespace zvp
