#pragma once
// Base of every framework object: creator tree, lifecycle steps with hooks found by name, calls by
// name, the bus, the tree messages and requests to directors.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zelvane/core/ClassInfo.h"
#include "zelvane/core/Symbol.h"
#include "zelvane/core/Value.h"

class zvObject;
class zvNull;
namespace zv {
class ObjectTable;
}

/// Something that objects can be created under: a framework object or the application root.
class zvHolder {
public:
    virtual ~zvHolder() = default;
    virtual zvObject* asObject() { return nullptr; }
    /// The objects created under this one, in creation order.
    std::vector<class zvAttachable*> _createdObjects;
};

/// Something that has a creator: a framework object or a zvArray.
class zvAttachable {
public:
    virtual ~zvAttachable() = default;
    bool released = true;
    zvHolder* creatorHolder() const { return _creator; }
    /// Detaches from the current creator and, for a non-null one, attaches and runs the creation steps.
    virtual void setCreator(zvHolder* c) = 0;
    /// Released with its creator.
    virtual void releaseWithCreator() = 0;
    /// The framework object this is, or null for a zvArray.
    zvObject* asAttachedObject();
    void forgetCreator() { _creator = nullptr; }

protected:
    friend class zvFactory;
    void detach();
    void attach(zvHolder* c);
    zvHolder* _creator = nullptr;
    bool _isObject = false;
    friend class zvObject;
};

class zvObject : public zvHolder, public zvAttachable {
public:
    zvObject();
    ~zvObject() override;
    zvObject(const zvObject&) = delete;
    zvObject& operator=(const zvObject&) = delete;

    using Super = void;
    static zv::ClassInfo& staticClass();
    virtual const zv::ClassInfo& classInfo() const { return staticClass(); }
    static void bind(zv::Binder<zvObject>& b);
    zvObject* asObject() override { return this; }

    std::string name;

    // ---- lifecycle
    /// The lifecycle hooks, numbered so that each class finds their operations once.
    enum class Hook : uint32_t {
        PreCreate, UCreate, Create, UPreRelease, PreRelease, URelease, Release, PostRelease, PreRecycle,
        Recycle, UPause, Pause, UResume, Resume, Enable, Disable, Show, Hide, Count
    };
    /// Creates an object of `type` under this one. Inside a director nothing is created: null and a log line.
    zvObject* create(const zv::ClassInfo& type);
    template <class T>
    T* create() { return static_cast<T*>(create(T::staticClass())); }
    /// The dynamic form: a class or a type name; inside a director it gives the null object.
    zv::Value createValue(const zv::Value& type);
    void release();
    void releaseCreatedObjects(const zv::ClassInfo* type = nullptr);
    void precache(const zv::ClassInfo& type, int32_t count = 1);
    void setCreator(zvHolder* c) override;
    void releaseWithCreator() override { release(); }
    static void resetUidCounter();
    /// The creator when it is a framework object (null under the application root).
    zvObject* creator() const;
    zvObject* that() const { return creator(); }
    double uid();
    const std::string& className();
    const std::string& classID();
    bool isReleased() const { return released; }
    /// True while the object answers calls by name.
    bool answersCalls() const { return _answers; }

    // ---- calls by name
    zv::Value callMethod(zv::Symbol name, zv::Args args = {});
    template <class... A>
    zv::Value call(zv::Symbol name, A&&... a) {
        return zv::detail::withArgs([&](zv::Args args) { return callMethod(name, args); }, std::forward<A>(a)...);
    }
    zv::Value callMethod2(zv::Symbol name, const zv::List& args);
    /// Whether the class publishes an operation of this name (regardless of the object's state).
    bool publishes(zv::Symbol name) const { return cls().find(name) != nullptr; }

    static zvNull* NULL_();
    /// The text form used in log lines.
    virtual std::string toString() const;
    template <class... A>
    std::string log(A&&... a);

    // ---- random numbers (one seedable generator for the process)
    double rand(const zv::Value& l, const zv::Value& h = zv::Value());
    int32_t irand(const zv::Value& l, const zv::Value& h = zv::Value());
    double rand2(double a);
    /// An index into a list of `length` items, or none for an empty list.
    static std::optional<size_t> pick(size_t length);

    void profileBegin(const std::string& label);
    void profileContinue(const std::string& label);
    void profileEnd(const std::string& label);

    bool paused() const { return _paused; }
    bool enabled() const { return _enabled; }
    void pause();
    void resume();
    void togglePause();
    void enable();
    void disable();

    // ---- bus
    static zv::Values shoutArgs(zv::Symbol event, zv::Args args);
    template <class... A>
    static zv::Values shout(zv::Symbol event, A&&... a);
    template <class... A>
    static zv::Values shout(std::string_view message, A&&... a) {
        return shout(zv::Symbol::forMessage(message), std::forward<A>(a)...);
    }
    static std::vector<zvObject*> ping(std::string_view message);
    void listen();
    void stopListening();
    bool listening() const { return _listening; }

    // ---- tree messages and directors
    zv::Values whisperArgs(zv::Symbol op, zv::Args args);
    template <class... A>
    zv::Values whisper(zv::Symbol op, A&&... a);
    void fastWhisper(zv::Symbol op);
    zv::Values tellArgs(zv::Symbol op, zv::Args args);
    template <class... A>
    zv::Values tell(zv::Symbol op, A&&... a);
    zv::Value requestArgs(const zv::ClassInfo& director, zv::Args args);
    template <class... A>
    zv::Value request(const zv::ClassInfo& director, A&&... a);

protected:
    // Overridable steps; an override adds its own work around the base step.
    virtual void _create();
    virtual void _prerelease();
    virtual void _release();
    virtual void _postrelease();
    virtual void _prerecycle();
    virtual void _recycle();
    /// Whether recycling leaves this created object as it is (kept for the next life); none by default.
    virtual bool keptOnRecycle(const zvObject*) const { return false; }
    /// A pooled object freed for good lets go of what it kept from its last life; nothing by default.
    virtual void _flush() {}

    /// Calls a hook by name, without arguments.
    void hook(zv::Symbol name) { callMethod(name); }
    /// Calls a lifecycle hook, without arguments, as a call by name of its name would.
    void hook(Hook h);

private:
    friend class zvFactory;
    friend class zvBus;
    const zv::ClassInfo& cls() const { return _class ? *_class : classInfo(); }
    void leaveCreator();

    const zv::ClassInfo* _class = nullptr;
    uint32_t _slot = 0;
    double _uid = -1;
    std::string _className;
    std::string _classID;
    bool _listening = false;
    bool _paused = false;
    bool _enabled = false;
    bool _answers = true;  // the name-call cache: dropped by release, emptied (and closed) by recycling
    bool _isNull = false;
    std::map<std::string, double> _profile;
    friend class zvNull;
    friend class zv::ObjectTable;
    friend bool zv::objectIsA(const zvObject* o, const zv::ClassInfo& c);
};

namespace zv {

/// The log line of a list of values, as `zv::log` writes it (each value followed by one blank).
std::string formatLogLine(Args values);
/// Hands a line to the log sink and gives it back.
std::string logLine(Args values);

template <class... A>
std::string log(A&&... a) {
    return detail::withArgs([](Args args) { return logLine(args); }, std::forward<A>(a)...);
}

template <class... A>
Values packArgs(A&&... a) {
    return Values{detail::toValue(std::forward<A>(a))...};
}

}  // namespace zv

template <class... A>
std::string zvObject::log(A&&... a) {
    return zv::log(std::forward<A>(a)...);
}

template <class... A>
zv::Values zvObject::shout(zv::Symbol event, A&&... a) {
    return zv::detail::withArgs([&](zv::Args args) { return shoutArgs(event, args); }, std::forward<A>(a)...);
}

template <class... A>
zv::Values zvObject::whisper(zv::Symbol op, A&&... a) {
    return zv::detail::withArgs([&](zv::Args args) { return whisperArgs(op, args); }, std::forward<A>(a)...);
}

template <class... A>
zv::Values zvObject::tell(zv::Symbol op, A&&... a) {
    return zv::detail::withArgs([&](zv::Args args) { return tellArgs(op, args); }, std::forward<A>(a)...);
}

template <class... A>
zv::Value zvObject::request(const zv::ClassInfo& director, A&&... a) {
    return zv::detail::withArgs([&](zv::Args args) { return requestArgs(director, args); }, std::forward<A>(a)...);
}
