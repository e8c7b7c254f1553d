#pragma once
// The process-wide table of globals. An entry belongs to the object that set it last and goes
// when that owner lets go of its entries; setting null or absent deletes an entry, whoever set it.
#include <string>
#include <string_view>

#include "zelvane/core/Value.h"

class zvObject;

namespace zv {

class Globals {
public:
    static void set(std::string_view key, const Value& value, const void* owner);
    static Value get(std::string_view key);
    static bool has(std::string_view key);
    static const void* ownerOf(std::string_view key);
    /// Deletes every entry that `owner` still owns.
    static void clearOwnedBy(const void* owner);
    static void reset();
    /// Names the table's present state: it changes whenever an entry is set or goes (a value held
    /// in an entry may change without it).
    static uint64_t stamp();
};

}  // namespace zv
