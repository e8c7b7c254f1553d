/*
 * Builds two lists of encoded byte strings in memory, one of wire frames and one of bare msgpack
 * objects. Both builders register the PlayerSlot class first and then embed the object that
 * sample() makes, so one nested structure is exercised inside frames as well as on its own. Frames
 * are encoded through a small lambda that appends to the result, and the order of those calls
 * matters because the last frame seed is assembled from the first three.
 */
#include "fuzz/FuzzSeeds.h"

#include "platform/net/ServerRoom.h"
#include "platform/net/WireFrame.h"

using zvp::FrameKind;
using zvp::ServerObject;

namespace {
ServerObject sample() {
    // The same seat is used twice in playerArray and once under NewPlayerSlot, so a classed object
    // appears both as a list element and as a plain field. The slotIndex of -1 puts a negative
    // integer into the encoding.
    ServerObject seat("PlayerSlot");
    seat.putText("slotStatus", "player").putInt("slotIndex", -1).putInt("playerId", 3);
    ServerObject o;
    o.putText("commandType", "updateActivePlayer")
        .putInt("rollValue", 7)
        .putFloat("activePassiveIncome", 1250.5)
        .putBool("dreamWin", true)
        .putIntArray("gameIds", {1, 2, 3})
        .putObject("playerList", ServerObject().putObject("3", ServerObject().putText("name", "Ann")))
        .putObjectArray("playerArray", {seat, seat})
        .putObject("NewPlayerSlot", seat);
    return o;
}
}  // namespace

std::vector<std::vector<uint8_t>> frameSeeds() {
    ServerObject::registerClass("PlayerSlot");
    const ServerObject room = zvp::ServerRoom{4, "Den{{0.1.17}}", 2, 6, true, false}.toObject();
    const ServerObject user = zvp::ServerUser{3, "Obs1"}.toObject();
    std::vector<std::vector<uint8_t>> s;
    auto add = [&](FrameKind k, const ServerObject& b) { s.push_back(zvp::WireFrame::encode(k, b)); };
    add(FrameKind::Login, ServerObject().putText("name", "Obs1").putText("password", "").putText("zone", "Zelvane"));
    // The empty braces make a default ServerObject, so this frame has a body without fields.
    add(FrameKind::Logout, {});
    add(FrameKind::CreateRoom, ServerObject()
                                   .putText("name", "Den{{0.1.17}}")
                                   .putInt("maxUsers", 6)
                                   .putBool("isGame", true)
                                   .putText("password", "pw")
                                   .putInt("maxVariables", 6)
                                   .putBool("joinAtOnce", true));
    add(FrameKind::JoinRoom, ServerObject().putText("name", "Den{{0.1.17}}").putText("password", ""));
    add(FrameKind::LeaveRoom, ServerObject().putInt("roomId", 4));
    add(FrameKind::PublicMessage, ServerObject().putText("text", "hello"));
    add(FrameKind::Extension, ServerObject().putText("cmd", "broadcast").putObject("params", sample()));
    add(FrameKind::LoginOk, ServerObject().putInt("userId", 3).putText("name", "Obs1").putText("zone", "Zelvane"));
    add(FrameKind::RoomList, ServerObject().putObjectArray("rooms", {room, room}).putBool("more", false));
    add(FrameKind::RoomJoined, ServerObject().putObject("room", room).putObjectArray("users", {user}));
    add(FrameKind::RoomJoinError, ServerObject().putInt("code", 21).putText("message", "wrong password"));
    add(FrameKind::PublicMessageEvent, ServerObject().putInt("roomId", 4).putObject("sender", user).putText("text", "hi"));
    add(FrameKind::ExtensionResponse, ServerObject().putText("cmd", "startGame").putObject("params", sample()).putInt("sender", 3));
    add(FrameKind::Bye, ServerObject().putText("reason", "kick"));
    // A polling body of three frames.
    zvp::Bytes body;
    // Takes s[0] to s[2], which are Login, Logout and CreateRoom; reordering the add calls above
    // changes this body. It is pushed after the loop as the 15th seed, following 14 single frames.
    for (size_t i = 0; i < 3; ++i) zvp::WireFrame::appendTunnel(body, s[i]);
    s.push_back(body);
    return s;
}

std::vector<std::vector<uint8_t>> objectSeeds() {
    ServerObject::registerClass("PlayerSlot");
    // Three shapes: the full sample, an object with no fields, and objects nested three deep that
    // end in an empty integer array.
    return {sample().toMsgpack(), ServerObject().toMsgpack(),
            ServerObject().putObject("a", ServerObject().putObject("b", ServerObject().putIntArray("c", {}))).toMsgpack()};
}
