/*
 * Keeps a player's figures in one record, playerBlob, and works out the ones that depend on
 * others. SetupPlayer() replaces the record and fills it from a career; after that the setters
 * write single entries, some with a side effect such as a highlight or a shout, while setBlob()
 * writes entries directly. AddFinancialAsset() files assets into the record's three lists or takes
 * sold stock out of them. passiveIncome() sums those lists and computedTotalExpenses() the expense
 * entries; both keep their last result and compare stamps to see whether it still holds.
 */
#include "models/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "models/IFinancialAsset.h"
#include "models/Investment.h"
#include "models/Property.h"
#include "models/RuleDirectors.h"
#include "models/Stocks.h"
#include "zelvane/core/zvGlobals.h"

ZV_REGISTER(Player, "models", 0)

namespace {
// Lets a loop run over a null list as over an empty one.
const std::vector<zv::Value>& itemsOf(const zv::List& l) {
    static const std::vector<zv::Value> kNone;
    return l ? l.items() : kNone;
}
}  // namespace

void Player::bind(zv::Binder<Player>& b) {
// The method is bound under its own name: a field with the suffix FastTrack has its setter bound
// as setFastTrack.
#define ZV_BG(g, S, k) b.method<&Player::g>(#g);
#define ZV_BS(g, S, k) b.method<&Player::set##S>("set" #S);
#define ZV_BD(g, S, k, p) b.method<&Player::g>(#g).method<&Player::set##S>("set" #S);
    // The _R lists get their setters bound as well. IPlayer leaves those out, but Player has them.
    ZV_PLAYER_INT_RW(ZV_BG) ZV_PLAYER_INT_RW(ZV_BS) ZV_PLAYER_INT_R(ZV_BG) ZV_PLAYER_INT_R(ZV_BS)
    ZV_PLAYER_UINT_RW(ZV_BG) ZV_PLAYER_UINT_RW(ZV_BS)
    ZV_PLAYER_TEXT_RW(ZV_BG) ZV_PLAYER_TEXT_RW(ZV_BS) ZV_PLAYER_TEXT_R(ZV_BG) ZV_PLAYER_TEXT_R(ZV_BS)
    ZV_PLAYER_FLAG_RW(ZV_BG) ZV_PLAYER_FLAG_RW(ZV_BS) ZV_PLAYER_FLAG_R(ZV_BG) ZV_PLAYER_FLAG_R(ZV_BS)
    ZV_PLAYER_SCALED_DEBT(ZV_BD)
#undef ZV_BG
#undef ZV_BS
#undef ZV_BD
    b.method<&Player::onCreate>("onCreate")
        .method<&Player::cardQueue>("cardQueue")
        .method<&Player::lastCardQueue>("lastCardQueue")
        .method<&Player::inQueue>("inQueue")
        .method<&Player::setInQueue>("setInQueue")
        .method<&Player::isTakingTurn>("isTakingTurn")
        .method<&Player::setIsTakingTurn>("setIsTakingTurn")
        .method<&Player::isFirstTurn>("isFirstTurn")
        .method<&Player::setIsFirstTurn>("setIsFirstTurn")
        .method<&Player::isAIPlayer>("isAIPlayer")
        .method<&Player::isLocalPlayer>("isLocalPlayer")
        .method<&Player::charityCount>("charityCount")
        .method<&Player::setCharityCount>("setCharityCount")
        .method<&Player::bankruptCount>("bankruptCount")
        .method<&Player::setBankruptCount>("setBankruptCount")
        .method<&Player::creditCardLiability>("creditCardLiability")
        .method<&Player::setCreditCardLiability>("setCreditCardLiability")
        .method<&Player::boatLiability>("boatLiability")
        .method<&Player::setBoatLiability>("setBoatLiability")
        .method<&Player::loan>("loan")
        .method<&Player::setLoan>("setLoan")
        .method<&Player::dreamId>("dreamId")
        .method<&Player::setDreamId>("setDreamId")
        .method<&Player::cash>("cash")
        .method<&Player::setCash>("setCash")
        .method<&Player::passiveIncome>("passiveIncome")
        .method<&Player::setPassiveIncome>("setPassiveIncome")
        .method<&Player::totalExpenses>("totalExpenses")
        .method<&Player::setTotalExpenses>("setTotalExpenses")
        .method<&Player::realestate>("realestate")
        .method<&Player::stocks>("stocks")
        .method<&Player::investments>("investments")
        .method<&Player::blob>("blob")
        .method<&Player::setBlob>("setBlob")
        .method<&Player::payoffCost>("payoffCost")
        .method<&Player::payOff>("payOff")
        .method<&Player::payBack>("payBack")
        .method<&Player::clearDebts>("clearDebts")
        .method<&Player::SetupPlayer>("SetupPlayer")
        .method<&Player::AddFinancialAsset>("AddFinancialAsset")
        .method<&Player::StockAmount>("StockAmount");
}

// listen() comes before the request, so whatever the request sets off finds the player already
// listening. Nothing is requested if the class is not found.
void Player::onCreate() {
    listen();
    static const RuleDirectors::Ref kCreatePlayer{"directors::CreatePlayer"};
    if (const zv::ClassInfo* career = kCreatePlayer.get()) request(*career);
}

double Player::cash() const {
    const zv::Value v = playerBlob.get("cash");
    const double d = v.isNumber() ? v.toNumber() : 0;
    return std::isnan(d) ? 0 : d;
}

void Player::setCash(double v) {
    if (std::isnan(v)) {
        log("[Player] dropped a cash write that is not a number");
        return;
    }
    // Stored as a double and not through puti(), so cash is not cut down to a 32-bit whole number
    // like the other figures.
    playerBlob.set("cash", zv::Value(v));
}

// The check looks at the stored count, not at v: from 5 a write of 8 goes in, and from 6 on even a
// write of 0 is ignored. puti() and setBlob() go round it.
void Player::setCharityCount(double v) {
    if (charityCount() >= 6) return;
    puti("charityCount", v);
}

void Player::setBankruptCount(double v) {
    puti("bankruptCount", v);
    // Tests the count as stored, after its conversion to an integer, not the v passed in.
    if (bankruptCount() < 0) shout(ZV_MSG("PermanentlyBankruptPlayer"), this);
}

// Writes the liability alone; the payment is a separate entry that the caller has to keep in step,
// as payOff() does.
void Player::setCreditCardLiability(double v) {
    puti("creditCardLiability", v);
    setCreditCardHighlight(true);
}

void Player::setBoatLiability(double v) {
    puti("boatLiability", v);
    setBoatHighlight(true);
}

void Player::setLoan(double v) {
    putu("loan", v);
    setLoanHighlight(true);
}

void Player::setDreamId(double v) {
    const zv::List dreams = zv::Globals::get("dreams").asList();
    const size_t n = dreams ? dreams.size() : 0;
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // trunc test refuses an index such as 1.5, and with no dreams list n is 0 and every index is
    // refused. It has to come before dreams[i].
    if (!(v >= 0 && v < static_cast<double>(n)) || std::trunc(v) != v) {
        log("[Player] dream index out of range:", v, "of", static_cast<int32_t>(n));
        return;
    }
    const auto i = static_cast<size_t>(v);
    puti("dreamId", v);
    const zv::Value id = dreams[i]["id"];
    // The dream entry is text, so an id given as a number is turned into text first.
    setDream(id.isText() ? id.text() : zv::numberToString(id.toNumber()));
    shout(ZV_MSG("UpdateBoard"), this);
}

// Writes a debt and keeps its payment in the same proportion. With 10000 owed at a payment of 400,
// writing 5000 gives a ratio of 0.04 and a payment of 200; writing 0 brings the payment to 0.
void Player::scaleDebt(std::string_view liability, std::string_view payment, double v) {
    const int32_t old = geti(liability);
    // Taken before either entry is overwritten. A debt of 0 has no ratio to keep, and dividing by
    // it is avoided, so the payment becomes 0.
    const double ratio = old == 0 ? 0.0 : static_cast<double>(geti(payment)) / static_cast<double>(old);
    puti(liability, v);
    // Uses the liability as stored, after its conversion, so that the payment fits the figure the
    // record really holds.
    puti(payment, ratio * static_cast<double>(geti(liability)));
}

// Tells whether the kept passive income still holds, going from the cheapest test to the dearer
// ones. A false answer makes passiveIncome() walk the assets again; a true one may first have
// repaired the record's entry.
bool Player::passiveStands() {
    // The header asks on every refresh of every badge; the assets change far more rarely than the
    // rest of the record (the cash above all).
    PassiveSum& m = passive_;
    // A stamp of 0 means that no sum has been kept yet. The revision covers changes inside the
    // assets, which leave both the record and its lists untouched.
    if (m.blobStamp == 0 || !m.blob.sameAs(playerBlob) || m.assets != IFinancialAsset::revision()) return false;
    // AddFinancialAsset() pushes into a list without writing the record when the list is already
    // there, so each list's own stamp has to be compared.
    for (int i = 0; i < 3; ++i)
        if (m.lists[i].stamp() != m.listStamps[i]) return false;
    if (m.blobStamp == playerBlob.stamp()) return true;
    // The record changed: the sum stands if it still holds the same lists and track.
    const zv::List now[3] = {realestate(), stocks(), investments()};
    // A cash write, for one, changes the record's stamp but not its lists, so the sum survives it
    // without a walk over the assets.
    for (int i = 0; i < 3; ++i)
        if (!now[i].sameAs(m.lists[i])) return false;
    // The track decides the scale of the sum, so a player who changes track needs a new one even
    // with the same assets.
    if (fastTrack() != m.fastTrack) return false;
    // As a sum worked out again would, put it back in the record if something wrote over it.
    const zv::Value stored = playerBlob.get("passiveIncome");
    if (stored.type() != zv::Type::Int || stored.toInt() != m.value) puti("passiveIncome", m.value);
    // Read after the possible puti() above, which changes the record; an earlier stamp would send
    // the next ask through all these tests again.
    m.blobStamp = playerBlob.stamp();
    return true;
}

// Kinds that do not compute the figure return what was last written. The others sum the three
// lists, unless the kept sum still stands.
int32_t Player::passiveIncome() {
    if (!computesPassiveIncome()) return geti("passiveIncome");
    if (passiveStands()) return passive_.value;
    const bool fast = fastTrack();
    // On the fast track, property and stock income counts a hundredfold while investments count as
    // they are: a property flux of 200 and an investment flux of 5000 give 20000 + 5000 = 25000.
    const double scale = fast ? 100.0 : 1.0;
    const zv::List lists[3] = {realestate(), stocks(), investments()};
    double sum = 0;
    // Entries that are no asset are skipped, and so are those with quantity 0: a stock lot sold
    // out stays in its list and must stop paying.
    for (const zv::Value& v : itemsOf(lists[0])) {
        if (auto* a = IFinancialAsset::of(v); a && a->quantity() != 0) sum += a->moneyFlux() * scale;
    }
    for (const zv::Value& v : itemsOf(lists[1])) {
        if (auto* a = IFinancialAsset::of(v); a && a->quantity() != 0) sum += a->moneyFlux() * scale;
    }
    for (const zv::Value& v : itemsOf(lists[2])) {
        if (auto* a = IFinancialAsset::of(v)) sum += a->moneyFlux();
    }
    // Stored only when it changed, so that what is kept under the record's state stands.
    const zv::Value stored = playerBlob.get("passiveIncome");
    if (stored.type() != zv::Type::Int || stored.toInt() != zv::realToInt32(sum)) puti("passiveIncome", sum);
    // Kept under the states after the write, which the next ask compares.
    passive_.blob = playerBlob;
    passive_.blobStamp = playerBlob.stamp();
    for (int i = 0; i < 3; ++i) {
        passive_.lists[i] = lists[i];
        passive_.listStamps[i] = lists[i].stamp();
    }
    passive_.assets = IFinancialAsset::revision();
    passive_.fastTrack = fast;
    passive_.value = zv::realToInt32(sum);  // what puti stored
    return passive_.value;
}

// Adds up the expense lines from the record whatever the kind of player, since totalExpenses()
// makes that choice. SetupPlayer() calls it directly to get the starting cash.
int32_t Player::computedTotalExpenses() const {
    // Every term is an entry of the record: the sum stands while the record is unchanged (the
    // header asks for it on every refresh of every badge).
    const uint64_t stamp = playerBlob.stamp();
    // expensesStamp_ starts at 0 with nothing summed, so a stamp of 0 must not count as a match.
    if (stamp != 0 && stamp == expensesStamp_) return expenses_;
    // Both casts make the arithmetic run in double, so large entries cannot overflow an int32 on
    // the way. Two children at 300 each add 600.
    const double sum = static_cast<double>(taxes()) + mortgagePayment() + schoolLoanPayment() + carLoanPayment() +
                       creditCardPayment() + retailPayment() + boatPayment() + otherExpenses() +
                       static_cast<double>(children()) * childPerExpense() + loanPayment();
    expenses_ = zv::realToInt32(sum);
    expensesStamp_ = stamp;
    return expenses_;
}

int32_t Player::totalExpenses() const {
    return computesTotalExpenses() ? computedTotalExpenses() : geti("totalExpenses");
}

// Merges rather than replaces: keys that r lacks keep their value. The same record is turned away
// first, as it would be written to while its entries are walked.
void Player::setBlob(const zv::Record& r) {
    if (!r || r.sameAs(playerBlob)) return;
    for (const auto& [k, v] : r.entries()) playerBlob.set(k, v);
}

// The full sum owed for one kind of debt; an unknown kind costs 0.
int32_t Player::payoffCost(const std::string& kind) const {
    if (kind == "home") return mortgageLiability();
    if (kind == "school") return schoolLoanLiability();
    if (kind == "car") return carLoanLiability();
    if (kind == "credit") return creditCardLiability();
    if (kind == "retail") return retailDebtLiability();
    if (kind == "boat") return boatLiability();
    return 0;
}

// Pays one debt in full or not at all: with too little cash nothing changes.
void Player::payOff(const std::string& kind) {
    static const std::vector<std::string> kKinds = {"home", "school", "car", "credit", "retail", "boat"};
    // Without this check an unknown kind would cost 0 and fall into the last branch, clearing the
    // boat debt.
    if (std::find(kKinds.begin(), kKinds.end(), kind) == kKinds.end()) return;
    const int32_t owed = payoffCost(kind);
    if (cash() < owed) return;
    setCash(cash() - owed);
    if (kind == "home") setMortgageLiability(0);
    else if (kind == "school") setSchoolLoanLiability(0);
    else if (kind == "car") setCarLoanLiability(0);
    else if (kind == "retail") setRetailDebtLiability(0);
    else if (kind == "credit") {
        // The setters for the card and the boat do not go through scaleDebt(), so the payment has
        // to be cleared by its own call.
        setCreditCardLiability(0);
        setCreditCardPayment(0);
    } else {
        setBoatLiability(0);
        setBoatPayment(0);
    }
}

// With 8000 cash and a loan of 5000, repaying 2000 leaves 6000 cash, a loan of 3000 and a payment
// of 300.
void Player::payBack(int32_t amount) {
    if (amount < 0) {
        log("[Player] refused a repayment below 0:", amount);
        return;
    }
    // Cut to the loan before the cash test, so an amount above both still goes through if the cash
    // covers the loan. The double keeps the signed amount and the unsigned loan from being
    // compared as integers.
    const double paid = std::min<double>(amount, loan());
    if (paid > cash()) {
        log("[Player] refused a repayment above the cash:", amount);
        return;
    }
    setCash(cash() - paid);
    setLoan(loan() - paid);
    // Has to follow setLoan(), as it takes a tenth of what is still owed.
    setLoanPayment(loan() * 0.1);
}

// Sets the lines that computedTotalExpenses() adds up to 0, the children included. The liabilities
// and the loan itself stay as they are.
void Player::clearDebts() {
    for (const char* k : {"taxes", "mortgagePayment", "schoolLoanPayment", "carLoanPayment", "creditCardPayment",
                          "retailPayment", "boatPayment", "otherExpenses", "children"})
        puti(k, 0);
    putu("loanPayment", 0);
}

// Starts the player over on a fresh record. The career goes in before the fixed entries, so a name
// or color in it is overwritten. Cash starts as one payday without passive income, plus the
// savings: 3000 salary, 2000 expenses and 500 savings give 1500.
void Player::SetupPlayer(const std::string& name, const zv::Record& career) {
    playerBlob = zv::Record();
    playerBlob.set("gender", zv::Value(""));
    if (career) {
        // The career's title is stored under "career"; its other keys keep their names.
        for (const auto& [k, v] : career.entries()) playerBlob.set(k == "title" ? "career" : k, v);
    }
    isFirstTurn_ = true;
    playerBlob.set("name", zv::Value(name));
    putu("color", 0);
    putu("boardPosition", 16);
    playerBlob.set("dream", zv::Value(""));
    playerBlob.set("dreamWin", zv::Value(false));
    // Children, boat and bank payments are still unwritten here, so this is the career's own total.
    setCash(static_cast<double>(salary()) - computedTotalExpenses() + savings());
    for (const char* k : {"children", "mostRecentPayday", "passiveIncome", "charityCount", "bankruptCount",
                          "downsizeCount", "rollRemaining"})
        puti(k, 0);
    puti("winPassiveIncome", 10000);
    putu("loanPayment", 0);
    puti("dieCount", 1);
    puti("dreamCostMultiplier", 1);
    playerBlob.set("leftGame", zv::Value(false));
    playerBlob.set("fastTrack", zv::Value(false));
    // Each entry gets a list of its own, because pushTo() appends in place and a shared list would
    // mix the kinds.
    playerBlob.set("stocks", zv::Value(zv::List()));
    playerBlob.set("investments", zv::Value(zv::List()));
    playerBlob.set("realestate", zv::Value(zv::List()));
    for (const char* k : {"creditCardHighlight", "boatHighlight", "loanHighlight"}) playerBlob.set(k, zv::Value(false));
}

namespace {
void pushTo(zv::Record& blob, const char* key, zvObject* asset) {
    zv::List l = blob.get(key).asList();
    if (!l) {
        l = zv::List();
        // The new list goes into the record before the push, and l still names that list, so the
        // asset pushed below shows up in the record.
        blob.set(key, zv::Value(l));
    }
    l.push(zv::Value(asset));
}
}  // namespace

// Files an asset by its type, with two exceptions that are used up at once and released: a stock
// of negative quantity, which is a sale, and a dream, which just sets the win flag.
void Player::AddFinancialAsset(zvObject* asset) {
    IFinancialAsset* a = dynamic_cast<IFinancialAsset*>(asset);
    if (!a) {
        log("[Player] not an asset:", asset);
        return;
    }
    // A reference that may point into the asset itself, so it must not be read after release().
    const std::string& type = a->type();
    if ((type == "stock" || type == "anystock") && a->quantity() < 0) {
        std::vector<IFinancialAsset*> lots;
        for (const zv::Value& v : itemsOf(stocks())) {
            if (auto* lot = IFinancialAsset::of(v); lot && lot->key() == a->key()) lots.push_back(lot);
        }
        // Cheapest lots go first, and lots of equal cost keep their order. Just the pointers are
        // sorted; the record's list stays as it was.
        std::stable_sort(lots.begin(), lots.end(),
                         [](IFinancialAsset* x, IFinancialAsset* y) { return x->cost() < y->cost(); });
        double left = -static_cast<double>(a->quantity());
        // Selling 15 from lots of 10 at cost 5 and 20 at cost 8 empties the first and leaves 15 in
        // the second. If more is sold than held, the lots all end at 0 and the rest is dropped.
        for (IFinancialAsset* lot : lots) {
            if (left <= 0) break;
            if (lot->quantity() >= left) {
                lot->setQuantity(lot->quantity() - left);
                left = 0;
            } else {
                left -= lot->quantity();
                lot->setQuantity(0);
            }
        }
        asset->release();
    } else if (type == "stock" || type == "anystock") {
        pushTo(playerBlob, "stocks", asset);
    } else if (type == "investment") {
        pushTo(playerBlob, "investments", asset);
    } else if (type == "dream") {
        setDreamWin(true);
        asset->release();
    } else {
        // Every type not named above lands here, so a new kind of asset needs its own branch to be
        // kept elsewhere.
        pushTo(playerBlob, "realestate", asset);
    }
}

// Adds the quantities of all lots with this key; lots bought at different costs are separate
// entries, and emptied ones add 0.
int32_t Player::StockAmount(const std::string& key) const {
    double sum = 0;
    for (const zv::Value& v : itemsOf(stocks())) {
        if (auto* lot = IFinancialAsset::of(v); lot && lot->key() == key) sum += lot->quantity();
    }
    return zv::realToInt32(sum);
}
