/*
 * Turns a party seat into a record and back, and reads a seat from either form. Both forms end in
 * fromRecord, so the field names and type checks are kept in one place.
 */
#include "models/PlayerSlot.h"

ZV_REGISTER(PlayerSlot, "models", 0)
void PlayerSlot::bind(zv::Binder<PlayerSlot>& b) {
    b.method<&PlayerSlot::toRecord>("toRecord").method<&PlayerSlot::fromRecord>("fromRecord");
}

zv::Record PlayerSlot::toRecord() const {
    return zv::Record{{"slotStatus", zv::Value(slotStatus)}, {"color", zv::Value(color)},
                      {"playerId", zv::Value(playerId)},     {"slotIndex", zv::Value(slotIndex)},
                      {"dream", zv::Value(dream)},           {"dreamId", zv::Value(dreamId)},
                      {"readyStatus", zv::Value(readyStatus)}, {"playerName", zv::Value(playerName)}};
}

// A field that is missing or of the wrong type leaves the old value, and a null record changes
// nothing.
void PlayerSlot::fromRecord(const zv::Record& r) {
    if (!r) return;
    auto text = [&](const char* k, std::string& f) {
        if (r.get(k).isText()) f = r.get(k).text();
    };
    auto num = [&](const char* k, int32_t& f) {
        if (r.get(k).isNumber()) f = r.get(k).toInt();
    };
    text("slotStatus", slotStatus);
    num("color", color);
    num("playerId", playerId);
    num("slotIndex", slotIndex);
    text("dream", dream);
    num("dreamId", dreamId);
    num("readyStatus", readyStatus);
    text("playerName", playerName);
}

bool PlayerSlot::read(const zv::Value& v, PlayerSlot& out) {
    if (auto* s = v.as<PlayerSlot>()) {
        out.fromRecord(s->toRecord());
        return true;
    }
    if (v.isRecord()) {
        // Absent fields keep what `out` already held, so callers should pass a fresh slot, as
        // onPartySet does for each seat; a reused one would carry over the previous seat's values.
        out.fromRecord(v.asRecord());
        return true;
    }
    return false;
}
