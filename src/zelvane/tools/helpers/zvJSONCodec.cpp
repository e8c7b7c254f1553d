#include "zelvane/tools/helpers/zvJSONCodec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace zvJSONCodec {
namespace {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;  // keeps a record's order when written

/// Builds values straight from the parser's events: no intermediate tree, and a depth limit.
class Builder : public nlohmann::json_sax<json> {
public:
    zv::Value result;
    std::string error;

    bool null() override { return put(zv::Value(nullptr)); }
    bool boolean(bool b) override { return put(zv::Value(b)); }
    bool number_integer(number_integer_t v) override {
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
            return put(zv::Value(static_cast<int32_t>(v)));
        return put(zv::Value(static_cast<double>(v)));
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return put(zv::Value(static_cast<int32_t>(v)));
        if (v <= std::numeric_limits<uint32_t>::max()) return put(zv::Value(static_cast<uint32_t>(v)));
        return put(zv::Value(static_cast<double>(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return put(zv::Value(static_cast<double>(v))); }
    bool string(string_t& s) override { return put(zv::Value(std::move(s))); }
    bool binary(binary_t&) override { return put(zv::Value(nullptr)); }
    bool start_object(std::size_t) override { return open(zv::Value(zv::Record())); }
    bool key(string_t& k) override {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(zv::Value(zv::List())); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        (void)position;
        return false;
    }

private:
    bool put(zv::Value v) {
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
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            error = "nesting deeper than " + std::to_string(kMaxDepth);
            return false;
        }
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

bool toJson(const zv::Value& v, ordered_json& out, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = "nesting deeper than " + std::to_string(kMaxDepth);
        return false;
    }
    switch (v.type()) {
        case zv::Type::Bool: out = v.toBool(); return true;
        case zv::Type::Int: out = v.toInt(); return true;
        case zv::Type::UInt: out = v.toUInt(); return true;
        case zv::Type::Real: {
            const double d = v.toNumber();
            if (std::isfinite(d)) out = d;
            else out = nullptr;
            return true;
        }
        case zv::Type::Text: out = v.text(); return true;
        case zv::Type::List: {
            out = ordered_json::array();
            for (const zv::Value& item : v.asList().items()) {
                ordered_json j;
                if (!toJson(item, j, depth + 1, error)) return false;
                out.push_back(std::move(j));
            }
            return true;
        }
        case zv::Type::Record: {
            out = ordered_json::object();
            for (const auto& [k, item] : v.asRecord().entries()) {
                ordered_json j;
                if (!toJson(item, j, depth + 1, error)) return false;
                out[k] = std::move(j);
            }
            return true;
        }
        default: out = nullptr; return true;
    }
}

}  // namespace

bool parse(const std::string& text, zv::Value& out, std::string& error) {
    Builder b;
    const bool ok = json::sax_parse(text, &b, json::input_format_t::json, true, false);
    if (!ok) {
        error = b.error.empty() ? "invalid JSON" : b.error;
        return false;
    }
    out = std::move(b.result);
    return true;
}

bool stringify(const zv::Value& v, std::string& out, std::string& error) {
    ordered_json j;
    if (!toJson(v, j, 0, error)) return false;
    // Texts that are not valid UTF-8 are written with replacement characters rather than refused.
    out = j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return true;
}

}  // namespace zvJSONCodec
