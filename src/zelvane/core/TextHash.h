#pragma once
// A string hash that also takes string views, so unordered maps keyed by std::string are searched
// with a view or a literal without building a string (use with std::equal_to<>).
#include <cstddef>
#include <functional>
#include <string_view>

namespace zv {

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace zv
