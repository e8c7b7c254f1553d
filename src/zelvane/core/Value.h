#pragma once
// The dynamic value that operations called by name take and give. 16 bytes: a tag and a payload.
// Lists and records have reference semantics: copies of a Value share the stored list or record.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zelvane/core/ObjectTable.h"

class zvObject;


namespace zv {

enum class Type : uint8_t { Absent, Null, Bool, Real, Int, UInt, Text, List, Record, Class, Object };

class Value;
class ClassInfo;
struct TextRep;
struct ListRep;
struct RecordRep;

/// Real -> 32-bit conversions defined for every input: the fraction is cut toward zero, NaN gives 0,
/// and values beyond the range (infinities included) saturate at its ends.
int32_t realToInt32(double v);
uint32_t realToUInt32(double v);

/// The text form of a number: whole numbers without a fraction, others in the shortest form that
/// reads back to the same number; "NaN", "Infinity", "-Infinity".
std::string numberToString(double v);

/// A shared, mutable list of values. A default-made List is a fresh empty list; `List(nullptr)` is none.
class List {
public:
    List();
    List(std::nullptr_t) {}
    List(std::initializer_list<Value> items);
    List(const List& o);
    List(List&& o) noexcept : rep_(std::exchange(o.rep_, nullptr)) {}
    List& operator=(List o) noexcept { std::swap(rep_, o.rep_); return *this; }
    ~List();

    /// A list whose items share one declared type; it writes itself without brackets in log lines.
    static List typed();

    explicit operator bool() const { return rep_ != nullptr; }
    size_t size() const;
    bool empty() const { return size() == 0; }
    bool isTyped() const;
    /// The item at i, or absent when i is out of range.
    Value at(size_t i) const;
    Value& operator[](size_t i);
    const Value& operator[](size_t i) const;
    /// Push and insert do nothing on none.
    void push(Value v);
    void insert(size_t i, Value v);
    void removeAt(size_t i);
    void clear();
    /// Index of the first item equal to v, or -1.
    int64_t indexOf(const Value& v) const;
    /// The items; an empty vector for none (so a walk over a missing list walks nothing).
    std::vector<Value>& items();
    const std::vector<Value>& items() const;
    bool sameAs(const List& o) const { return rep_ == o.rep_; }
    /// Names the list's present state, as Record::stamp does a record's: it changes with every way
    /// in that may change the items (the writable item and items() included). An item that is itself
    /// a list or record may change without it.
    uint64_t stamp() const;

private:
    friend class Value;
    explicit List(ListRep* rep);  // takes a new reference
    ListRep* rep_ = nullptr;
};

/// A shared, mutable record of named entries, kept in insertion order. A large record keeps a hash
/// index of its keys, so lookups and additions cost the same at any size. Set does nothing on none.
class Record {
public:
    Record();
    Record(std::nullptr_t) {}
    Record(std::initializer_list<std::pair<std::string_view, Value>> entries);
    Record(const Record& o);
    Record(Record&& o) noexcept : rep_(std::exchange(o.rep_, nullptr)) {}
    Record& operator=(Record o) noexcept { std::swap(rep_, o.rep_); return *this; }
    ~Record();

    explicit operator bool() const { return rep_ != nullptr; }
    size_t size() const;
    /// The entry named key, or absent.
    Value get(std::string_view key) const;
    bool has(std::string_view key) const;
    void set(std::string_view key, Value v);
    bool remove(std::string_view key);
    void clear();
    const std::vector<std::pair<std::string, Value>>& entries() const;
    bool sameAs(const Record& o) const { return rep_ == o.rep_; }
    /// Names the record's present state: it changes with every set, remove and clear, and no other
    /// record, before or after, has it (0 for none). A figure worked out from the record's own
    /// entries may be kept under it; an entry holding a list or record may change without it.
    uint64_t stamp() const;

private:
    friend class Value;
    explicit Record(RecordRep* rep);
    RecordRep* rep_ = nullptr;
};

class Value {
public:
    Value() = default;  // absent
    Value(std::nullptr_t) : type_(Type::Null) {}
    Value(bool b) : type_(Type::Bool) { u_.b = b; }
    Value(double d) : type_(Type::Real) { u_.d = d; }
    Value(float d) : Value(static_cast<double>(d)) {}
    Value(int32_t i) : type_(Type::Int) { u_.i = i; }
    Value(uint32_t i) : type_(Type::UInt) { u_.u = i; }
    Value(int64_t i) : Value(static_cast<double>(i)) {}
    Value(uint64_t i) : Value(static_cast<double>(i)) {}
    Value(long long i) : Value(static_cast<double>(i)) {}
    Value(unsigned long long i) : Value(static_cast<double>(i)) {}
    Value(const char* s);
    Value(std::string_view s);
    Value(const std::string& s) : Value(std::string_view(s)) {}
    Value(std::string&& s);
    Value(const List& l);
    Value(const Record& r);
    Value(const ClassInfo* c);
    Value(const ClassInfo& c) : Value(&c) {}
    Value(const zvObject* o);
    Value(const zvObject& o) : Value(&o) {}

    Value(const Value& o) : type_(o.type_), u_(o.u_) {
        if (type_ >= Type::Text && type_ <= Type::Record) retain();
    }
    Value(Value&& o) noexcept : type_(o.type_), u_(o.u_) { o.type_ = Type::Absent; }
    Value& operator=(const Value& o) {
        if (this != &o) { Value t(o); swap(t); }
        return *this;
    }
    Value& operator=(Value&& o) noexcept { Value t(std::move(o)); swap(t); return *this; }
    ~Value() { if (type_ >= Type::Text && type_ <= Type::Record) releaseRep(); }
    void swap(Value& o) noexcept { std::swap(type_, o.type_); std::swap(u_, o.u_); }

    static Value absent() { return Value(); }
    static Value null() { return Value(nullptr); }

    Type type() const { return type_; }
    bool isAbsent() const { return type_ == Type::Absent; }
    bool isNull() const { return type_ == Type::Null; }
    /// Null or absent: what the bus and the walks do not count as a reply.
    bool isNothing() const { return type_ <= Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Real || type_ == Type::Int || type_ == Type::UInt; }
    bool isText() const { return type_ == Type::Text; }
    bool isList() const { return type_ == Type::List; }
    bool isRecord() const { return type_ == Type::Record; }
    bool isClass() const { return type_ == Type::Class; }
    bool isObject() const { return type_ == Type::Object; }

    /// Truthiness: false for absent, null, false, 0, NaN, the empty text and a dead object.
    bool toBool() const;
    double toNumber() const;
    int32_t toInt() const { return type_ == Type::Int ? u_.i : realToInt32(toNumber()); }
    uint32_t toUInt() const { return type_ == Type::UInt ? u_.u : realToUInt32(toNumber()); }
    std::string toString() const;
    /// The text when this is a text, else the empty text (no conversion).
    const std::string& text() const;
    List asList() const;          // none when not a list
    Record asRecord() const;      // none when not a record
    const ClassInfo* asClass() const { return type_ == Type::Class ? u_.c : nullptr; }
    /// The object referred to, or null when this is no object or the object was released.
    zvObject* asObject() const {
        return type_ == Type::Object ? ObjectTable::resolve(Handle{u_.o.slot, u_.o.gen}) : nullptr;
    }
    template <class T>
    T* as() const;

    /// Entry of a record (absent for anything else or a missing key).
    Value operator[](std::string_view key) const;
    /// Item of a list (absent for anything else or out of range).
    Value operator[](size_t i) const;

    /// Same type and value; lists, records and objects by identity; numbers compare across kinds.
    friend bool operator==(const Value& a, const Value& b);

private:
    void retain() const;
    void releaseRep();
    Type type_ = Type::Absent;
    union U {
        bool b;
        double d;
        int32_t i;
        uint32_t u;
        TextRep* t;
        ListRep* l;
        RecordRep* r;
        const ClassInfo* c;
        struct {
            uint32_t slot;
            uint32_t gen;
        } o;
    } u_{};
};

static_assert(sizeof(Value) == 16, "Value must stay small");

using Values = std::vector<Value>;


/// The object's class is `c` or derives from it (by the class records).
bool objectIsA(const zvObject* o, const ClassInfo& c);

/// The object as a T, or null. A registered class answers from its class record, which is
/// cheaper than the language's cast through the object's several bases.
template <class T, class O>
T* objectAs(O* o) {
    if (!o) return nullptr;
    if constexpr (std::is_base_of_v<T, O>) {
        return o;
    } else {
        if constexpr (requires(O* p) {
                          static_cast<T*>(p);
                          T::staticClass();
                      }) {
            if (objectIsA(o, T::staticClass())) return static_cast<T*>(o);
        }
        return dynamic_cast<T*>(o);
    }
}

template <class T>
T* Value::as() const {
    return objectAs<T>(asObject());
}

}  // namespace zv
