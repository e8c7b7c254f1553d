#pragma once
// JSON text to and from dynamic values; the only place where JSON meets zv::Value.
#include <string>

#include "zelvane/core/Value.h"

namespace zvJSONCodec {

/// Nesting deeper than this is refused both ways (it also stops a record that holds itself).
constexpr int kMaxDepth = 256;

/// Objects become records (insertion order, a repeated key keeps its last value), arrays lists,
/// whole numbers that fit 32 bits int32 (or uint32), other numbers reals. False and a message on
/// malformed text.
bool parse(const std::string& text, zv::Value& out, std::string& error);

/// Records, lists, texts, numbers, booleans and null; classes, objects and absent entries are
/// written as null, NaN and infinities as null, reals always with a fraction or exponent (so they
/// read back as reals), bytes that are not UTF-8 as U+FFFD. False and a message when nesting is
/// too deep.
bool stringify(const zv::Value& v, std::string& out, std::string& error);

}  // namespace zvJSONCodec
