/*
 * Converts users and rooms to and from ServerObject under fixed keys. Reading gives nothing unless
 * each key is there with its exact type; further keys are ignored and the values are taken as they
 * stand.
 */
#include "platform/net/ServerRoom.h"

namespace zvp {

ServerObject ServerUser::toObject() const {
    ServerObject o;
    o.putInt("id", id).putText("name", name);
    return o;
}

std::optional<ServerUser> ServerUser::fromObject(const ServerObject& o) {
    const auto id = o.getInt("id");
    const std::string* name = o.getText("name");
    if (!id || !name) return std::nullopt;
    return ServerUser{*id, *name};
}

ServerObject ServerRoom::toObject() const {
    ServerObject o;
    o.putInt("id", id)
        .putText("name", name)
        .putInt("userCount", userCount)
        .putInt("maxUsers", maxUsers)
        .putBool("isGame", isGame)
        .putBool("isPasswordProtected", isPasswordProtected);
    return o;
}

std::optional<ServerRoom> ServerRoom::fromObject(const ServerObject& o) {
    const auto id = o.getInt("id");
    const std::string* name = o.getText("name");
    const auto users = o.getInt("userCount");
    const auto max = o.getInt("maxUsers");
    const auto game = o.getBool("isGame");
    const auto locked = o.getBool("isPasswordProtected");
    if (!id || !name || !users || !max || !game || !locked) return std::nullopt;
    // Aggregate initialisation follows the order in which ServerRoom declares its members.
    // Swapping two of the same type there, such as userCount and maxUsers, would still compile but
    // exchange their values.
    return ServerRoom{*id, *name, *users, *max, *game, *locked};
}

}  // namespace zvp
