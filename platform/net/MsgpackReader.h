#pragma once
// Reads MessagePack into a document like nlohmann-json's own reader, but gives up past a nesting
// depth, so that hostile input cannot drive the recursive reader to the end of the stack. Binary
// values (which no frame carries) are refused.
#include <cstdint>
#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace zvp {

class MsgpackReader {
public:
    /// False (and `error`) when the bytes are no single MessagePack value within `maxDepth` levels.
    static bool read(std::span<const uint8_t> bytes, nlohmann::ordered_json& out, int maxDepth, std::string& error);
};

}  // namespace zvp
