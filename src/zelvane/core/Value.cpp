#include "zelvane/core/Value.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "zelvane/core/ObjectTable.h"
#include "zelvane/core/TextHash.h"

namespace zv {

struct TextRep {
    uint32_t refs = 1;
    std::string text;

    // Text values are made and dropped by the thousand on every turn (messages' arguments, card
    // names): a thread keeps the blocks of the last ones it let go and hands them out again.
    static void* operator new(size_t n) {
        Spare& s = spare();
        if (n == sizeof(TextRep) && s.count) return s.blocks[--s.count];
        return ::operator new(n);
    }
    static void operator delete(void* p, size_t n) {
        Spare& s = spare();
        if (n == sizeof(TextRep) && !s.gone && s.count < Spare::kKept) s.blocks[s.count++] = p;
        else ::operator delete(p);
    }

private:
    // A thread's spare blocks go with it. Values let go after that (those of static objects, at
    // the end of the program) go straight back to the heap.
    struct Spare {
        static constexpr size_t kKept = 256;
        void* blocks[kKept];
        size_t count = 0;
        bool gone = false;
        ~Spare() {
            while (count) ::operator delete(blocks[--count]);
            gone = true;
        }
    };
    static Spare& spare() {
        static thread_local Spare s;
        return s;
    }
};
namespace {
// Where a large record's key was last found, by the record and the address of the key's text:
// the rule code asks the same records by the same literals all game long, and a note that is
// checked against the entry it names costs less than hashing the key again. A note is only a
// guess: it is believed once the entry at its position holds that very key, so a record that
// changed, went or was made anew at the same address is never answered from a stale note.
struct FoundAt {
    const RecordRep* rep;
    const char* key;
    size_t pos;
};
constexpr unsigned kFoundBits = 10;
thread_local FoundAt t_foundAt[size_t{1} << kFoundBits];
inline FoundAt& foundAt(const RecordRep* rep, const char* key) {
    const auto mix = (reinterpret_cast<uintptr_t>(key) ^ (reinterpret_cast<uintptr_t>(rep) >> 4)) * 0x9E3779B97F4A7C15ull;
    return t_foundAt[mix >> (64 - kFoundBits)];
}

// The last stamp given to a record's or a list's state (see Record::stamp, List::stamp). Both are
// made on the loaders' workers too.
std::atomic<uint64_t> g_lastStamp{0};
uint64_t nextStamp() { return g_lastStamp.fetch_add(1, std::memory_order_relaxed) + 1; }
}  // namespace

struct ListRep {
    uint32_t refs = 1;
    bool typed = false;
    uint64_t stamp = nextStamp();
    std::vector<Value> items;
    // Every way in that may change the items names a new state.
    std::vector<Value>& changing() {
        stamp = nextStamp();
        return items;
    }
};

struct RecordRep {
    uint32_t refs = 1;
    uint64_t stamp = nextStamp();
    std::vector<std::pair<std::string, Value>> entries;
    // Open-addressed table of entry positions, kept only once the record has grown past kIndexFrom
    // entries: small records stay a plain scan. A slot holds position + 1 (0 for a free slot) in
    // its low half and the high half of the key's hash in its upper half, so that a probe passes
    // over other keys (and a missing key is told) without reading their entries.
    std::vector<uint64_t> index;

    static constexpr size_t kIndexFrom = 16;
    static constexpr size_t npos = static_cast<size_t>(-1);

    static uint64_t hashOf(std::string_view k) { return hashText(k); }
    static uint64_t tagOf(uint64_t h) { return h & 0xFFFFFFFF00000000ull; }

    // Most keys of a small record differ in length or in their first bytes: those are told apart
    // before the rest is compared.
    static bool same(const std::string& a, std::string_view b) { return sameText(a, b); }

    size_t find(std::string_view key) const {
        if (index.empty()) {
            for (size_t i = 0; i < entries.size(); ++i)
                if (same(entries[i].first, key)) return i;
            return npos;
        }
        FoundAt& note = foundAt(this, key.data());
        if (note.rep == this && note.key == key.data() && note.pos < entries.size() && same(entries[note.pos].first, key))
            return note.pos;
        return probe(key, note);
    }
    // Kept out of find, so that the usual answers above cost no register saves.
    [[gnu::noinline]] size_t probe(std::string_view key, FoundAt& note) const {
        const size_t mask = index.size() - 1;
        const uint64_t h = hashOf(key);
        const uint64_t tag = tagOf(h);
        for (size_t s = h & mask;; s = (s + 1) & mask) {
            const uint64_t slot = index[s];
            if (slot == 0) return npos;
            if (tagOf(slot) != tag) continue;
            const size_t at = static_cast<uint32_t>(slot) - 1;
            if (same(entries[at].first, key)) {
                note = FoundAt{this, key.data(), at};
                return at;
            }
        }
    }
    void place(size_t pos) {
        const size_t mask = index.size() - 1;
        const uint64_t h = hashOf(entries[pos].first);
        size_t s = h & mask;
        while (index[s] != 0) s = (s + 1) & mask;
        index[s] = tagOf(h) | static_cast<uint32_t>(pos + 1);
    }
    void rebuild() {
        index.clear();
        if (entries.size() <= kIndexFrom) return;
        size_t slots = 64;
        while (slots < entries.size() * 2) slots *= 2;
        index.assign(slots, 0);
        for (size_t i = 0; i < entries.size(); ++i) place(i);
    }
    void added() {
        if (index.empty() || entries.size() * 2 > index.size()) rebuild();
        else place(entries.size() - 1);
    }
};

namespace {
const std::string kEmpty;
const Value kAbsent;
}  // namespace

int32_t realToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

uint32_t realToUInt32(double v) {
    if (std::isnan(v) || v <= 0.0) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

std::string numberToString(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    char buf[64];
    if (std::trunc(v) == v && std::fabs(v) < 1e21) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// ---- List

List::List() : rep_(new ListRep) {}
List::List(ListRep* rep) : rep_(rep) { if (rep_) ++rep_->refs; }
List::List(std::initializer_list<Value> items) : rep_(new ListRep) { rep_->items.assign(items); }
List::List(const List& o) : rep_(o.rep_) { if (rep_) ++rep_->refs; }
List::~List() { if (rep_ && --rep_->refs == 0) delete rep_; }
List List::typed() {
    List l;
    l.rep_->typed = true;
    return l;
}
size_t List::size() const { return rep_ ? rep_->items.size() : 0; }
bool List::isTyped() const { return rep_ && rep_->typed; }
Value List::at(size_t i) const { return rep_ && i < rep_->items.size() ? rep_->items[i] : Value(); }
Value& List::operator[](size_t i) { return rep_->changing()[i]; }
const Value& List::operator[](size_t i) const { return rep_->items[i]; }
void List::push(Value v) {
    if (rep_) rep_->changing().push_back(std::move(v));
}
void List::insert(size_t i, Value v) {
    if (!rep_) return;
    if (i > rep_->items.size()) i = rep_->items.size();
    rep_->changing().insert(rep_->items.begin() + static_cast<std::ptrdiff_t>(i), std::move(v));
}
void List::removeAt(size_t i) {
    if (rep_ && i < rep_->items.size()) rep_->changing().erase(rep_->items.begin() + static_cast<std::ptrdiff_t>(i));
}
void List::clear() { if (rep_) rep_->changing().clear(); }
uint64_t List::stamp() const { return rep_ ? rep_->stamp : 0; }
int64_t List::indexOf(const Value& v) const {
    for (size_t i = 0; i < size(); ++i)
        if (rep_->items[i] == v) return static_cast<int64_t>(i);
    return -1;
}
std::vector<Value>& List::items() {
    if (rep_) return rep_->changing();
    // No list: an empty scratch vector, emptied again on every call, so a walk over a missing
    // list of loaded data walks nothing.
    static thread_local std::vector<Value> none;
    none.clear();
    return none;
}
const std::vector<Value>& List::items() const {
    static const std::vector<Value> none;
    return rep_ ? rep_->items : none;
}

// ---- Record

Record::Record() : rep_(new RecordRep) {}
Record::Record(RecordRep* rep) : rep_(rep) { if (rep_) ++rep_->refs; }
Record::Record(std::initializer_list<std::pair<std::string_view, Value>> entries) : rep_(new RecordRep) {
    for (auto& [k, v] : entries) set(k, v);
}
Record::Record(const Record& o) : rep_(o.rep_) { if (rep_) ++rep_->refs; }
Record::~Record() { if (rep_ && --rep_->refs == 0) delete rep_; }
size_t Record::size() const { return rep_ ? rep_->entries.size() : 0; }
uint64_t Record::stamp() const { return rep_ ? rep_->stamp : 0; }
Value Record::get(std::string_view key) const {
    if (!rep_) return Value();
    const size_t i = rep_->find(key);
    return i == RecordRep::npos ? Value() : rep_->entries[i].second;
}
bool Record::has(std::string_view key) const { return rep_ && rep_->find(key) != RecordRep::npos; }
void Record::set(std::string_view key, Value v) {
    if (!rep_) return;
    const size_t i = rep_->find(key);
    rep_->stamp = nextStamp();
    if (i != RecordRep::npos) {
        rep_->entries[i].second = std::move(v);
        return;
    }
    rep_->entries.emplace_back(std::string(key), std::move(v));
    if (rep_->entries.size() > RecordRep::kIndexFrom) rep_->added();
}
bool Record::remove(std::string_view key) {
    if (!rep_) return false;
    const size_t i = rep_->find(key);
    if (i == RecordRep::npos) return false;
    rep_->stamp = nextStamp();
    rep_->entries.erase(rep_->entries.begin() + static_cast<std::ptrdiff_t>(i));
    // Later entries moved down by one: their positions in the index are stale.
    if (!rep_->index.empty()) rep_->rebuild();
    return true;
}
void Record::clear() {
    if (!rep_) return;
    rep_->stamp = nextStamp();
    rep_->entries.clear();
    rep_->index.clear();
}
const std::vector<std::pair<std::string, Value>>& Record::entries() const {
    static const std::vector<std::pair<std::string, Value>> none;
    return rep_ ? rep_->entries : none;
}

// ---- Value

Value::Value(const char* s) : Value(std::string_view(s ? s : "")) {}
Value::Value(std::string_view s) : type_(Type::Text) { u_.t = new TextRep{1, std::string(s)}; }
Value::Value(std::string&& s) : type_(Type::Text) { u_.t = new TextRep{1, std::move(s)}; }
Value::Value(const List& l) {
    if (l.rep_) {
        type_ = Type::List;
        u_.l = l.rep_;
        ++u_.l->refs;
    } else {
        type_ = Type::Null;
    }
}
Value::Value(const Record& r) {
    if (r.rep_) {
        type_ = Type::Record;
        u_.r = r.rep_;
        ++u_.r->refs;
    } else {
        type_ = Type::Null;
    }
}
Value::Value(const ClassInfo* c) {
    if (c) {
        type_ = Type::Class;
        u_.c = c;
    } else {
        type_ = Type::Null;
    }
}
Value::Value(const zvObject* o) {
    if (o) {
        type_ = Type::Object;
        const Handle h = ObjectTable::handleOf(o);
        u_.o.slot = h.slot;
        u_.o.gen = h.gen;
    } else {
        type_ = Type::Null;
    }
}

void Value::retain() const {
    switch (type_) {
        case Type::Text: ++u_.t->refs; break;
        case Type::List: ++u_.l->refs; break;
        case Type::Record: ++u_.r->refs; break;
        default: break;
    }
}

void Value::releaseRep() {
    switch (type_) {
        case Type::Text: if (--u_.t->refs == 0) delete u_.t; break;
        case Type::List: if (--u_.l->refs == 0) delete u_.l; break;
        case Type::Record: if (--u_.r->refs == 0) delete u_.r; break;
        default: break;
    }
}


bool Value::toBool() const {
    switch (type_) {
        case Type::Absent:
        case Type::Null: return false;
        case Type::Bool: return u_.b;
        case Type::Real: return u_.d != 0 && !std::isnan(u_.d);
        case Type::Int: return u_.i != 0;
        case Type::UInt: return u_.u != 0;
        case Type::Text: return !u_.t->text.empty();
        case Type::Object: return asObject() != nullptr;
        default: return true;
    }
}

double Value::toNumber() const {
    switch (type_) {
        case Type::Null: return 0;
        case Type::Bool: return u_.b ? 1 : 0;
        case Type::Real: return u_.d;
        case Type::Int: return u_.i;
        case Type::UInt: return u_.u;
        case Type::Text: {
            const std::string& s = u_.t->text;
            size_t b = s.find_first_not_of(" \t\n\r\f\v");
            if (b == std::string::npos) return 0;  // blank text reads as 0
            size_t e = s.find_last_not_of(" \t\n\r\f\v") + 1;
            std::string_view sv(s.data() + b, e - b);
            if (sv.size() > 2 && sv[0] == '0' && (sv[1] == 'x' || sv[1] == 'X')) {
                uint64_t x = 0;
                auto r = std::from_chars(sv.data() + 2, sv.data() + sv.size(), x, 16);
                return r.ptr == sv.data() + sv.size() ? static_cast<double>(x)
                                                      : std::numeric_limits<double>::quiet_NaN();
            }
            if (sv.front() == '+') sv.remove_prefix(1);
            if (sv == "Infinity") return std::numeric_limits<double>::infinity();
            if (sv == "-Infinity") return -std::numeric_limits<double>::infinity();
            double d = 0;
            auto r = std::from_chars(sv.data(), sv.data() + sv.size(), d);
            if (r.ec != std::errc() || r.ptr != sv.data() + sv.size()) return std::numeric_limits<double>::quiet_NaN();
            return d;
        }
        default: return std::numeric_limits<double>::quiet_NaN();
    }
}


const std::string& Value::text() const { return type_ == Type::Text ? u_.t->text : kEmpty; }
List Value::asList() const { return type_ == Type::List ? List(u_.l) : List(nullptr); }
Record Value::asRecord() const { return type_ == Type::Record ? Record(u_.r) : Record(nullptr); }

Value Value::operator[](std::string_view key) const {
    return type_ == Type::Record ? Record(u_.r).get(key) : Value();
}
Value Value::operator[](size_t i) const {
    return type_ == Type::List && i < u_.l->items.size() ? u_.l->items[i] : Value();
}

bool operator==(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) {
        if (a.type_ == Type::Int && b.type_ == Type::Int) return a.u_.i == b.u_.i;
        return a.toNumber() == b.toNumber();
    }
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
        case Type::Absent:
        case Type::Null: return true;
        case Type::Bool: return a.u_.b == b.u_.b;
        case Type::Text: return a.u_.t == b.u_.t || a.u_.t->text == b.u_.t->text;
        case Type::List: return a.u_.l == b.u_.l;
        case Type::Record: return a.u_.r == b.u_.r;
        case Type::Class: return a.u_.c == b.u_.c;
        case Type::Object: return a.u_.o.slot == b.u_.o.slot && a.u_.o.gen == b.u_.o.gen;
        default: return false;
    }
}

}  // namespace zv
