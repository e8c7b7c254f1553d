/*
 * Decodes MessagePack bytes into an ordered JSON value, limiting nesting and refusing binary
 * values. read drives the parse; the handler stops it by returning false and keeps the state from
 * which read picks the error text.
 */
#include "platform/net/MsgpackReader.h"

#include <nlohmann/json.hpp>

namespace zvp {

namespace {
class BoundedSax : public nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json> {
    using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::ordered_json>;

public:
    BoundedSax(nlohmann::ordered_json& out, int maxDepth) : Base(out, false), maxDepth_(maxDepth) {}
    bool start_object(std::size_t n) {
        // The count stays raised after a refusal, which is how tooDeep knows the cause later. With
        // a limit of 2, the third open container makes it 3 and stops the parse.
        if (++depth_ > maxDepth_) return false;
        return Base::start_object(n);
    }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t n) {
        if (++depth_ > maxDepth_) return false;
        return Base::start_array(n);
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    bool binary(nlohmann::ordered_json::binary_t&) {
        binary_ = true;
        return false;
    }
    bool tooDeep() const { return depth_ > maxDepth_; }
    bool sawBinary() const { return binary_; }

private:
    int depth_ = 0;
    int maxDepth_;
    bool binary_ = false;
};
}  // namespace

bool MsgpackReader::read(std::span<const uint8_t> bytes, nlohmann::ordered_json& out, int maxDepth,
                         std::string& error) {
    BoundedSax sax(out, maxDepth);
    bool parsed = false;
    try {
        // The final true is strict mode: bytes left over after the value make the parse fail.
        parsed = nlohmann::ordered_json::sax_parse(bytes.begin(), bytes.end(), &sax,
                                                   nlohmann::ordered_json::input_format_t::msgpack, true);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (parsed && !sax.is_errored()) return true;
    // error is written only on failure, and out may then hold a partly built value.
    error = sax.tooDeep() ? "nested too deeply" : sax.sawBinary() ? "binary values are not taken" : "no MessagePack value";
    return false;
}

}  // namespace zvp
