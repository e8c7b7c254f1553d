#pragma once
// One seat of a party, as the party set-up fills it and the game server exchanges it.
#include <string>

#include "zelvane/zvObject.h"

class PlayerSlot : public zvObject {
    ZV_CLASS(PlayerSlot, zvObject)
public:
    std::string slotStatus = "empty";
    int32_t color = 0x775478;
    int32_t playerId = -1;
    int32_t slotIndex = -1;
    std::string dream;
    int32_t dreamId = -1;
    int32_t readyStatus = 0;
    std::string playerName;

    /// Field by field, under the field names, for objects sent by class.
    zv::Record toRecord() const;
    /// Takes the fields that `r` holds; others keep their values.
    void fromRecord(const zv::Record& r);
    /// The seat behind a value: a PlayerSlot object, or a record with its fields.
    static bool read(const zv::Value& v, PlayerSlot& out);
};
