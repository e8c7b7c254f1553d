#pragma once
// One ClassInfo per framework class: qualified name, base, marker bits, factory, and the table of
// operations published by name. Classes fill the table once in their static `bind`, and the table
// of a class holds its bases' operations too, so a call by name is one integer-keyed probe.
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "zelvane/core/Symbol.h"
#include "zelvane/core/Value.h"

class zvObject;

namespace zv {

using Args = std::span<const Value>;

/// Marker interfaces, as bits of a class (a class has its base's markers too).
enum Marker : uint32_t {
    IListener = 1u << 0,
    ISingleton = 1u << 1,
    IDirector = 1u << 2,
    IRecyclable = 1u << 3,
    IAutoRecyclable = 1u << 4,
    IGUIScreen = 1u << 5,
    IGUIWidget = 1u << 6,
    IGUIModalWidget = 1u << 7,
};

/// One operation published by name. `invoke` unpacks the arguments into the C++ signature.
struct Method {
    Symbol name;
    Value (*invoke)(const Method& m, zvObject* self, Args args) = nullptr;
    alignas(std::max_align_t) unsigned char fn[2 * sizeof(void*)] = {};
};

/// A public field of a class, read and written as a dynamic value (the field snapshot of
/// recycled objects takes these).
struct Field {
    std::string name;
    Value (*get)(const zvObject* self) = nullptr;
    void (*set)(zvObject* self, const Value& v) = nullptr;
};

template <class C>
class Binder;

class ClassInfo {
public:
    using Factory = zvObject* (*)();
    ClassInfo(std::string_view package, std::string_view name, const ClassInfo* base, uint32_t markers,
              Factory factory, void (*bindFn)(ClassInfo&));
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    /// Package path with dots, "::", class name; the bare name for a class outside any package.
    const std::string& qualifiedName() const { return qualified_; }
    const std::string& name() const { return name_; }
    const ClassInfo* base() const { return base_; }
    uint32_t markers() const { return markers_; }
    bool is(Marker m) const { return (markers_ & m) != 0; }
    bool isA(const ClassInfo& other) const;
    bool canConstruct() const { return factory_ != nullptr; }
    zvObject* construct() const;

    /// The operation published under `name`, with those of the bases; null when none.
    const Method* find(Symbol name) const {
        if (!final_) finalize();
        const uint32_t id = name.id();
        for (uint32_t i = (id * 2654435761u) & mask_;; i = (i + 1) & mask_) {
            const Method* m = table_[i];
            if (!m || m->name.id() == id) return m;
        }
    }
    /// The published operations whose names begin with "on", hooks included, found once per class.
    const std::vector<const Method*>& handlers() const;
    /// Every published operation, own and inherited.
    std::vector<const Method*> methods() const;

    /// Adds an operation while the class binds itself.
    Method& addMethod(std::string_view name);
    /// Adds a public field while the class binds itself.
    Field& addField(std::string_view name);
    /// The public fields, those of the bases first.
    std::vector<const Field*> fields() const;

    // Factory bookkeeping, kept on the class so that no table is searched per creation.
    zvObject* singleton = nullptr;
    int32_t alive = 0;
    bool everAlive = false;
    bool hasPool = false;
    std::vector<zvObject*> pool;

private:
    void finalize() const;
    std::string qualified_;
    std::string name_;
    const ClassInfo* base_;
    uint32_t markers_;
    Factory factory_;
    void (*bind_)(ClassInfo&);
    std::deque<Method> own_;
    std::deque<Field> ownFields_;
    mutable bool final_ = false;
    mutable uint32_t mask_ = 0;
    mutable std::vector<const Method*> table_;
    mutable std::vector<const Method*> handlers_;
    mutable bool handlersFound_ = false;
};

/// The registry of types: qualified names (and names given to `registerType`) to classes.
class ClassRegistry {
public:
    static void add(ClassInfo& c);  // a duplicate qualified name is a programming error
    static void registerName(std::string_view name, const ClassInfo* c);
    static bool isRegisteredName(std::string_view name);
    static void clearRegisteredNames();
    static const ClassInfo* byName(std::string_view name);  // registered names first, then qualified ones
    static const ClassInfo* byQualifiedName(std::string_view name);
    static std::vector<ClassInfo*> all();
};

// ---- argument and result conversion

template <class T, class = void>
struct ValueCast;

template <>
struct ValueCast<Value> {
    static Value from(const Value& v) { return v; }
};
template <>
struct ValueCast<bool> {
    static bool from(const Value& v) { return v.toBool(); }
};
template <>
struct ValueCast<double> {
    static double from(const Value& v) { return v.toNumber(); }
};
template <>
struct ValueCast<float> {
    static float from(const Value& v) { return static_cast<float>(v.toNumber()); }
};
template <>
struct ValueCast<int32_t> {
    static int32_t from(const Value& v) { return v.toInt(); }
};
template <>
struct ValueCast<uint32_t> {
    static uint32_t from(const Value& v) { return v.toUInt(); }
};
template <>
struct ValueCast<std::string> {
    static std::string from(const Value& v) { return v.isText() ? v.text() : v.isNothing() ? std::string() : v.toString(); }
};
template <>
struct ValueCast<List> {
    static List from(const Value& v) { return v.asList(); }
};
template <>
struct ValueCast<Record> {
    static Record from(const Value& v) { return v.asRecord(); }
};
template <>
struct ValueCast<const ClassInfo*> {
    static const ClassInfo* from(const Value& v) { return v.asClass(); }
};
template <class T>
struct ValueCast<T*, std::enable_if_t<std::is_base_of_v<zvObject, T>>> {
    static T* from(const Value& v) { return v.template as<T>(); }
};

namespace detail {

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class T>
Value toValue(T&& r) {
    using B = Bare<T>;
    if constexpr (std::is_same_v<B, Value>) {
        return std::forward<T>(r);
    } else if constexpr (std::is_pointer_v<B> && std::is_base_of_v<zvObject, std::remove_pointer_t<B>>) {
        return Value(static_cast<const zvObject*>(r));
    } else {
        return Value(std::forward<T>(r));
    }
}

/// Calls f with the arguments packed as values on the stack.
template <class F, class... A>
decltype(auto) withArgs(F&& f, A&&... a) {
    if constexpr (sizeof...(A) == 0) {
        return f(Args{});
    } else {
        const Value argv[] = {toValue(std::forward<A>(a))...};
        return f(Args(argv, sizeof...(A)));
    }
}

template <class F>
struct MemberTraits;
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    static constexpr size_t arity = sizeof...(A);
};
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {};

template <class T>
inline Bare<T> arg(Args args, size_t i) {
    static const Value kAbsent;
    return ValueCast<Bare<T>>::from(i < args.size() ? args[i] : kAbsent);
}

template <auto M, class C, class R, class... A, size_t... I>
Value call(zvObject* self, Args args, std::index_sequence<I...>) {
    C* obj = static_cast<C*>(self);
    if constexpr (std::is_void_v<R>) {
        (obj->*M)(arg<A>(args, I)...);
        return Value();
    } else {
        return toValue((obj->*M)(arg<A>(args, I)...));
    }
}

template <auto M, class F = decltype(M)>
struct Invoker;
template <auto M, class R, class C, class... A>
struct Invoker<M, R (C::*)(A...)> {
    static Value invoke(const Method&, zvObject* self, Args args) {
        return call<M, C, R, A...>(self, args, std::index_sequence_for<A...>{});
    }
};
template <auto M, class R, class C, class... A>
struct Invoker<M, R (C::*)(A...) const> {
    static Value invoke(const Method&, zvObject* self, Args args) {
        return call<M, C, R, A...>(self, args, std::index_sequence_for<A...>{});
    }
};

template <auto F, class P = decltype(F)>
struct FieldAccess;
template <auto F, class T, class C>
struct FieldAccess<F, T C::*> {
    static Value get(const zvObject* self) { return toValue(static_cast<const C*>(self)->*F); }
    static void set(zvObject* self, const Value& v) { static_cast<C*>(self)->*F = ValueCast<Bare<T>>::from(v); }
};

}  // namespace detail

/// What a class's `bind` is handed: `b.method<&C::onCreate>("onCreate")`.
template <class C>
class Binder {
public:
    explicit Binder(ClassInfo& ci) : ci_(ci) {}
    template <auto M>
    Binder& method(std::string_view name) {
        Method& m = ci_.addMethod(name);
        m.invoke = &detail::Invoker<M>::invoke;
        return *this;
    }
    /// An operation given as a function of the object and the raw arguments.
    Binder& raw(std::string_view name, Value (*fn)(C& self, Args args)) {
        Method& m = ci_.addMethod(name);
        static_assert(sizeof(fn) <= sizeof(m.fn));
        std::memcpy(m.fn, &fn, sizeof(fn));
        m.invoke = [](const Method& mm, zvObject* self, Args args) -> Value {
            Value (*f)(C&, Args);
            std::memcpy(&f, mm.fn, sizeof(f));
            return f(*static_cast<C*>(self), args);
        };
        return *this;
    }
    /// A public data member, read and written as a dynamic value.
    template <auto F>
    Binder& field(std::string_view name) {
        Field& f = ci_.addField(name);
        f.get = &detail::FieldAccess<F>::get;
        f.set = &detail::FieldAccess<F>::set;
        return *this;
    }
    ClassInfo& info() { return ci_; }

private:
    ClassInfo& ci_;
};

template <class C>
ClassInfo::Factory factoryFor() {
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>) {
        return []() -> zvObject* { return new C(); };
    } else {
        return nullptr;
    }
}

}  // namespace zv

/// Declares the class's identity inside its body. Every class declares `static void bind(zv::Binder<C>&)`.
#define ZV_CLASS(Cls, Base)                                          \
public:                                                              \
    using Super = Base;                                              \
    static ::zv::ClassInfo& staticClass();                           \
    const ::zv::ClassInfo& classInfo() const override { return staticClass(); } \
    static void bind(::zv::Binder<Cls>& b);                          \
                                                                     \
private:

/// Defines the class's identity in its source file and registers it before main runs.
/// `package` is the dotted package path ("" for none); `markers` the marker bits it adds.
#define ZV_REGISTER(Cls, package, markers)                                                              \
    ::zv::ClassInfo& Cls::staticClass() {                                                               \
        static ::zv::ClassInfo ci(package, #Cls, &Cls::Super::staticClass(), markers,                   \
                                  ::zv::factoryFor<Cls>(), [](::zv::ClassInfo& c) {                     \
                                      ::zv::Binder<Cls> b(c);                                           \
                                      Cls::bind(b);                                                     \
                                  });                                                                   \
        return ci;                                                                                      \
    }                                                                                                   \
    namespace {                                                                                         \
    [[maybe_unused]] const bool zv_registered_##Cls = (::zv::ClassRegistry::add(Cls::staticClass()), true); \
    }

/// Binds a member under its own C++ name.
#define ZV_METHOD(Cls, name) method<&Cls::name>(#name)
