/*
 * Maps names to small ids and back through one shared table. Interning appends a name and records
 * its position as the id, which str() uses as an index. Names are never removed, so an id stays
 * valid once given.
 */
#include "zelvane/core/Symbol.h"

#include <deque>
#include <unordered_map>

#include "zelvane/core/TextHash.h"

namespace zv {
namespace {

struct Table {
    // The map keys are views into these strings; a deque never moves its elements when it grows at
    // the end, so the views stay valid.
    std::deque<std::string> names{std::string()};  // id 0 is the empty symbol
    std::unordered_map<std::string_view, uint32_t, TextHash, std::equal_to<>> ids;
    std::unordered_map<std::string_view, uint32_t, TextHash, std::equal_to<>> messages;  // message -> "on"+message
    std::deque<std::string> messageKeys;
};

Table& table() {
    // Built on first use, so static initialisers elsewhere can already intern names.
    static Table t;
    return t;
}

}  // namespace

Symbol Symbol::intern(std::string_view name) {
    Table& t = table();
    if (auto it = t.ids.find(name); it != t.ids.end()) return Symbol(it->second);
    // Taken before the append: with only the empty entry present, the first name gets 1.
    const auto id = static_cast<uint32_t>(t.names.size());
    const std::string& stored = t.names.emplace_back(name);
    t.ids.emplace(std::string_view(stored), id);
    return Symbol(id);
}

Symbol Symbol::find(std::string_view name) {
    Table& t = table();
    auto it = t.ids.find(name);
    return it == t.ids.end() ? Symbol() : Symbol(it->second);
}

Symbol Symbol::forMessage(std::string_view message) {
    Table& t = table();
    if (auto it = t.messages.find(message); it != t.messages.end()) return Symbol(it->second);
    std::string event = "on";
    event += message;
    const Symbol s = intern(event);
    // The caller's text may be temporary, so the key views a kept copy.
    const std::string& key = t.messageKeys.emplace_back(message);
    t.messages.emplace(std::string_view(key), s.id());
    return s;
}

uint32_t Symbol::count() { return static_cast<uint32_t>(table().names.size() - 1); }

const std::string& Symbol::str() const { return table().names[id_]; }

bool Symbol::isHandlerName() const {
    const std::string& s = str();
    return s.size() >= 2 && s[0] == 'o' && s[1] == 'n';
}

}  // namespace zv
