/*
 * Validates one parsed data file and returns the first problem found, with the path of the entry
 * at fault. check picks a checker by step; the list checkers fetch their list through listOf, then
 * hold each record against a table of Field rows. checkRecord has to run before checkRanges,
 * because the range pass silently skips values that are not numbers. Apart from the constant
 * tables nothing is kept between calls.
 */
#include "gamedata/GameDataCheck.h"

#include <cmath>
#include <set>
#include <vector>

namespace {

// Whole is a number without a fraction, judged by value: 3.0 passes and 3.5 does not.
enum class Kind { Text, Whole, Number };

/// One key of a record: its type, whether it must be there, and the range of a number.
struct Field {
    const char* key;
    Kind kind;
    bool required;
    // Rows that give no bounds of their own get 0 to kMaxAmount; text rows ignore both.
    double min = 0;
    double max = GameDataCheck::kMaxAmount;
};

constexpr bool kRequired = true;
constexpr bool kOptional = false;

// All keys are required, so a career without a loan must still say 0 rather than leave the key
// out.
const std::vector<Field> kCareer = {
    {"title", Kind::Text, kRequired},
    {"salary", Kind::Whole, kRequired},
    {"taxes", Kind::Whole, kRequired},
    {"mortgagePayment", Kind::Whole, kRequired},
    {"schoolLoanPayment", Kind::Whole, kRequired},
    {"carLoanPayment", Kind::Whole, kRequired},
    {"creditCardPayment", Kind::Whole, kRequired},
    {"retailPayment", Kind::Whole, kRequired},
    {"otherExpenses", Kind::Whole, kRequired},
    {"savings", Kind::Whole, kRequired},
    {"childPerExpense", Kind::Whole, kRequired},
    {"mortgageLiability", Kind::Whole, kRequired},
    {"schoolLoanLiability", Kind::Whole, kRequired},
    {"carLoanLiability", Kind::Whole, kRequired},
    {"creditCardLiability", Kind::Whole, kRequired},
    {"retailDebtLiability", Kind::Whole, kRequired},
};

/// The keys every card may carry; a deck adds what it cannot do without.
std::vector<Field> cardFields(std::initializer_list<const char*> required) {
    std::vector<Field> f = {
        {"title", Kind::Text, kRequired},
        {"copy1", Kind::Text, kOptional},
        {"copy2", Kind::Text, kOptional},
        {"copy", Kind::Text, kOptional},
        {"rule", Kind::Text, kOptional},
        {"type", Kind::Text, kOptional},
        {"key", Kind::Text, kOptional},
        {"statement", Kind::Text, kOptional},
        {"queue", Kind::Text, kOptional},
        {"traderange", Kind::Text, kOptional},
        {"child", Kind::Text, kOptional},
        // Share events are negative costs; the check of a card lets exactly those through.
        {"cost", Kind::Number, kOptional},
        {"downpay", Kind::Number, kOptional},
        {"moneyflux", Kind::Number, kOptional},
        {"mortgage", Kind::Number, kOptional},
        {"units", Kind::Whole, kOptional, 0, GameDataCheck::kMaxUnits},
        {"payment", Kind::Number, kOptional},
    };
    // Turns the named keys from optional to required. A name that matches no row above changes
    // nothing, so a new required key needs its own row first.
    for (Field& field : f)
        for (const char* r : required)
            if (std::string_view(field.key) == r) field.required = true;
    return f;
}

// cost is required of dreams and investments alike, since one table serves both types.
const std::vector<Field> kSpace = {
    {"id", Kind::Whole, kRequired, 0, GameDataCheck::kMaxSpaceId},
    {"type", Kind::Text, kRequired},
    {"title", Kind::Text, kRequired},
    {"copy1", Kind::Text, kOptional},
    {"copy2", Kind::Text, kOptional},
    {"icon", Kind::Text, kOptional},
    {"cost", Kind::Number, kRequired},
    {"moneyflux", Kind::Number, kOptional},
    {"rollmin", Kind::Whole, kOptional, 1, 6},
    {"stock", Kind::Text, kOptional},
    {"reward", Kind::Number, kOptional},
};

/// A deck's file key and what its cards must carry.
struct Deck {
    // step is the name the loader asks by, key the top-level entry in the file; for the doodads
    // step they are "doodads" and "doodadDeck".
    const char* step;
    const char* key;
    std::vector<Field> fields;
};
const std::vector<Deck>& decks() {
    // Built on the first call and then shared, so the references handed out stay valid while the
    // program runs.
    static const std::vector<Deck> d = {
        {"bigdeal", "bigdealDeck", cardFields({"cost", "downpay"})},
        {"smalldeal", "smalldealDeck", cardFields({"type", "cost"})},
        {"market", "marketDeck", cardFields({"type", "key", "cost"})},
        {"doodads", "doodadDeck", cardFields({"cost"})},
    };
    return d;
}

using Problem = GameDataCheck::Problem;

// An unknown key falls back to the first row, so the table must not be empty. In the deck tables
// that row is the text title, which checkRange lets through unchecked.
const Field& fieldOf(const std::vector<Field>& fields, std::string_view key) {
    for (const Field& f : fields)
        if (key == f.key) return f;
    return fields.front();
}

std::string showNumber(double v) { return zv::numberToString(v); }

std::optional<Problem> checkField(const zv::Record& r, const Field& f, const std::string& at) {
    const zv::Value v = r.get(f.key);
    const std::string entry = at + "." + f.key;
    // Null counts as absent: it fails a required key and passes an optional one.
    if (v.isAbsent() || v.isNull()) {
        if (f.required) return Problem{entry, "missing"};
        return std::nullopt;
    }
    if (f.kind == Kind::Text) {
        if (!v.isText()) return Problem{entry, "not a text"};
        return std::nullopt;
    }
    if (!v.isNumber()) return Problem{entry, "not a number"};
    const double d = v.toNumber();
    // NaN must stop here, because both comparisons in checkRange are false for it and it would
    // pass as in range.
    if (!std::isfinite(d)) return Problem{entry, "not a finite number"};
    if (f.kind == Kind::Whole && std::trunc(d) != d) return Problem{entry, "not a whole number (" + showNumber(d) + ")"};
    return std::nullopt;
}

std::optional<Problem> checkRange(const zv::Record& r, const Field& f, const std::string& at) {
    const zv::Value v = r.get(f.key);
    // Optional keys left out of the record end here; wrong types were already reported by
    // checkField.
    if (f.kind == Kind::Text || !v.isNumber()) return std::nullopt;
    const double d = v.toNumber();
    // Both bounds are inclusive: a rollmin of 1 or 6 passes, 0 or 7 is refused.
    if (d < f.min || d > f.max)
        return Problem{at + "." + f.key,
                       "out of range " + showNumber(f.min) + " to " + showNumber(f.max) + " (" + showNumber(d) + ")"};
    return std::nullopt;
}

// Goes through the table, not the record, so keys the table does not list are ignored and the
// first problem follows table order.
std::optional<Problem> checkRecord(const zv::Value& v, const std::vector<Field>& fields, const std::string& at) {
    const zv::Record r = v.asRecord();
    if (!r) return Problem{at, "not a record"};
    for (const Field& f : fields)
        if (auto p = checkField(r, f, at)) return p;
    return std::nullopt;
}

// except names one field whose range the caller judges by its own rule; null checks them all.
std::optional<Problem> checkRanges(const zv::Record& r, const std::vector<Field>& fields, const std::string& at,
                                   const char* except = nullptr) {
    for (const Field& f : fields)
        if (!except || std::string_view(f.key) != except)
            if (auto p = checkRange(r, f, at)) return p;
    return std::nullopt;
}

/// The non-empty list under key of the record under `outer` of the file.
std::optional<Problem> listOf(const zv::Record& file, const char* outer, const char* key, zv::List& out) {
    const zv::Value o = file.get(outer);
    if (o.isNothing()) return Problem{outer, "missing"};
    if (!o.isRecord()) return Problem{outer, "not a record"};
    const std::string entry = std::string(outer) + "." + key;
    const zv::Value l = o[key];
    if (l.isNothing()) return Problem{entry, "missing"};
    if (!l.isList()) return Problem{entry, "not a list"};
    // out is set only once the entry is known to be a list, so callers may use it only when no
    // problem comes back.
    out = l.asList();
    if (out.empty()) return Problem{entry, "empty"};
    return std::nullopt;
}

// Indexes count from zero: the fourth career is "careers.careerData[3]".
std::string item(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

std::optional<Problem> checkVocab(const zv::Record& file) {
    const zv::Value v = file.get("vocab");
    if (v.isNothing()) return Problem{"vocab", "missing"};
    const zv::Record groups = v.asRecord();
    if (!groups) return Problem{"vocab", "not a record"};
    if (groups.size() == 0) return Problem{"vocab", "empty"};
    // Group names and text keys are free; only the shape is checked. A group may be empty, though
    // the vocab itself may not.
    for (const auto& [name, group] : groups.entries()) {
        const std::string at = "vocab." + name;
        const zv::Record texts = group.asRecord();
        if (!texts) return Problem{at, "not a record"};
        for (const auto& [key, text] : texts.entries())
            if (!text.isText()) return Problem{at + "." + key, "not a text"};
    }
    return std::nullopt;
}

std::optional<Problem> checkCareers(const zv::Record& file) {
    zv::List careers(nullptr);
    if (auto p = listOf(file, "careers", "careerData", careers)) return p;
    for (size_t i = 0; i < careers.size(); ++i) {
        const std::string at = item("careers.careerData", i);
        if (auto p = checkRecord(careers[i], kCareer, at)) return p;
        if (auto p = checkRanges(careers[i].asRecord(), kCareer, at)) return p;
    }
    return std::nullopt;
}

std::optional<Problem> checkDeck(const Deck& deck, const zv::Record& file) {
    zv::List cards(nullptr);
    if (auto p = listOf(file, deck.key, "cards", cards)) return p;
    const std::string list = std::string(deck.key) + ".cards";
    for (size_t i = 0; i < cards.size(); ++i) {
        const std::string at = item(list, i);
        if (auto p = checkRecord(cards[i], deck.fields, at)) return p;
        const zv::Record card = cards[i].asRecord();
        // cost is left out here because its default range starts at 0 and would refuse the
        // negative share events.
        if (auto p = checkRanges(card, deck.fields, at, "cost")) return p;
        const double cost = card.get("cost").toNumber();
        if (card.has("cost") && cost < 0) {
            // -1, -2 and -3 on a share card double, halve or wipe out the shares held.
            const std::string& type = card.get("type").text();
            // A cost of -2 passes on a "stock" card but is refused on other types, and -0.5 is
            // refused even on shares. Costs from 0 up take the ordinary range check in the else
            // branch.
            const bool shares = type == "stock" || type == "anystock";
            if (!shares || (cost != -1 && cost != -2 && cost != -3))
                return Problem{at + ".cost", "negative (" + showNumber(cost) + ") on a card that is no share event"};
        } else if (auto p = checkRange(card, fieldOf(deck.fields, "cost"), at)) {
            return p;
        }
    }
    return std::nullopt;
}

std::optional<Problem> checkFastTrack(const zv::Record& file) {
    zv::List spaces(nullptr);
    if (auto p = listOf(file, "fasttrack", "spaces", spaces)) return p;
    std::set<int32_t> ids;
    bool dream = false;
    for (size_t i = 0; i < spaces.size(); ++i) {
        const std::string at = item("fasttrack.spaces", i);
        if (auto p = checkRecord(spaces[i], kSpace, at)) return p;
        const zv::Record space = spaces[i].asRecord();
        if (auto p = checkRanges(space, kSpace, at)) return p;
        const std::string& type = space.get("type").text();
        if (type != "investment" && type != "dream")
            return Problem{at + ".type", "neither investment nor dream (" + type + ")"};
        dream = dream || type == "dream";
        // The checks above have already made id a whole number from 0 to 999, so the conversion
        // loses nothing.
        const int32_t id = space.get("id").toInt();
        // insert reports false for an id already in the set, so the later of two equal spaces is
        // the one named.
        if (!ids.insert(id).second) return Problem{at + ".id", "id " + std::to_string(id) + " used twice"};
    }
    // Every player picks a dream before the first roll.
    if (!dream) return Problem{"fasttrack.spaces", "no dream space"};
    return std::nullopt;
}

}  // namespace

std::string_view GameDataCheck::keyOf(std::string_view step) {
    // These steps use their own name as the key. The view returned points at the caller's
    // characters, so it lives no longer than they do.
    if (step == "vocab" || step == "careers" || step == "fasttrack") return step;
    for (const Deck& d : decks())
        if (step == d.step) return d.key;
    return {};
}

std::optional<GameDataCheck::Problem> GameDataCheck::check(std::string_view step, const zv::Record& file) {
    // The empty entry means the file as a whole, as there is no key to point at.
    if (!file) return Problem{"", "not a JSON object"};
    if (step == "vocab") return checkVocab(file);
    if (step == "careers") return checkCareers(file);
    if (step == "fasttrack") return checkFastTrack(file);
    for (const Deck& d : decks())
        if (step == d.step) return checkDeck(d, file);
    // An unknown step gives the same answer as a file that passed; keyOf tells them apart by
    // returning an empty key.
    return std::nullopt;
}
