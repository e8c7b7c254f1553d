/*
 * Stores named values together with the address of their owner, and counts the entries of each
 * owner in a second table. Both tables must change together, since clearOwnedBy trusts the count
 * to skip the scan of the whole table. Owners are only compared as addresses and are never
 * dereferenced.
 */
#include "zelvane/core/zvGlobals.h"

#include <unordered_map>

#include "zelvane/core/TextHash.h"

namespace zv {
namespace {
struct Entry {
    Value value;
    const void* owner;
};
// Read on every turn by name (the vocabulary, the player list): hashed, searched by view.
std::unordered_map<std::string, Entry, TextHash, std::equal_to<>>& table() {
    static std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> t;
    return t;
}
/// How many entries each owner holds, so that an owner with none lets go at once (every element
/// that goes asks).
std::unordered_map<const void*, size_t>& owned() {
    static std::unordered_map<const void*, size_t> o;
    return o;
}
uint64_t g_stamp = 1;
void own(const void* owner) {
    if (owner) ++owned()[owner];
}
void disown(const void* owner) {
    if (!owner) return;
    auto it = owned().find(owner);
    if (it != owned().end() && --it->second == 0) owned().erase(it);
}
}  // namespace

void Globals::set(std::string_view key, const Value& value, const void* owner) {
    auto& t = table();
    // Moves even when the value is the same or the key to delete is absent.
    ++g_stamp;
    if (value.isNothing()) {
        if (auto it = t.find(key); it != t.end()) {
            disown(it->second.owner);
            t.erase(it);
        }
        return;
    }
    auto it = t.find(key);
    // Counted before the old owner is let go: when one owner sets its only entry again, the count
    // goes 1, 2, 1 and its record is not erased and rebuilt.
    own(owner);
    if (it == t.end()) {
        t.emplace(std::string(key), Entry{value, owner});
    } else {
        disown(it->second.owner);
        it->second = Entry{value, owner};
    }
}

Value Globals::get(std::string_view key) {
    auto& t = table();
    auto it = t.find(key);
    return it == t.end() ? Value() : it->second.value;
}

bool Globals::has(std::string_view key) { return table().find(key) != table().end(); }

const void* Globals::ownerOf(std::string_view key) {
    auto it = table().find(key);
    return it == table().end() ? nullptr : it->second.owner;
}

void Globals::clearOwnedBy(const void* owner) {
    // Null owners are not counted, so a null argument skips this test and the scan removes every
    // ownerless entry.
    if (owner && !owned().count(owner)) return;
    if (std::erase_if(table(), [owner](const auto& kv) { return kv.second.owner == owner; }) != 0) ++g_stamp;
    if (owner) owned().erase(owner);
}

uint64_t Globals::stamp() { return g_stamp; }

void Globals::reset() {
    ++g_stamp;
    table().clear();
    owned().clear();
}

}  // namespace zv
