/*
 * Holds an ordered list of typed fields and converts it to and from JSON values and MessagePack
 * bytes. Writing goes from toMsgpack through toJson; reading goes from MsgpackReader to fromJson,
 * which checks each value and rebuilds the object through the same put methods that callers use. A
 * field's type is the index of its variant alternative, so Value and ServerType must list their
 * types in the same order. The set of class names is shared by the whole process behind a mutex,
 * and a class has to be registered before an object carrying its name is decoded.
 */
#include "platform/net/ServerObject.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/net/MsgpackReader.h"

namespace zvp {

namespace {
constexpr const char* kClassKey = "$class";

// A function-local static is constructed on first use, so registering a class works even while
// other static objects are still being initialised. The same holds for the set below.
std::mutex& classMutex() {
    static std::mutex m;
    return m;
}
// Hold classMutex while using the set. The transparent comparator std::less<> lets find take a
// string_view without building a string.
std::set<std::string, std::less<>>& classes() {
    static std::set<std::string, std::less<>> c;
    return c;
}

const ServerArray& emptyArray() {
    static const ServerArray a;
    return a;
}
const std::vector<int32_t>& emptyInts() {
    static const std::vector<int32_t> a;
    return a;
}

// Unsigned values come first because is_number_integer is true for them too. Read as int64_t, the
// unsigned value 2^64-1 would become -1 and pass the range check; here it is compared as uint64_t
// with 2147483647 and refused.
bool isInt32(const nlohmann::ordered_json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
    }
    return false;
}

// Counts bytes. A text of 24 bytes stays whole; one of 25 becomes its first 21 and three dots,
// again 24.
std::string abridged(const std::string& s) { return s.size() <= 24 ? s : s.substr(0, 21) + "..."; }
}  // namespace

const char* serverTypeName(ServerType t) {
    switch (t) {
        case ServerType::Text: return "text";
        case ServerType::Int: return "int";
        case ServerType::Float: return "float";
        case ServerType::Bool: return "bool";
        case ServerType::IntArray: return "int array";
        case ServerType::Object: return "object";
        case ServerType::ObjectArray: return "object array";
    }
    return "?";
}

// A linear search in put order. The pointer leads into fields_, so adding or removing a field can
// invalidate it.
const ServerObject::Field* ServerObject::find(std::string_view key) const {
    for (const Field& f : fields_)
        if (f.key == key) return &f;
    return nullptr;
}

// Replacing in place keeps the key's position, and since a new field is appended only after the
// search fails, a key occurs at most once. WireFrame's comparison of field counts relies on that.
ServerObject& ServerObject::put(std::string_view key, Value v) {
    for (Field& f : fields_) {
        if (f.key == key) {
            f.value = std::move(v);
            return *this;
        }
    }
    fields_.push_back({std::string(key), std::move(v)});
    return *this;
}

ServerObject& ServerObject::putText(std::string_view key, std::string v) { return put(key, std::move(v)); }
ServerObject& ServerObject::putInt(std::string_view key, int32_t v) { return put(key, v); }
ServerObject& ServerObject::putFloat(std::string_view key, double v) { return put(key, v); }
ServerObject& ServerObject::putBool(std::string_view key, bool v) { return put(key, v); }
ServerObject& ServerObject::putIntArray(std::string_view key, std::vector<int32_t> v) {
    return put(key, std::move(v));
}
// The nested object is held through a shared pointer to const, so copying the outer object shares
// it instead of copying the whole tree, and no copy can change what another one sees. To alter a
// nested object, build a new one and put it again.
ServerObject& ServerObject::putObject(std::string_view key, ServerObject v) {
    return put(key, std::make_shared<const ServerObject>(std::move(v)));
}
ServerObject& ServerObject::putObjectArray(std::string_view key, ServerArray v) {
    return put(key, std::make_shared<const ServerArray>(std::move(v)));
}

// The remaining fields keep their order; putting the removed key again places it at the end.
bool ServerObject::remove(std::string_view key) {
    for (auto it = fields_.begin(); it != fields_.end(); ++it) {
        if (it->key == key) {
            fields_.erase(it);
            return true;
        }
    }
    return false;
}

std::optional<ServerType> ServerObject::typeOf(std::string_view key) const {
    const Field* f = find(key);
    if (!f) return std::nullopt;
    return f->type();
}

std::vector<std::string> ServerObject::keys() const {
    std::vector<std::string> k;
    k.reserve(fields_.size());
    for (const Field& f : fields_) k.push_back(f.key);
    return k;
}

// The text is not copied: the pointer leads into this object and must not be kept beyond a change
// to its fields or beyond its lifetime. The same goes for the array and object getters.
const std::string* ServerObject::getText(std::string_view key) const {
    const Field* f = find(key);
    return f ? std::get_if<std::string>(&f->value) : nullptr;
}

// No conversion takes place: a real 3.0 gives nothing here, just as an integer 3 gives nothing
// from getFloat.
std::optional<int32_t> ServerObject::getInt(std::string_view key) const {
    const Field* f = find(key);
    if (const int32_t* i = f ? std::get_if<int32_t>(&f->value) : nullptr) return *i;
    return std::nullopt;
}

std::optional<double> ServerObject::getFloat(std::string_view key) const {
    const Field* f = find(key);
    if (const double* d = f ? std::get_if<double>(&f->value) : nullptr) return *d;
    return std::nullopt;
}

std::optional<bool> ServerObject::getBool(std::string_view key) const {
    const Field* f = find(key);
    if (const bool* b = f ? std::get_if<bool>(&f->value) : nullptr) return *b;
    return std::nullopt;
}

const std::vector<int32_t>* ServerObject::getIntArray(std::string_view key) const {
    const Field* f = find(key);
    if (!f) return nullptr;
    if (const auto* a = std::get_if<std::vector<int32_t>>(&f->value)) return a;
    // An object array without elements is stored under the other alternative, so it is answered
    // with the shared empty integer array.
    if (const auto* a = std::get_if<std::shared_ptr<const ServerArray>>(&f->value); a && (*a)->empty())
        return &emptyInts();
    return nullptr;
}

const ServerObject* ServerObject::getObject(std::string_view key) const {
    const Field* f = find(key);
    const auto* o = f ? std::get_if<std::shared_ptr<const ServerObject>>(&f->value) : nullptr;
    return o ? o->get() : nullptr;
}

const ServerArray* ServerObject::getObjectArray(std::string_view key) const {
    const Field* f = find(key);
    if (!f) return nullptr;
    if (const auto* a = std::get_if<std::shared_ptr<const ServerArray>>(&f->value)) return a->get();
    // The counterpart of the case in getIntArray, and the one decoding needs: fromJson stores an
    // empty array as integers, so an empty list of objects arrives in that form.
    if (const auto* a = std::get_if<std::vector<int32_t>>(&f->value); a && a->empty()) return &emptyArray();
    return nullptr;
}

void ServerObject::registerClass(std::string_view name) {
    std::lock_guard<std::mutex> lock(classMutex());
    classes().emplace(name);
}

bool ServerObject::isRegisteredClass(std::string_view name) {
    std::lock_guard<std::mutex> lock(classMutex());
    return classes().find(name) != classes().end();
}

// ordered_json keeps insertion order, so the map lists the class name first, if there is one, and
// then the fields in put order.
nlohmann::ordered_json ServerObject::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (!className_.empty()) j[kClassKey] = className_;
    for (const Field& f : fields_) {
        // operator[] inserts a null under the key and the visitor fills it in. The reference stays
        // valid because nothing else is added to j before that; nested objects build values of
        // their own.
        nlohmann::ordered_json& out = j[f.key];
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::shared_ptr<const ServerObject>>) {
                    out = v->toJson();
                } else if constexpr (std::is_same_v<T, std::shared_ptr<const ServerArray>>) {
                    out = nlohmann::ordered_json::array();
                    for (const ServerObject& o : *v) out.push_back(o.toJson());
                } else {
                    out = v;
                }
            },
            f.value);
    }
    return j;
}

// Each object inside an object or an array of objects is read one level deeper, while the array
// itself adds no level. With the outermost at depth 0 and a limit of 16, 17 objects one inside
// another pass and an eighteenth is refused. The first refusal ends the whole decoding, and a
// nested one passes its error up unchanged.
std::optional<ServerObject> ServerObject::fromJson(const nlohmann::ordered_json& j, std::string& error, int depth) {
    if (!j.is_object()) {
        error = "not an object";
        return std::nullopt;
    }
    if (depth > kMaxDepth) {
        error = "nested too deeply";
        return std::nullopt;
    }
    ServerObject out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::ordered_json& v = it.value();
        if (key == kClassKey) {
            if (!v.is_string()) {
                error = "class name is not text";
                return std::nullopt;
            }
            const std::string& name = v.get_ref<const std::string&>();
            // The name is checked before it is stored, so a decoded object carries either no class
            // or a registered one. The key may stand anywhere in the map.
            if (!isRegisteredClass(name)) {
                error = "unknown class " + abridged(name);
                return std::nullopt;
            }
            out.className_ = name;
            continue;
        }
        // This test must follow the one for the class key, which begins with "$" itself.
        if (key.empty() || key[0] == '$') {
            error = "reserved key " + abridged(key);
            return std::nullopt;
        }
        switch (v.type()) {
            case nlohmann::ordered_json::value_t::string: out.putText(key, v.get<std::string>()); break;
            case nlohmann::ordered_json::value_t::boolean: out.putBool(key, v.get<bool>()); break;
            case nlohmann::ordered_json::value_t::number_integer:
            case nlohmann::ordered_json::value_t::number_unsigned:
                // Values outside 32 bits are refused rather than cut: 2147483647 passes,
                // 2147483648 does not. After this check the cast below loses nothing.
                if (!isInt32(v)) {
                    error = "integer out of range at " + abridged(key);
                    return std::nullopt;
                }
                out.putInt(key, static_cast<int32_t>(v.get<int64_t>()));
                break;
            case nlohmann::ordered_json::value_t::number_float: {
                const double d = v.get<double>();
                // MessagePack floats can carry NaN and infinity, so both have to be sorted out
                // here.
                if (!std::isfinite(d)) {
                    error = "real is not finite at " + abridged(key);
                    return std::nullopt;
                }
                out.putFloat(key, d);
                break;
            }
            case nlohmann::ordered_json::value_t::object: {
                auto o = fromJson(v, error, depth + 1);
                if (!o) return std::nullopt;
                out.putObject(key, std::move(*o));
                break;
            }
            case nlohmann::ordered_json::value_t::array: {
                // With no element to look at, the kind cannot be told; integers are the fixed
                // choice, and getObjectArray makes up for it.
                if (v.empty()) {
                    out.putIntArray(key, {});
                } else if (v.front().is_object()) {
                    ServerArray arr;
                    arr.reserve(v.size());
                    for (const nlohmann::ordered_json& e : v) {
                        if (!e.is_object()) {
                            error = "mixed array at " + abridged(key);
                            return std::nullopt;
                        }
                        auto o = fromJson(e, error, depth + 1);
                        if (!o) return std::nullopt;
                        arr.push_back(std::move(*o));
                    }
                    out.putObjectArray(key, std::move(arr));
                } else {
                    std::vector<int32_t> ints;
                    ints.reserve(v.size());
                    for (const nlohmann::ordered_json& e : v) {
                        if (!isInt32(e)) {
                            error = "array holds no int array at " + abridged(key);
                            return std::nullopt;
                        }
                        ints.push_back(static_cast<int32_t>(e.get<int64_t>()));
                    }
                    out.putIntArray(key, std::move(ints));
                }
                break;
            }
            // Null and binary values end here, among others.
            default:
                error = std::string("no field type for ") + v.type_name() + " at " + abridged(key);
                return std::nullopt;
        }
    }
    return out;
}

std::vector<uint8_t> ServerObject::toMsgpack() const {
    std::vector<uint8_t> out;
    nlohmann::ordered_json::to_msgpack(toJson(), out);
    return out;
}

std::optional<ServerObject> ServerObject::fromMsgpack(std::span<const uint8_t> bytes, std::string& error) {
    nlohmann::ordered_json j;
    // fromJson accepts depths 0 to 16, which makes 17 nested objects, hence the one added to the
    // limit. The reader bounds the nesting before fromJson starts its own recursion.
    if (!MsgpackReader::read(bytes, j, kMaxDepth + 1, error)) return std::nullopt;
    return fromJson(j, error);
}

// Nested objects are written out in full, arrays just as their length: an object with id 7 and
// three integers under seats gives {id: 7, seats: [3 ints]}. A class name goes before the brace.
std::string ServerObject::describe() const {
    std::string s = className_.empty() ? "{" : className_ + "{";
    bool first = true;
    for (const Field& f : fields_) {
        if (!first) s += ", ";
        first = false;
        s += f.key + ": ";
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) s += "\"" + abridged(v) + "\"";
                else if constexpr (std::is_same_v<T, bool>) s += v ? "true" : "false";
                else if constexpr (std::is_same_v<T, int32_t>) s += std::to_string(v);
                else if constexpr (std::is_same_v<T, double>) s += nlohmann::ordered_json(v).dump();
                else if constexpr (std::is_same_v<T, std::vector<int32_t>>) s += "[" + std::to_string(v.size()) + " ints]";
                else if constexpr (std::is_same_v<T, std::shared_ptr<const ServerObject>>) s += v->describe();
                else s += "[" + std::to_string(v->size()) + " objects]";
            },
            f.value);
    }
    return s + "}";
}

// Order counts: the same fields put in another sequence compare unequal.
bool ServerObject::operator==(const ServerObject& o) const {
    if (className_ != o.className_ || fields_.size() != o.fields_.size()) return false;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const Field& a = fields_[i];
        const Field& b = o.fields_[i];
        // Comparing the alternatives first keeps std::get below from throwing. It also makes
        // integer 1 differ from real 1.0, and an empty integer array from an empty object array.
        if (a.key != b.key || a.value.index() != b.value.index()) return false;
        const bool same = std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                const T& y = std::get<T>(b.value);
                if constexpr (std::is_same_v<T, std::shared_ptr<const ServerObject>> ||
                              std::is_same_v<T, std::shared_ptr<const ServerArray>>)
                    return *x == *y;
                else
                    return x == y;
            },
            a.value);
        if (!same) return false;
    }
    return true;
}

}  // namespace zvp
