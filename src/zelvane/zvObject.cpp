/*
 * Runs the life of framework objects: slots in a process-wide table, the creator tree, lifecycle
 * steps, calls by name, bus messages and log text. setCreator puts an object in its creator's list
 * and calls _create, which opens it to calls and runs the creation hooks. _release and _recycle
 * close that life in a fixed order: created objects first, then the bus, the hooks, the creator
 * link and the ability to answer calls. Hooks and tree messages pass through the class's method
 * lookup, so an object that no longer answers ignores them. Lists that callbacks may change are
 * usually copied before they are walked.
 */
#include "zelvane/zvObject.h"

#include <array>
#include <chrono>
#include <cmath>
#include <iterator>

#include "zelvane/core/ObjectTable.h"
#include "zelvane/core/zvBus.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvFieldSnapshot.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/utils/zvNull.h"

namespace {

// The names of zvObject::Hook, in its order.
constexpr const char* kHookNames[] = {"onPreCreate", "_onCreate", "onCreate", "_onPreRelease", "onPreRelease",
                                      "_onRelease", "onRelease", "onPostRelease", "onPreRecycle", "onRecycle",
                                      "_onPause", "onPause", "_onResume", "onResume", "onEnable", "onDisable",
                                      "onShow", "onHide"};
constexpr auto kHookCount = static_cast<size_t>(zvObject::Hook::Count);
// Hook values index both this name table and the class's fixed-name slots, so a new hook needs a
// name at the same position and must still fit within kFixedNames.
static_assert(std::size(kHookNames) == kHookCount && kHookCount <= zv::ClassInfo::kFixedNames);

// Interns the names once, on the first call, and afterwards only indexes the array. Count is not a
// valid argument, since it lies one past the end.
zv::Symbol hookName(zvObject::Hook h) {
    static const auto names = [] {
        std::array<zv::Symbol, kHookCount> n;
        for (size_t i = 0; i < kHookCount; ++i) n[i] = zv::Symbol::intern(kHookNames[i]);
        return n;
    }();
    return names[static_cast<size_t>(h)];
}

const zv::Symbol& onRequestName() {
    static const zv::Symbol s = zv::Symbol::intern("onRequest");
    return s;
}

using Slot = zv::ObjectTable::Slot;
inline zv::ObjectTable::Table& table() { return zv::ObjectTable::table_; }

// Held in a function so that it exists before its first use, even during static initialisation.
// uid() increments before reading, so the first number handed out is 1.
double& uidCounter() {
    static double c = 0;
    return c;
}

// Milliseconds on a monotonic clock: only differences between two readings mean anything, and
// changes to the system time do not disturb them.
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- object table

namespace zv {

// Constant initialisation makes the table ready before dynamic initialisers run, so an object
// constructed by another static can already take a slot.
constinit ObjectTable::Table ObjectTable::table_;

// Reuses the most recently freed slot before growing the table. The first object finds no slots,
// so index 0 is filled with an empty entry and the object gets slot 1.
uint32_t ObjectTable::add(zvObject* o) {
    Table& t = table();
    uint32_t s;
    if (!t.free.empty()) {
        s = t.free.back();
        t.free.pop_back();
    } else {
        // Slot 0 never holds an object, which lets a zero slot number mean "not in the table".
        if (t.slots.empty()) t.slots.emplace_back();
        s = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[s].obj = o;
    ++t.live;
    return s;
}

// Slot 0, an out-of-range number and an already empty slot are ignored, so a repeated removal
// cannot put the same slot on the free list twice or lower the live count again.
void ObjectTable::remove(uint32_t slot) {
    Table& t = table();
    if (slot == 0 || slot >= t.slots.size() || !t.slots[slot].obj) return;
    t.slots[slot].obj = nullptr;
    // The generation outlives the object: whoever takes this slot next gets handles that differ
    // from those of the previous occupant.
    ++t.slots[slot].gen;
    t.free.push_back(slot);
    --t.live;
}

// Separates two lives of one object that keeps its slot. _create, _release and _recycle each call
// it, so a slot at generation 4 reads 5 during the next life and 6 after it.
void ObjectTable::bump(uint32_t slot) { ++table().slots[slot].gen; }

Handle ObjectTable::handleOf(const zvObject* o) { return Handle{o->_slot, table().slots[o->_slot].gen}; }


// The order is by slot, not by age, because freed slots are reused. Objects count from constructor
// to destructor, so released ones still in memory are listed too.
std::vector<zvObject*> ObjectTable::all() {
    std::vector<zvObject*> out;
    for (const Slot& s : table().slots)
        if (s.obj) out.push_back(s.obj);
    return out;
}

size_t ObjectTable::liveCount() { return table().live; }

}  // namespace zv

// ---- attachment

void zvAttachable::detach() {
    // Removes the entry from the creator's list as well as clearing the pointer, and keeps the
    // order of the others. Without a creator it does nothing.
    if (!_creator) return;
    auto& list = _creator->_createdObjects;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == this) {
            list.erase(it);
            break;
        }
    _creator = nullptr;
}

// The cast relies on _isObject, which the zvObject constructor sets; other attachables keep it
// false and give null.
zvObject* zvAttachable::asAttachedObject() { return _isObject ? static_cast<zvObject*>(this) : nullptr; }

// Does not leave an earlier creator, so detach must come first, as in setCreator; otherwise the
// object would stand in two lists.
void zvAttachable::attach(zvHolder* c) {
    _creator = c;
    c->_createdObjects.push_back(this);
}

// ---- zvObject

zv::ClassInfo& zvObject::staticClass() {
    static zv::ClassInfo ci("zelvane", "zvObject", nullptr, 0, nullptr, [](zv::ClassInfo& c) {
        zv::Binder<zvObject> b(c);
        zvObject::bind(b);
    });
    return ci;
}
namespace {
// Registers the class during static initialisation.
[[maybe_unused]] const bool zv_registered_zvObject = (zv::ClassRegistry::add(zvObject::staticClass()), true);
}

namespace {
// The forms of the bus and tree calls reachable by name: the first argument names the message or
// operation, the rest are passed on; replies come back as a list.
zv::List listOf(const zv::Values& v) {
    zv::List out;
    for (const zv::Value& r : v) out.push(r);
    return out;
}
// An empty name is answered with a default value and never interned; the wrappers below treat an
// empty message or operation the same way.
zv::Value callByName(zvObject& o, const std::string& name, zv::Args rest) {
    return name.empty() ? zv::Value() : o.callMethod(zv::Symbol::intern(name), rest);
}
zv::Value callByName2(zvObject& o, const std::string& name, const zv::List& args) {
    return name.empty() ? zv::Value() : o.callMethod2(zv::Symbol::intern(name), args);
}
zv::List shoutByName(zvObject&, const std::string& message, zv::Args rest) {
    return message.empty() ? zv::List() : listOf(zvObject::shoutArgs(zv::Symbol::forMessage(message), rest));
}
zv::List whisperByName(zvObject& o, const std::string& op, zv::Args rest) {
    return op.empty() ? zv::List() : listOf(o.whisperArgs(zv::Symbol::intern(op), rest));
}
zv::List tellByName(zvObject& o, const std::string& op, zv::Args rest) {
    return op.empty() ? zv::List() : listOf(o.tellArgs(zv::Symbol::intern(op), rest));
}
void fastWhisperByName(zvObject& o, const std::string& op) {
    if (!op.empty()) o.fastWhisper(zv::Symbol::intern(op));
}
zv::Value requestByClass(zvObject& o, const zv::ClassInfo* director, zv::Args rest) {
    return director ? o.requestArgs(*director, rest) : zv::Value();
}
void precacheByClass(zvObject& o, const zv::ClassInfo* type, int32_t count) {
    if (type) o.precache(*type, count);
}
zvObject* nullObject(zvObject&) { return zvObject::NULL_(); }
std::string logByName(zvObject&, zv::Args args) { return zv::logLine(args); }
}  // namespace

// Publishes the operations under the names callMethod looks up. The ByName and ByClass wrappers
// stand in where the C++ form takes a Symbol or a class reference, which they build or null-check
// first.
void zvObject::bind(zv::Binder<zvObject>& b) {
    using O = zvObject;
    b.method<&O::createValue>("create")
        .method<&O::release>("release")
        .method<&O::releaseCreatedObjects>("releaseCreatedObjects")
        .method<&precacheByClass>("precache", 1)
        .method<&O::creator>("creator")
        .method<&O::that>("that")
        .method<&O::uid>("uid")
        .method<&O::className>("className")
        .method<&O::classID>("classID")
        .method<&callByName>("callMethod")
        .method<&callByName2>("callMethod2")
        .method<&nullObject>("NULL")
        .method<&logByName>("log")
        .method<&O::rand>("rand")
        .method<&O::irand>("irand")
        .method<&zvObject::rand2>("rand2")
        .method<&zvObject::profileBegin>("profileBegin")
        .method<&zvObject::profileContinue>("profileContinue")
        .method<&zvObject::profileEnd>("profileEnd")
        .method<&zvObject::paused>("paused")
        .method<&zvObject::pause>("pause")
        .method<&zvObject::resume>("resume")
        .method<&zvObject::togglePause>("togglePause")
        .method<&zvObject::enable>("enable")
        .method<&zvObject::disable>("disable")
        .method<&zvObject::listen>("listen")
        .method<&zvObject::stopListening>("stopListening")
        .method<&shoutByName>("shout")
        .method<&whisperByName>("whisper")
        .method<&fastWhisperByName>("fastWhisper")
        .method<&tellByName>("tell")
        .method<&requestByClass>("request");
}

// The slot is taken at construction, before any creator is set, so the object is in the table even
// while its creation hooks have not run.
zvObject::zvObject() {
    _isObject = true;
    _slot = zv::ObjectTable::add(this);
}

// Runs no release steps and no hooks: it only cuts the links from the bus, the creator and the
// created objects, then gives up the slot last.
zvObject::~zvObject() {
    if (_listening) stopListening();
    detach();
    // The created objects' memory belongs to the factory; they only forget their creator here.
    for (zvAttachable* c : _createdObjects) c->_creator = nullptr;
    zv::ObjectTable::remove(_slot);
}

// Null only detaches. With a holder, the object is appended to its list before _create runs, so
// the creation hooks can already reach their creator; moving to another holder runs the creation
// steps again.
void zvObject::setCreator(zvHolder* c) {
    detach();
    if (!c) return;
    attach(c);
    _create();
}

zvObject* zvObject::creator() const { return _creator ? _creator->asObject() : nullptr; }

void zvObject::resetUidCounter() { uidCounter() = 0; }

// Numbered on first request, with -1 meaning not yet. The number stays with the object through
// _release and _recycle, and resetUidCounter does not change numbers already given.
double zvObject::uid() {
    if (_uid < 0) _uid = ++uidCounter();
    return _uid;
}

const std::string& zvObject::className() {
    if (_className.empty()) _className = cls().name();
    return _className;
}

const std::string& zvObject::classID() {
    if (_classID.empty()) _classID = cls().qualifiedName();
    return _classID;
}

std::string zvObject::toString() const { return "[object " + cls().name() + "]"; }

zvNull* zvObject::NULL_() { return zvNull::instance(); }

// A refused creation gives a plain null pointer here, while createValue gives the null object, on
// which calls by name still work.
zvObject* zvObject::create(const zv::ClassInfo& type) {
    if (cls().is(zv::IDirector)) {
        log("Directors may not create things", this);
        return nullptr;
    }
    return zvFactory::create(&type, this);
}

zv::Value zvObject::createValue(const zv::Value& type) {
    if (cls().is(zv::IDirector)) {
        log("Directors may not create things", this);
        return zv::Value(static_cast<zvObject*>(NULL_()));
    }
    // A class value is tried before a type name; any other kind of value creates nothing and gives
    // null.
    if (const zv::ClassInfo* c = type.asClass()) return zv::Value(zvFactory::create(c, this));
    if (type.isText()) return zv::Value(zvFactory::create(type.text(), this));
    return zv::Value(nullptr);
}

void zvObject::release() { zvFactory::release(this); }

// Walks a copy because an object's release takes it out of _createdObjects. Attachables that are
// not framework objects are skipped, and a type also matches its subclasses.
void zvObject::releaseCreatedObjects(const zv::ClassInfo* type) {
    const std::vector<zvAttachable*> snapshot = _createdObjects;
    for (zvAttachable* a : snapshot) {
        if (!a->_isObject) continue;
        auto* o = static_cast<zvObject*>(a);
        if (!type || o->cls().isA(*type)) o->release();
    }
}

void zvObject::precache(const zv::ClassInfo& type, int32_t count) {
    for (int32_t i = 0; i < count; ++i) zvFactory::precache(type);
}

// The null object is tested first since it handles calls itself. An object that does not answer,
// or a class without the method, gives a default value rather than an error.
zv::Value zvObject::callMethod(zv::Symbol name, zv::Args args) {
    if (_isNull) return static_cast<zvNull*>(this)->callProperty(name, args);
    if (!_answers) return zv::Value();
    const zv::Method* m = cls().find(name);
    return m ? m->invoke(*m, this, args) : zv::Value();
}

// Same outcome as callMethod with the hook's name, but the class remembers the lookup by slot
// number. Once knowsFixed is true an empty symbol is enough, even where the class has no such
// method.
void zvObject::hook(Hook h) {
    if (_isNull) {
        callMethod(hookName(h));
        return;
    }
    if (!_answers) return;
    const zv::ClassInfo& c = cls();
    const auto slot = static_cast<uint32_t>(h);
    // The name is needed only the first time a class is asked for this hook.
    const zv::Method* m = c.knowsFixed(slot) ? c.findFixed(slot, zv::Symbol()) : c.findFixed(slot, hookName(h));
    if (m) m->invoke(*m, this, {});
}

// A null list and an empty one both become a call without arguments.
zv::Value zvObject::callMethod2(zv::Symbol name, const zv::List& args) {
    if (!args || args.empty()) return callMethod(name);
    return callMethod(name, zv::Args(args.items().data(), args.size()));
}

// ---- creation, release and recycling steps

void zvObject::_create() {
    // Flags and generation are set before the hooks run, because a hook on an object that does not
    // answer would be silently skipped.
    released = false;
    if (_answers == false) _answers = true;  // a recycled object answers again from its next creation
    zv::ObjectTable::bump(_slot);
    zvFactory::add(this);
    // Taken ahead of the creation hooks, so it holds the fields as they were before those hooks
    // changed them; _recycle restores from it.
    zvFieldSnapshot::take(*this);
    hook(Hook::PreCreate);
    hook(Hook::UCreate);
    hook(Hook::Create);
}

void zvObject::_prerelease() {
    hook(Hook::UPreRelease);
    hook(Hook::PreRelease);
}

// Created objects go first, while this one still answers and has its creator. The release hooks
// then run off the bus but with creator() and name still valid; closing _answers any earlier would
// suppress them.
void zvObject::_release() {
    const std::vector<zvAttachable*> snapshot = _createdObjects;
    for (zvAttachable* a : snapshot) {
        a->releaseWithCreator();
    }
    stopListening();
    hook(Hook::URelease);
    hook(Hook::Release);
    leaveCreator();
    _className.clear();
    _classID.clear();
    _paused = false;
    _answers = false;
    zv::ObjectTable::bump(_slot);
}

// Lowers the class's count of living objects, and clears its singleton only when this object is
// the one held there, so releasing another instance leaves it alone.
void zvObject::_postrelease() {
    const zv::ClassInfo& c = cls();
    --const_cast<zv::ClassInfo&>(c).alive;
    if (c.singleton == this) const_cast<zv::ClassInfo&>(c).singleton = nullptr;
    // Looked up on the class itself: the object no longer answers calls by name.
    const auto slot = static_cast<uint32_t>(Hook::PostRelease);
    const zv::Method* m = c.knowsFixed(slot) ? c.findFixed(slot, zv::Symbol()) : c.findFixed(slot, hookName(Hook::PostRelease));
    if (m) m->invoke(*m, this, {});
}

void zvObject::_prerecycle() { hook(Hook::PreRecycle); }

// Like _release, but objects that keptOnRecycle accepts stay in the list for the next life;
// attachables that are not framework objects are always released.
void zvObject::_recycle() {
    const std::vector<zvAttachable*> snapshot = _createdObjects;
    for (zvAttachable* a : snapshot) {
        if (const zvObject* o = a->asAttachedObject(); o && keptOnRecycle(o)) continue;
        a->releaseWithCreator();
    }
    stopListening();
    hook(Hook::Recycle);
    // Restored after the recycle hook, so the hook still sees the values of the ending life, and
    // what it writes to a snapshotted field does not survive.
    zvFieldSnapshot::restore(*this);
    leaveCreator();
    // Both flags are cleared directly, so neither the resume hooks nor onDisable run.
    _paused = false;
    _enabled = false;
    // Until its next creation a recycled object answers no call by name.
    _answers = false;
    zv::ObjectTable::bump(_slot);
}

void zvObject::leaveCreator() {
    detach();
    name.clear();
}

// ---- random numbers and profile timers

double zvObject::rand(const zv::Value& l, const zv::Value& h) {
    // With u = 0.25, one argument of 8 gives 2, and the pair 4 and 8 gives 4 + 0.25 * 4 = 5.
    const double u = zv::Random::unit();
    if (h.isNothing()) return u * l.toNumber();
    const double lo = l.toNumber();
    return lo + u * (h.toNumber() - lo);
}

// The added 1 makes the upper bound reachable. With u = 0.5, the single argument 5 gives floor(3)
// = 3, and the pair 2 and 5 gives floor(0.5 * 4) + 2 = 4.
int32_t zvObject::irand(const zv::Value& l, const zv::Value& h) {
    const double u = zv::Random::unit();
    if (h.isNothing()) return zv::realToInt32(std::floor(u * (1 + l.toNumber())));
    const double lo = l.toNumber();
    return zv::realToInt32(std::floor(u * (1 + h.toNumber() - lo)) + lo);
}

// Centred on zero: with a = 10 and a draw of 0.25 the result is -2.5.
double zvObject::rand2(double a) { return a * (zv::Random::unit() - 0.5); }

// An empty list gives none without drawing a number. The final comparison keeps the index in range
// should rounding reach length.
std::optional<size_t> zvObject::pick(size_t length) {
    if (length == 0) return std::nullopt;
    const auto i = static_cast<size_t>(zv::Random::unit() * static_cast<double>(length));
    return i < length ? i : length - 1;
}

void zvObject::profileBegin(const std::string& label) { _profile[label] = nowMs(); }

// Logs the time since the label's last mark and sets a new one. An unknown label logs 0 and starts
// there. The time is read before logging, so the cost of the log line falls into the next
// interval.
void zvObject::profileContinue(const std::string& label) {
    const double now = nowMs();
    auto it = _profile.find(label);
    log(label, it == _profile.end() ? 0.0 : now - it->second, "ms");
    _profile[label] = now;
}

// Forgets the label after logging, so ending it twice logs 0 the second time.
void zvObject::profileEnd(const std::string& label) {
    auto it = _profile.find(label);
    log(label, it == _profile.end() ? 0.0 : nowMs() - it->second, "ms");
    if (it != _profile.end()) _profile.erase(it);
}

// ---- flags

void zvObject::pause() {
    if (_paused) return;
    _paused = true;
    hook(Hook::UPause);
    hook(Hook::Pause);
}

void zvObject::resume() {
    if (!_paused) return;
    _paused = false;
    hook(Hook::UResume);
    hook(Hook::Resume);
}

void zvObject::togglePause() {
    if (_paused) resume();
    else pause();
}

void zvObject::enable() {
    if (_enabled) return;
    _enabled = true;
    hook(Hook::Enable);
}

void zvObject::disable() {
    if (!_enabled) return;
    _enabled = false;
    hook(Hook::Disable);
}

// ---- bus

zv::Values zvObject::shoutArgs(zv::Symbol event, zv::Args args) { return zvBus::dispatch(event, args); }

std::vector<zvObject*> zvObject::ping(std::string_view message) {
    return zvBus::ping(zv::Symbol::forMessage(message));
}

// The guard keeps each handler from being added twice when listen is called again.
void zvObject::listen() {
    if (_listening) return;
    _listening = true;
    for (const zv::Method* m : cls().handlers()) zvBus::add(this, m);
}

// Walks the same handler list as listen, so what was added is taken off. Release, recycling and
// destruction all come through here, and calling it while not listening is harmless.
void zvObject::stopListening() {
    if (!_listening) return;
    for (const zv::Method* m : cls().handlers()) zvBus::remove(this, m->name);
    _listening = false;
}

// ---- tree messages

zv::Values zvObject::whisperArgs(zv::Symbol op, zv::Args args) {
    zv::Values replies;
    if (_createdObjects.empty()) return replies;
    const std::vector<zvAttachable*> snapshot = _createdObjects;
    for (zvAttachable* a : snapshot) {
        if (!a->_isObject) continue;
        zv::Value r = static_cast<zvObject*>(a)->callMethod(op, args);
        if (!r.isNothing()) replies.push_back(std::move(r));
    }
    return replies;
}

// Collects no replies and walks the live list, so the called operations must not add or remove
// created objects. If the first of three removes itself, the second moves to index 0 and is
// skipped; a changed count is logged at the end.
void zvObject::fastWhisper(zv::Symbol op) {
    const size_t start = _createdObjects.size();
    for (size_t i = 0; i < start && i < _createdObjects.size(); ++i) {
        zvAttachable* a = _createdObjects[i];
        if (a->_isObject) static_cast<zvObject*>(a)->callMethod(op);
    }
    if (_createdObjects.size() != start) log("you used fastWhipser when you should have used whisper");
}

// Replies come in order from the creator, from the creator's created objects, and from this
// object's own. This object is in its creator's list, so it receives the operation too. Directly
// under the application root only its own created objects are asked.
zv::Values zvObject::tellArgs(zv::Symbol op, zv::Args args) {
    zv::Values replies;
    if (zvObject* c = creator()) {
        zv::Value r = c->callMethod(op, args);
        if (!r.isNothing()) replies.push_back(std::move(r));
        for (auto& x : c->whisperArgs(op, args)) replies.push_back(std::move(x));
    }
    for (auto& x : whisperArgs(op, args)) replies.push_back(std::move(x));
    return replies;
}

zv::Value zvObject::requestArgs(const zv::ClassInfo& director, zv::Args args) {
    // Goes straight to the factory, so a director can request another director although create()
    // would refuse it.
    zvObject* d = zvFactory::create(&director, this);
    if (!d || !d->cls().is(zv::IDirector)) {
        log("[zvObject] request made on non director", director);
        return zv::Value();
    }
    std::vector<zv::Value> argv;
    argv.reserve(args.size() + 1);
    // The requester goes in front: a request with the argument 5 arrives at onRequest as
    // (requester, 5).
    argv.emplace_back(this);
    argv.insert(argv.end(), args.begin(), args.end());
    return d->callMethod(onRequestName(), zv::Args(argv.data(), argv.size()));
}

// ---- log lines

namespace zv {
namespace {

// Declared ahead because lists nest: appendJoined and appendInner call each other.
void appendInner(std::string& out, const Value& v);

// The separator is written even beside an empty item, so 1, null, 2 joined with "," reads "1,,2".
void appendJoined(std::string& out, const List& l, const char* sep) {
    bool first = true;
    for (const Value& item : l.items()) {
        if (!first) out += sep;
        first = false;
        appendInner(out, item);
    }
}

// An item inside a list: null and absent give the empty text, a list its items joined by ",".
void appendInner(std::string& out, const Value& v) {
    if (v.isNothing()) return;
    if (v.isList()) appendJoined(out, v.asList(), ",");
    else out += v.toString();
}

}  // namespace

// An untyped list gets brackets, a typed one does not, and an empty one adds nothing but the
// blank. The values 7, null and an untyped list of 1 and 2 give "7 null [1, 2] ", with the
// trailing blank kept.
std::string formatLogLine(Args values) {
    std::string line;
    for (const Value& v : values) {
        if (v.isNothing()) {
            line += "null";
        } else if (v.isList()) {
            const List l = v.asList();
            if (l.isTyped()) appendJoined(line, l, ",");
            else if (!l.empty()) {
                line += '[';
                appendJoined(line, l, ", ");
                line += ']';
            }
        } else {
            line += v.toString();
        }
        line += ' ';
    }
    return line;
}

std::string logLine(Args values) {
    std::string line = formatLogLine(values);
    zvLog::addLine(line);
    return line;
}

// Null reads "null" on its own but is empty inside a list, since items go through appendInner.
// Lists carry no brackets here, unlike in formatLogLine.
std::string Value::toString() const {
    switch (type_) {
        case Type::Absent: return "undefined";
        case Type::Null: return "null";
        case Type::Bool: return u_.b ? "true" : "false";
        case Type::Real: return numberToString(u_.d);
        case Type::Int: return std::to_string(u_.i);
        case Type::UInt: return std::to_string(u_.u);
        case Type::Text: return text();
        case Type::List: {
            std::string s;
            appendJoined(s, asList(), ",");
            return s;
        }
        case Type::Record: return "[object Object]";
        case Type::Class: return "[class " + u_.c->name() + "]";
        case Type::Object: {
            // An object value can yield a null pointer, which then prints as "null".
            zvObject* o = asObject();
            return o ? o->toString() : "null";
        }
    }
    return {};
}

}  // namespace zv

// A null pointer belongs to no class, so callers need not test for it first.
bool zv::objectIsA(const zvObject* o, const zv::ClassInfo& c) { return o && o->cls().isA(c); }
