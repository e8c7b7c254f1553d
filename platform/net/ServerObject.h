#pragma once
// The game server's typed key-value object: the fields of every extension request and server
// command. A field is text, a 32-bit integer, a real, a flag, an array of integers, a nested object
// or an array of objects. An object may carry the name of a registered class, so that the far end
// reads it as that class. Keys keep the order in which they were first put.
//
// On the wire an object is a MessagePack map (see WireFrame): integers, reals and flags keep their
// MessagePack kinds, so an int never comes back as a real nor a real as an int, and a real keeps its
// fraction. A class object is a map with the reserved key "$class"; no other key may begin with "$".
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zvp {

class ServerObject;
/// The typed array of objects (an array of seats, for instance).
using ServerArray = std::vector<ServerObject>;

enum class ServerType : uint8_t { Text, Int, Float, Bool, IntArray, Object, ObjectArray };
const char* serverTypeName(ServerType t);

class ServerObject {
public:
    /// Deepest nesting of objects and arrays a decoded object may have.
    static constexpr int kMaxDepth = 16;

    ServerObject() = default;
    explicit ServerObject(std::string className) : className_(std::move(className)) {}

    // Putting a key again replaces its value (and its type) in place.
    ServerObject& putText(std::string_view key, std::string v);
    ServerObject& putInt(std::string_view key, int32_t v);
    ServerObject& putFloat(std::string_view key, double v);
    ServerObject& putBool(std::string_view key, bool v);
    ServerObject& putIntArray(std::string_view key, std::vector<int32_t> v);
    ServerObject& putObject(std::string_view key, ServerObject v);
    ServerObject& putObjectArray(std::string_view key, ServerArray v);
    bool remove(std::string_view key);

    bool has(std::string_view key) const { return find(key) != nullptr; }
    std::optional<ServerType> typeOf(std::string_view key) const;
    size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }
    std::vector<std::string> keys() const;

    // Typed reads: nothing when the key is absent or holds another type. An empty array reads as
    // either kind of array, since the wire does not tell them apart.
    const std::string* getText(std::string_view key) const;
    std::optional<int32_t> getInt(std::string_view key) const;
    std::optional<double> getFloat(std::string_view key) const;
    std::optional<bool> getBool(std::string_view key) const;
    const std::vector<int32_t>* getIntArray(std::string_view key) const;
    const ServerObject* getObject(std::string_view key) const;
    const ServerArray* getObjectArray(std::string_view key) const;

    /// The registered class this object stands for; empty for a plain object.
    const std::string& className() const { return className_; }
    void setClassName(std::string name) { className_ = std::move(name); }

    /// Classes whose objects may travel; an object of any other class is refused when decoded.
    /// Thread-safe.
    static void registerClass(std::string_view name);
    static bool isRegisteredClass(std::string_view name);

    nlohmann::ordered_json toJson() const;
    /// The object a decoded MessagePack map stands for; nothing (and `error` says why) when the map
    /// holds a value of no field type, a reserved key, an unknown class or nests too deeply.
    static std::optional<ServerObject> fromJson(const nlohmann::ordered_json& j, std::string& error, int depth = 0);

    /// The object encoded alone, as a MessagePack map; and back (with `fromJson`'s refusals, and
    /// bytes that are no MessagePack refused too).
    std::vector<uint8_t> toMsgpack() const;
    static std::optional<ServerObject> fromMsgpack(std::span<const uint8_t> bytes, std::string& error);

    /// A short readable form for log lines: keys and values, texts abridged.
    std::string describe() const;

    bool operator==(const ServerObject& o) const;

    using Value = std::variant<std::string, int32_t, double, bool, std::vector<int32_t>,
                               std::shared_ptr<const ServerObject>, std::shared_ptr<const ServerArray>>;
    struct Field {
        std::string key;
        Value value;
        ServerType type() const { return static_cast<ServerType>(value.index()); }
    };
    const std::vector<Field>& fields() const { return fields_; }

private:
    const Field* find(std::string_view key) const;
    ServerObject& put(std::string_view key, Value v);

    std::string className_;
    std::vector<Field> fields_;
};

}  // namespace zvp
