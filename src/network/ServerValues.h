#pragma once
// Framework values to and from the game server's typed objects. A record becomes an object field
// by field (texts, flags, whole numbers that fit 32 bits as ints, other numbers as reals, records
// as nested objects, lists of records as object arrays and lists of whole numbers as int arrays);
// an object of a class the server knows (a seat) goes as an object of that class.
#include <string>

#include "platform/net/ServerObject.h"
#include "platform/net/ServerRoom.h"
#include "zelvane/core/Value.h"

class ServerValues {
public:
    /// False (and `error` names the field) when a value has no field type on the wire.
    static bool toObject(const zv::Record& r, zvp::ServerObject& out, std::string& error);
    /// A seat (a PlayerSlot object or a record of its fields) as an object of its class.
    static zvp::ServerObject seat(const zv::Value& v);
    /// An object as a plain record; class objects become records of their fields.
    static zv::Record toRecord(const zvp::ServerObject& o);
    static zv::Value toValue(const zvp::ServerObject& o) { return zv::Value(toRecord(o)); }
    /// A room as the lobby and the party set-up read it.
    static zv::Record room(const zvp::ServerRoom& r);
    static zv::Record user(const zvp::ServerUser& u);
};
