/*
 * Converts the game's dynamic values to the server's typed objects and back. On the way out,
 * toObject starts a recursion: objectOf walks a record, putValue picks the field type for a value
 * and putList handles lists, with nested records leading back to objectOf one level deeper. The
 * first value that cannot be sent stops the whole walk; false travels up and error keeps the
 * reason. On the way in, toRecord does the reverse and has no failure path.
 */
#include "network/ServerValues.h"

#include <cmath>
#include <limits>

#include "models/PlayerSlot.h"

namespace {
// Both int32 limits are exact in a double, so 2147483647 passes and 2147483648 does not; 2.5, NaN
// and infinity fail too.
bool whole32(double d) {
    return std::isfinite(d) && std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() &&
           d <= std::numeric_limits<int32_t>::max();
}

bool putValue(zvp::ServerObject& out, const std::string& key, const zv::Value& v, std::string& error, int depth);

/// Records hold each other by reference, so a record may hold itself: the depth bounds the walk.
bool objectOf(const zv::Record& r, zvp::ServerObject& out, std::string& error, int depth) {
    // A null record counts as one without fields and succeeds.
    if (!r) return true;
    // The outermost record has depth 0, so kMaxDepth levels below it still pass; a record that
    // holds itself ends here with an error.
    if (depth > zvp::ServerObject::kMaxDepth) {
        error = "a record nests too deeply";
        return false;
    }
    for (const auto& [key, v] : r.entries()) {
        if (key.empty() || key[0] == '$') {
            error = "key " + key + " is reserved";
            return false;
        }
        // Fields put before a failure stay in out, so the object is complete only when the result
        // is true.
        if (!putValue(out, key, v, error, depth)) return false;
    }
    return true;
}

bool putList(zvp::ServerObject& out, const std::string& key, const zv::List& l, std::string& error, int depth) {
    const auto& items = l.items();
    if (items.empty()) {
        // An empty list has no element to tell its type; it goes as an int array, which toRecord
        // turns back into an empty list.
        out.putIntArray(key, {});
        return true;
    }
    if (items.front().isRecord()) {
        zvp::ServerArray arr;
        for (const zv::Value& e : items) {
            zvp::ServerObject o;
            if (!e.isRecord() || !objectOf(e.asRecord(), o, error, depth + 1)) {
                // A failure inside a nested record has already set its own error, which is kept;
                // an element that is no record has set none.
                if (error.empty()) error = key + " mixes records with other values";
                return false;
            }
            arr.push_back(std::move(o));
        }
        out.putObjectArray(key, std::move(arr));
        return true;
    }
    std::vector<int32_t> ints;
    for (const zv::Value& e : items) {
        if (!e.isNumber() || !whole32(e.toNumber())) {
            error = key + " is a list of neither records nor whole numbers";
            return false;
        }
        // Unlike a single field, a list takes whole reals as ints: 2.0 goes as 2.
        ints.push_back(e.toInt());
    }
    out.putIntArray(key, std::move(ints));
    return true;
}

bool putValue(zvp::ServerObject& out, const std::string& key, const zv::Value& v, std::string& error, int depth) {
    // Nothing is left out without an error, so the receiver finds no such key.
    if (v.isNothing()) return true;
    if (v.isBool()) out.putBool(key, v.toBool());
    else if (v.isText()) out.putText(key, v.text());
    else if (v.isNumber()) {
        // A UInt of 3000000000 is finite but too large for an int field, so it goes as a real.
        const double d = v.toNumber();
        if (!std::isfinite(d)) {
            error = key + " is not a finite number";
            return false;
        }
        // Ints stay ints; a real stays a real even when it holds a whole number.
        if (v.type() == zv::Type::Int || (v.type() == zv::Type::UInt && whole32(d))) out.putInt(key, v.toInt());
        else out.putFloat(key, d);
    } else if (v.isRecord()) {
        zvp::ServerObject o;
        if (!objectOf(v.asRecord(), o, error, depth + 1)) return false;
        out.putObject(key, std::move(o));
    } else if (v.isList()) {
        return putList(out, key, v.asList(), error, depth);
    } else if (v.as<PlayerSlot>()) {
        out.putObject(key, ServerValues::seat(v));
    } else {
        error = key + " holds an object that cannot travel";
        return false;
    }
    return true;
}
}  // namespace

bool ServerValues::toObject(const zv::Record& r, zvp::ServerObject& out, std::string& error) {
    return objectOf(r, out, error, 0);
}

zvp::ServerObject ServerValues::seat(const zv::Value& v) {
    PlayerSlot s;
    PlayerSlot::read(v, s);
    zvp::ServerObject o("PlayerSlot");
    o.putText("slotStatus", s.slotStatus)
        .putInt("color", s.color)
        .putInt("playerId", s.playerId)
        .putInt("slotIndex", s.slotIndex)
        .putText("dream", s.dream)
        .putInt("dreamId", s.dreamId)
        .putInt("readyStatus", s.readyStatus)
        .putText("playerName", s.playerName);
    return o;
}

// The class name is not carried over: a nested seat read into a record and sent on goes out as a
// plain object.
zv::Record ServerValues::toRecord(const zvp::ServerObject& o) {
    zv::Record r;
    for (const auto& f : o.fields()) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::shared_ptr<const zvp::ServerObject>>) {
                    r.set(f.key, zv::Value(toRecord(*v)));
                } else if constexpr (std::is_same_v<T, std::shared_ptr<const zvp::ServerArray>>) {
                    zv::List l;
                    for (const auto& e : *v) l.push(zv::Value(toRecord(e)));
                    r.set(f.key, zv::Value(l));
                } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
                    zv::List l;
                    for (int32_t i : v) l.push(zv::Value(i));
                    r.set(f.key, zv::Value(l));
                } else {
                    r.set(f.key, zv::Value(v));
                }
            },
            f.value);
    }
    return r;
}

zv::Record ServerValues::room(const zvp::ServerRoom& r) {
    return zv::Record{{"name", zv::Value(r.name)},
                      {"id", zv::Value(r.id)},
                      {"userCount", zv::Value(r.userCount)},
                      {"maxUsers", zv::Value(r.maxUsers)},
                      {"capacity", zv::Value(r.capacity())},
                      {"isPasswordProtected", zv::Value(r.isPasswordProtected)}};
}

zv::Record ServerValues::user(const zvp::ServerUser& u) {
    return zv::Record{{"id", zv::Value(u.id)}, {"name", zv::Value(u.name)}};
}
