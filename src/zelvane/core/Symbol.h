#pragma once
// Interned names: every operation, message and hook name is turned into a small integer once,
// so that calls by name compare and index integers instead of hashing text.
#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

class Symbol {
public:
    constexpr Symbol() = default;
    /// Interns `name` (once per distinct text) and gives its symbol.
    static Symbol intern(std::string_view name);
    /// The symbol of an already interned name, or the empty symbol when it was never interned.
    static Symbol find(std::string_view name);
    /// The bus event of a message: "on" followed by the message name, interned once per message.
    static Symbol forMessage(std::string_view message);
    /// How many symbols exist; ids are dense in [1, count()].
    static uint32_t count();

    constexpr uint32_t id() const { return id_; }
    constexpr bool empty() const { return id_ == 0; }
    const std::string& str() const;
    /// True when the name begins with "on" (bus handlers and hooks).
    bool isHandlerName() const;

    friend constexpr bool operator==(Symbol a, Symbol b) { return a.id_ == b.id_; }
    friend constexpr bool operator!=(Symbol a, Symbol b) { return a.id_ != b.id_; }

private:
    explicit constexpr Symbol(uint32_t id) : id_(id) {}
    uint32_t id_ = 0;
};

}  // namespace zv

/// A symbol interned on first use at this place and kept: no text work on later passes.
#define ZV_SYM(text) ([]() -> ::zv::Symbol { static const ::zv::Symbol s = ::zv::Symbol::intern(text); return s; }())
/// The bus event of a message name given as a literal, interned once at this place.
#define ZV_MSG(text) ([]() -> ::zv::Symbol { static const ::zv::Symbol s = ::zv::Symbol::forMessage(text); return s; }())
