/*
 * Converts between JSON text and zv::Value in both directions. parse feeds the library's parser
 * events to a Builder, which keeps a stack of open containers and puts each finished value into
 * the innermost one. stringify walks a value recursively through write, which appends to one
 * output string and hands texts and reals to their own helpers. Both directions stop at the first
 * error and return false with a message.
 */
#include "zelvane/tools/helpers/zvJSONCodec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace zvJSONCodec {
namespace {

using json = nlohmann::json;

/// Builds values straight from the parser's events: no intermediate tree, and a depth limit.
class Builder : public nlohmann::json_sax<json> {
public:
    zv::Value result;
    std::string error;

    bool null() override { return put(zv::Value(nullptr)); }
    bool boolean(bool b) override { return put(zv::Value(b)); }
    // The parser reports negative whole numbers here and the others to number_unsigned. Outside
    // the int32 range the value becomes a double, which is exact only up to 2^53 in size.
    bool number_integer(number_integer_t v) override {
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
            return put(zv::Value(static_cast<int32_t>(v)));
        return put(zv::Value(static_cast<double>(v)));
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return put(zv::Value(static_cast<int32_t>(v)));
        // 3000000000 is too big for int32 but fits uint32; 5000000000 fits neither and becomes a
        // double.
        if (v <= std::numeric_limits<uint32_t>::max()) return put(zv::Value(static_cast<uint32_t>(v)));
        return put(zv::Value(static_cast<double>(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return put(zv::Value(static_cast<double>(v))); }
    bool string(string_t& s) override { return put(zv::Value(std::move(s))); }
    bool binary(binary_t&) override { return put(zv::Value(nullptr)); }
    bool start_object(std::size_t) override { return open(zv::Value(zv::Record())); }
    bool key(string_t& k) override {
        // The key waits in the slot of the innermost object until its value arrives. In
        // {"a":{"b":1}} the slot of the outer object keeps "a" while the inner one holds "b".
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(zv::Value(zv::List())); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        (void)position;
        // Returning false makes sax_parse stop and return false as well.
        return false;
    }

private:
    bool put(zv::Value v) {
        // With no container open, the value is the root of the document.
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        zv::Value& top = stack_.back();
        if (top.isList()) top.asList().push(std::move(v));
        else top.asRecord().set(keys_.back(), std::move(v));
        return true;
    }
    bool open(zv::Value container) {
        // With 256 containers open, the next one is refused, whatever it would hold.
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            error = "nesting deeper than " + std::to_string(kMaxDepth);
            return false;
        }
        // The container goes into its parent before it is filled, so the copy on the stack must
        // refer to the same contents as the one placed here. keys_ grows with stack_, for lists
        // too, so that back() of both belongs to the same container.
        put(container);
        stack_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }
    bool close() {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }
    std::vector<zv::Value> stack_;
    std::vector<std::string> keys_;
};

void appendText(std::string& out, const std::string& t) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    const size_t n = t.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 15];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence is copied; anything else becomes U+FFFD.
        size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        // The test for 0xE0 and above also catches 0xF5 to 0xFF, which start no valid sequence.
        if (c >= 0xF5) len = 0;
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len == 3) {
            // The first two bytes are enough, as the last six bits cannot cross these limits. E0
            // 80 gives 0, an overlong form, and ED A0 gives 0xD800, a surrogate; both are refused.
            const unsigned cp = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6);
            ok = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok && len == 4) {
            // F0 80 gives 0 and is overlong, while F4 90 gives 0x110000, past the last code point.
            const unsigned cp = ((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12);
            ok = cp >= 0x10000 && cp <= 0x10FFFF;
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(p + i), len);
            i += len;
        } else {
            // Only one byte is skipped, so the next one is judged afresh: a text that ends in the
            // cut sequence E2 82 gives two replacement characters.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
}

void appendReal(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[32];
    // to_chars writes the shortest text that reads back as the same double, without regard to the
    // locale, and 32 characters hold the longest. 5.0 comes out as "5" and gets its ".0" below,
    // while 1e+30 stays as it is.
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view num(buf, static_cast<size_t>(res.ptr - buf));
    out += num;
    // Written with a fraction, a real reads back as a real.
    if (num.find_first_of(".e") == std::string_view::npos) out += ".0";
}

bool write(const zv::Value& v, std::string& out, int depth, std::string& error) {
    // The root has depth 0, so a value at depth 256 is still written and one at 257 is refused.
    if (depth > kMaxDepth) {
        error = "nesting deeper than " + std::to_string(kMaxDepth);
        return false;
    }
    switch (v.type()) {
        case zv::Type::Bool: out += v.toBool() ? "true" : "false"; return true;
        case zv::Type::Int: out += std::to_string(v.toInt()); return true;
        case zv::Type::UInt: out += std::to_string(v.toUInt()); return true;
        case zv::Type::Real: appendReal(out, v.toNumber()); return true;
        case zv::Type::Text: appendText(out, v.text()); return true;
        case zv::Type::List: {
            out += '[';
            bool first = true;
            for (const zv::Value& item : v.asList().items()) {
                if (!first) out += ',';
                first = false;
                if (!write(item, out, depth + 1, error)) return false;
            }
            out += ']';
            return true;
        }
        case zv::Type::Record: {
            out += '{';
            bool first = true;
            for (const auto& [k, item] : v.asRecord().entries()) {
                if (!first) out += ',';
                first = false;
                appendText(out, k);
                out += ':';
                if (!write(item, out, depth + 1, error)) return false;
            }
            out += '}';
            return true;
        }
        default: out += "null"; return true;
    }
}

}  // namespace

bool parse(const std::string& text, zv::Value& out, std::string& error) {
    Builder b;
    // The last two arguments make text after the root value an error and refuse comments.
    const bool ok = json::sax_parse(text, &b, json::input_format_t::json, true, false);
    if (!ok) {
        // Builder stops at the depth limit without a parse_error event, so its own message is
        // used. out is left untouched on failure.
        error = b.error.empty() ? "invalid JSON" : b.error;
        return false;
    }
    out = std::move(b.result);
    return true;
}

bool stringify(const zv::Value& v, std::string& out, std::string& error) {
    // The text replaces whatever out held; after a failure out keeps the part written so far.
    out.clear();
    return write(v, out, 0, error);
}

}  // namespace zvJSONCodec
