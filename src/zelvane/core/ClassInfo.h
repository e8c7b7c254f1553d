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
#include <tuple>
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
    /// Values of the trailing parameters, used where a call leaves them out (or passes absent).
    std::vector<Value> defaults;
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

/// A trailing `Args` parameter takes every argument from its place on.
template <class T>
inline constexpr bool isRest = std::is_same_v<Bare<T>, Args>;

/// The value for parameter i of an operation with `arity` parameters that take defaults.
inline const Value& pick(const Method& m, Args args, size_t i, size_t arity) {
    static const Value kAbsent;
    if (i < args.size() && !args[i].isAbsent()) return args[i];
    const size_t d = m.defaults.size();
    if (i + d >= arity) return m.defaults[i + d - arity];
    return kAbsent;
}

template <class T>
inline Bare<T> arg(const Method& m, Args args, size_t i, size_t arity) {
    if constexpr (isRest<T>) {
        return i < args.size() ? args.subspan(i) : Args{};
    } else {
        return ValueCast<Bare<T>>::from(pick(m, args, i, arity));
    }
}

/// How many leading parameters are unpacked one by one (all but a trailing `Args`).
template <class... A>
constexpr size_t plainArity() {
    constexpr size_t n = sizeof...(A);
    if constexpr (n == 0) {
        return 0;
    } else {
        using Last = std::tuple_element_t<n - 1, std::tuple<A...>>;
        return isRest<Last> ? n - 1 : n;
    }
}

template <class R, class F>
Value result(F&& f) {
    if constexpr (std::is_void_v<R>) {
        f();
        return Value();
    } else {
        return toValue(f());
    }
}

/// The C++ shape of what `method` binds: a member function, a data member (read as a getter) or a
/// function taking the object first.
template <auto M, class F = decltype(M)>
struct Invoker;
template <auto M, class R, class C, class... A>
struct Invoker<M, R (C::*)(A...)> {
    using Class = C;
    static constexpr size_t arity = plainArity<A...>();
    static Value invoke(const Method& m, zvObject* self, Args args) {
        return run(m, static_cast<C*>(self), args, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static Value run(const Method& m, C* obj, Args args, std::index_sequence<I...>) {
        return result<R>([&]() -> decltype(auto) { return (obj->*M)(arg<A>(m, args, I, arity)...); });
    }
};
template <auto M, class R, class C, class... A>
struct Invoker<M, R (C::*)(A...) const> {
    using Class = C;
    static constexpr size_t arity = plainArity<A...>();
    static Value invoke(const Method& m, zvObject* self, Args args) {
        return run(m, static_cast<const C*>(self), args, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static Value run(const Method& m, const C* obj, Args args, std::index_sequence<I...>) {
        return result<R>([&]() -> decltype(auto) { return (obj->*M)(arg<A>(m, args, I, arity)...); });
    }
};
template <auto M, class R, class C, class... A>
struct Invoker<M, R (*)(C&, A...)> {
    using Class = C;
    static constexpr size_t arity = plainArity<A...>();
    static Value invoke(const Method& m, zvObject* self, Args args) {
        return run(m, *static_cast<C*>(self), args, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static Value run(const Method& m, C& obj, Args args, std::index_sequence<I...>) {
        return result<R>([&]() -> decltype(auto) { return M(obj, arg<A>(m, args, I, arity)...); });
    }
};
template <auto M, class T, class C>
    requires(!std::is_function_v<T>)
struct Invoker<M, T C::*> {
    using Class = C;
    static constexpr size_t arity = 0;
    static Value invoke(const Method&, zvObject* self, Args) { return toValue(static_cast<C*>(self)->*M); }
};

template <auto S, class F = decltype(S)>
struct SetterArg;
template <auto S, class R, class C, class A>
struct SetterArg<S, R (C::*)(A)> {
    using Class = C;
    using Type = Bare<A>;
};
template <auto S, class T, class C>
    requires(!std::is_function_v<T>)
struct SetterArg<S, T C::*> {
    using Class = C;
    using Type = Bare<T>;
};

/// A readable property: with an argument (not absent) it is set first; the reply is its value.
template <auto G, auto S>
struct PropertyInvoker {
    static Value invoke(const Method& m, zvObject* self, Args args) {
        if (!args.empty() && !args[0].isAbsent()) {
            using SC = typename SetterArg<S>::Class;
            auto* obj = static_cast<SC*>(self);
            auto v = ValueCast<typename SetterArg<S>::Type>::from(args[0]);
            if constexpr (std::is_member_function_pointer_v<decltype(S)>) (obj->*S)(std::move(v));
            else obj->*S = std::move(v);
        }
        return Invoker<G>::invoke(m, self, {});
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

/// What a class's `bind` is handed. Names are strings, so hooks C++ cannot spell are bound by name:
///   b.method<&C::onCreate>("onCreate")
///   b.method<&C::onAnimateUpdate>("$animate_onUpdate")
///   b.method<&C::gotoTemplate>("gotoTemplate", "", false)   // defaults of the trailing parameters
/// A parameter of type `Args` last takes the remaining arguments.
template <class C>
class Binder {
public:
    explicit Binder(ClassInfo& ci) : ci_(ci) {}
    template <auto M, class... D>
    Binder& method(std::string_view name, D&&... defaults) {
        using I = detail::Invoker<M>;
        static_assert(std::is_base_of_v<typename I::Class, C>, "bound operation belongs to another class");
        static_assert(sizeof...(D) <= I::arity, "more defaults than parameters");
        Method& m = ci_.addMethod(name);
        m.invoke = &I::invoke;
        (m.defaults.emplace_back(detail::toValue(std::forward<D>(defaults))), ...);
        return *this;
    }
    /// A property read by `G` (getter or data member) and, given an argument, first written by `S`.
    template <auto G, auto S>
    Binder& property(std::string_view name) {
        static_assert(std::is_base_of_v<typename detail::Invoker<G>::Class, C>);
        static_assert(std::is_base_of_v<typename detail::SetterArg<S>::Class, C>);
        Method& m = ci_.addMethod(name);
        m.invoke = &detail::PropertyInvoker<G, S>::invoke;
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
