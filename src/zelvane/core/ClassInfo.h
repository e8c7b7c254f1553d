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
    bool isA(const ClassInfo& other) const {
        for (const ClassInfo* c = this; c; c = c->base_)
            if (c == &other) return true;
        return false;
    }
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
    /// How many fixed names findFixed keeps per class.
    static constexpr uint32_t kFixedNames = 32;
    /// Whether findFixed has looked `slot` up already (and needs no name for it).
    bool knowsFixed(uint32_t slot) const { return (fixedKnown_ & (1u << slot)) != 0; }
    /// The operation of a name the caller numbers once for all classes (the lifecycle hooks): found
    /// once per class, and a name the class does not publish costs no probe of its table.
    const Method* findFixed(uint32_t slot, Symbol name) const {
        const uint32_t bit = 1u << slot;
        if (fixedKnown_ & bit) return (fixedPresent_ & bit) ? fixed_[slot] : nullptr;
        return findFixedFirst(slot, name);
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
    // Next to the factory's fields, which every creation reads anyway.
    mutable uint32_t fixedKnown_ = 0;
    mutable uint32_t fixedPresent_ = 0;
    const Method* findFixedFirst(uint32_t slot, Symbol name) const;
    mutable const Method* fixed_[kFixedNames] = {};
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
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

/// A result as a value; a vector becomes a list of its items.
template <class T>
Value toValue(T&& r) {
    using B = Bare<T>;
    if constexpr (std::is_same_v<B, Value>) {
        return std::forward<T>(r);
    } else if constexpr (std::is_pointer_v<B> && std::is_base_of_v<zvObject, std::remove_pointer_t<B>>) {
        return Value(static_cast<const zvObject*>(r));
    } else if constexpr (IsVector<B>::value) {
        List l;
        for (auto& item : r) l.push(toValue(item));
        return Value(l);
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

/// Argument I of an operation whose last D of `Arity` parameters have defaults: a parameter with a
/// default takes it where the call leaves it out or passes absent.
template <class T, size_t I, size_t Arity, size_t D>
inline Bare<T> arg(const Method& m, Args args) {
    static const Value kAbsent;
    if constexpr (isRest<T>) {
        return I < args.size() ? args.subspan(I) : Args{};
    } else if constexpr (I + D < Arity) {
        return ValueCast<Bare<T>>::from(I < args.size() ? args[I] : kAbsent);
    } else {
        return ValueCast<Bare<T>>::from(I < args.size() && !args[I].isAbsent() ? args[I] : m.defaults[I + D - Arity]);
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

/// The C++ shape of what `method` binds: a member function, a function taking the object first, a
/// static function, or a data member (read as a getter). `call` runs it on an object.
template <auto M, class F = decltype(M)>
struct Shape;
template <auto M, class R, class C, class... A>
struct Shape<M, R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Params = std::tuple<A...>;
    template <class... V>
    static decltype(auto) call(zvObject* self, V&&... v) { return (static_cast<C*>(self)->*M)(std::forward<V>(v)...); }
};
template <auto M, class R, class C, class... A>
struct Shape<M, R (C::*)(A...) const> {
    using Class = C;
    using Result = R;
    using Params = std::tuple<A...>;
    template <class... V>
    static decltype(auto) call(zvObject* self, V&&... v) {
        return (static_cast<const C*>(self)->*M)(std::forward<V>(v)...);
    }
};
template <auto M, class R, class C, class... A>
    requires std::is_base_of_v<zvObject, C>
struct Shape<M, R (*)(C&, A...)> {
    using Class = C;
    using Result = R;
    using Params = std::tuple<A...>;
    template <class... V>
    static decltype(auto) call(zvObject* self, V&&... v) { return M(*static_cast<C*>(self), std::forward<V>(v)...); }
};
template <auto M, class R, class... A>
struct Shape<M, R (*)(A...)> {
    using Class = zvObject;
    using Result = R;
    using Params = std::tuple<A...>;
    template <class... V>
    static decltype(auto) call(zvObject*, V&&... v) { return M(std::forward<V>(v)...); }
};
template <auto M, class T, class C>
    requires(!std::is_function_v<T>)
struct Shape<M, T C::*> {
    using Class = C;
    using Result = const T&;
    using Params = std::tuple<>;
    static const T& call(zvObject* self) { return static_cast<C*>(self)->*M; }
};

template <class Tuple>
struct ArityOf;
template <class... A>
struct ArityOf<std::tuple<A...>> {
    static constexpr size_t value = plainArity<A...>();
};

/// The thunk of a bound operation with D defaults.
template <auto M, size_t D = 0>
struct Invoker {
    using S = Shape<M>;
    using Class = typename S::Class;
    using Params = typename S::Params;
    static constexpr size_t arity = ArityOf<Params>::value;
    static Value invoke(const Method& m, zvObject* self, Args args) {
        return run(m, self, args, std::make_index_sequence<std::tuple_size_v<Params>>{});
    }
    template <size_t... I>
    static Value run([[maybe_unused]] const Method& m, zvObject* self, [[maybe_unused]] Args args,
                     std::index_sequence<I...>) {
        return result<typename S::Result>([&]() -> decltype(auto) {
            return S::call(self, arg<std::tuple_element_t<I, Params>, I, arity, D>(m, args)...);
        });
    }
};

template <auto S, class F = decltype(S)>
struct SetterArg;
template <auto S, class R, class C, class A>
struct SetterArg<S, R (C::*)(A)> {
    using Class = C;
    using Type = Bare<A>;
};
template <auto S, class R, class A>
struct SetterArg<S, R (*)(A)> {
    using Class = zvObject;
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
            else if constexpr (std::is_pointer_v<decltype(S)>) S(std::move(v));
            else obj->*S = std::move(v);
        }
        if constexpr (std::is_null_pointer_v<decltype(G)>) return Value();
        else return Invoker<G>::invoke(m, self, {});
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
        using I = detail::Invoker<M, sizeof...(D)>;
        static_assert(std::is_base_of_v<typename I::Class, C>, "bound operation belongs to another class");
        static_assert(sizeof...(D) <= I::arity, "more defaults than parameters");
        Method& m = ci_.addMethod(name);
        m.invoke = &I::invoke;
        (m.defaults.emplace_back(detail::toValue(std::forward<D>(defaults))), ...);
        return *this;
    }
    /// A property read by `G` (getter or data member) and, given an argument, first written by `S`.
    /// With `G` null it is only written and replies nothing.
    template <auto G, auto S>
    Binder& property(std::string_view name) {
        if constexpr (!std::is_null_pointer_v<decltype(G)>) static_assert(std::is_base_of_v<typename detail::Invoker<G>::Class, C>);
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
