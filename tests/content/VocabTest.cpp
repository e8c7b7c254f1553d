// Vocabulary: every group and key the game looks up exists, and texts carry the blanks and
// currency signs that the code joining them to names and amounts relies on.
#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Every group and key that the game reads through Vocab::copy (a missing group is an error there,
// a missing key reads "null" on screen). Keep this the one list of required texts.
const std::map<std::string, std::vector<std::string>> kRequired = {
    {"8plex", {"copy"}},
    {"amount", {"copy"}},
    {"babyCard", {"copy1", "copy2", "copy3", "title1", "title2"}},
    {"back", {"copy"}},
    {"bankruptCard", {"copy1", "copy2", "copy3", "copy4", "copy5", "title"}},
    {"bankruptCompleteCard", {"copy1", "copy2", "title"}},
    {"bankruptHalveCard", {"copy1", "copy2", "title"}},
    {"bankruptlose", {"copy"}},
    {"bankruptLoseCard", {"copy1", "title"}},
    {"bankruptPayCard", {"copy1", "copy2", "copy3", "copy4", "title"}},
    {"bankruptSellCard", {"title"}},
    {"boatLaon", {"copy"}},
    {"borrow", {"copy"}},
    {"borrowCard", {"copy1", "title"}},
    {"borrowMobile", {"copy1", "copy2"}},
    {"botColor", {"copy1", "copy2", "copy3", "copy4", "copy5", "copy6"}},
    {"buy", {"copy"}},
    {"cancel", {"copy"}},
    {"charityCard", {"copy1", "copy2", "copy3", "copy4", "copy5", "title"}},
    {"chatTitle", {"copy"}},
    {"clickanywhere", {"clickanywheremobile", "copy"}},
    {"clickToChat", {"copy"}},
    {"collect", {"copy"}},
    {"cost", {"copy"}},
    {"createNew", {"copy"}},
    {"credit", {"copy"}},
    {"creditLoan", {"copy"}},
    {"dealCard", {"big", "copy1", "copy2", "copy3", "small", "title"}},
    {"dollar", {"copy"}},
    {"donate", {"copy"}},
    {"done", {"copy"}},
    {"doodadCard", {"copy1", "copy2"}},
    {"downpay", {"copy"}},
    {"downsizeCard", {"copy1", "copy2", "title"}},
    {"dreamCard", {"copy1", "copy2", "copy3", "copy4"}},
    {"dreamopportunity", {"copy"}},
    {"drew", {"copy1", "copy2"}},
    {"earndeal", {"copy1", "copy2", "copy3"}},
    {"empty", {"copy"}},
    {"endCard", {"button", "copy1", "copy2", "title"}},
    {"enterFastTrackCard", {"copy1", "copy2", "copy3", "title", "title2"}},
    {"escaperace", {"copy"}},
    {"everyoneBankruptCard", {"title"}},
    {"faildeal", {"copy"}},
    {"familylimit", {"copy"}},
    {"ftcharity", {"copy"}},
    {"gavecharity", {"copy1", "copy2"}},
    {"hadbaby", {"copy"}},
    {"hadmoneyflux", {"copy"}},
    {"header", {"bankrupt", "downsized", "fasttrack", "gameover", "passive", "takingturn", "wingame"}},
    {"host", {"copy"}},
    {"inflation", {"copy1", "copy2"}},
    {"investmentCard", {"copy1"}},
    {"investmentRollCard", {"copy1", "copy2", "copy3"}},
    {"isbankrupt", {"copy"}},
    {"join", {"copy"}},
    {"joined", {"copy"}},
    {"leftgame", {"copy"}},
    {"loan", {"copy"}},
    {"loanamount", {"copy"}},
    {"loanCard", {"copy1", "copy2", "copy3", "title"}},
    {"lobby", {"begin", "bot", "bot1", "moneyflux", "clickready", "clickreadymobile", "create", "feedback", "host", "human", "instructions1", "instructions2", "instructions3", "instructions3mobile", "instructions4", "instructions4mobile", "instructionsguest1", "instructionsguest2", "instructionsguest2mobile", "instructionsguest3", "instructionsguest4", "instructionshost1", "instructionshost3", "instructionshost4", "instructionshost4mobile", "instructionslocal1", "instructionslocal1mobile", "instructionslocal2", "instructionslocal2mobile", "instructionslocal3", "instructionslocal4", "instructionslocal4mobile", "name", "nogames", "password", "ready", "refresh", "remote", "setuptitle", "title", "titlemobile", "waiting"}},
    {"lobbyconnectionlost", {"copy1", "copy2"}},
    {"lobbyNotification", {"connectionLost", "gameFull", "gameMissing", "kicked", "nameInUse", "password"}},
    {"login", {"fbLog", "kwLog", "register", "title"}},
    {"losecashCard", {"copy1", "copy2", "divorce", "lawsuit", "tax"}},
    {"marketCard", {"copy1", "copy2"}},
    {"marketSellCard", {"copy1", "copy2", "copy3", "copy4", "copy5", "title"}},
    {"modeselect", {"online", "passplay", "title"}},
    {"moneyflux", {"copy"}},
    {"moneyfluxDayCard", {"copy1", "title"}},
    {"multiplayerlobby", {"connecting", "title"}},
    {"no", {"copy"}},
    {"nobankrupt", {"copy"}},
    {"offlineUpdate", {"commingsoon", "copy"}},
    {"ok", {"copy"}},
    {"pass", {"copy"}},
    {"passcharity", {"copy"}},
    {"passdeal", {"copy"}},
    {"pay", {"copy"}},
    {"paydayCard", {"copy1", "title"}},
    {"paydoodad", {"copy1", "copy2"}},
    {"payloan", {"copy1", "copy2"}},
    {"payoffLoanCard", {"copy1", "copy2", "copy3", "copy4", "copy5", "copy6", "copy7", "title"}},
    {"player", {"copy"}},
    {"playerleft", {"copy"}},
    {"plussign", {"copy"}},
    {"purchased", {"copy"}},
    {"queueText", {"copy"}},
    {"quit", {"copy"}},
    {"quitCard", {"title"}},
    {"qzstartup", {"copy"}},
    {"receivedpayday", {"copy"}},
    {"renatlfee", {"copy1", "copy2"}},
    {"repayMobile", {"copy1", "copy2", "copy3"}},
    {"requestTime", {"copy"}},
    {"return", {"copy"}},
    {"roll", {"copy"}},
    {"rolled", {"copy"}},
    {"sell", {"copy"}},
    {"sellamount", {"copy"}},
    {"sharedOpp", {"copy"}},
    {"shares", {"copy"}},
    {"skipturnbankrupt", {"copy"}},
    {"skipTurnCard", {"copy1", "title"}},
    {"skipturndownsize", {"copy1"}},
    {"soldprop", {"copy"}},
    {"soldpropbrother", {"copy"}},
    {"soldstartup", {"copy"}},
    {"splashWidget", {"loading"}},
    {"startGameCard", {"button", "copy1", "copy2", "copy3", "copy4", "copy5", "copy6", "logMessage", "title"}},
    {"startTurnCard", {"copy1", "copy2", "copy3", "copy35", "copy4", "copy45", "copy5", "copy6", "copy7"}},
    {"statementList", {"boat", "boatpayment", "car", "carpayment", "moneyflux", "childexpenses", "cost", "costshare", "credit", "creditpayment", "duplex", "homemortgage", "homepayment", "interests", "liability", "loan", "loanpayment", "otherexpenses", "realestate", "retail", "retailpayment", "salary", "schoolloan", "schoolpayment", "shareof", "sharesof", "stocks", "taxes", "units"}},
    {"statementWidget", {"borrow", "cash", "moneyfluxwin", "cashnosign", "qzincome", "qzincomerecord", "dreambuy", "expenses", "goal", "income", "incomegoal", "or", "payday", "repay", "totalexpenses", "totalincome"}},
    {"stockBuyCard", {"copy1", "copy2"}},
    {"stockMobile", {"copy1", "copy2", "copy3"}},
    {"stockSellCard", {"copy1", "copy2"}},
    {"stockSpecialCard", {"copy1", "copy2"}},
    {"takeLoan", {"copy1", "copy2"}},
    {"timerCard", {"title"}},
    {"timerLeave", {"copy"}},
    {"timerSkip", {"copy"}},
    {"turn", {"copy"}},
    {"wasaudited", {"copy"}},
    {"wasdivorced", {"copy"}},
    {"wasdownsized", {"copy"}},
    {"wassued", {"copy"}},
    {"winDreamCard", {"copy1", "title"}},
    {"winPassiveCard", {"copy1", "title"}},
    {"wongame", {"copy"}},
    {"x", {"copy"}},
    {"yes", {"copy"}},
};

// Texts written right after a player name (or a count or career): they carry their own separator.
const char* const kAfterName[][2] = {
    {"bankruptlose", "copy"}, {"boatLaon", "copy"}, {"creditLoan", "copy"}, {"dreamopportunity", "copy"},
    {"drew", "copy1"}, {"earndeal", "copy1"}, {"earndeal", "copy3"}, {"enterFastTrackCard", "copy1"},
    {"escaperace", "copy"}, {"faildeal", "copy"}, {"familylimit", "copy"}, {"ftcharity", "copy"},
    {"gavecharity", "copy1"}, {"hadbaby", "copy"}, {"hadmoneyflux", "copy"}, {"inflation", "copy2"},
    {"isbankrupt", "copy"}, {"lobby", "waiting"}, {"nobankrupt", "copy"}, {"passcharity", "copy"},
    {"passdeal", "copy"}, {"paydoodad", "copy1"}, {"payloan", "copy1"}, {"payloan", "copy2"},
    {"purchased", "copy"}, {"qzstartup", "copy"}, {"receivedpayday", "copy"}, {"renatlfee", "copy1"},
    {"requestTime", "copy"}, {"rolled", "copy"}, {"skipTurnCard", "copy1"}, {"skipturnbankrupt", "copy"},
    {"skipturndownsize", "copy1"}, {"soldprop", "copy"}, {"soldpropbrother", "copy"}, {"soldstartup", "copy"},
    {"startGameCard", "title"}, {"startGameCard", "logMessage"}, {"statementList", "salary"},
    {"statementList", "shareof"}, {"statementList", "sharesof"}, {"statementList", "units"},
    {"takeLoan", "copy1"}, {"timerLeave", "copy"}, {"timerSkip", "copy"}, {"turn", "copy"},
    {"wasaudited", "copy"}, {"wasdivorced", "copy"}, {"wasdownsized", "copy"}, {"wassued", "copy"},
    {"winDreamCard", "title"}, {"winDreamCard", "copy1"}, {"winPassiveCard", "title"},
    {"winPassiveCard", "copy1"}, {"wongame", "copy"}};

// Texts written right before an amount of money that is shown without a sign of its own.
const char* const kBeforeMoney[][2] = {
    {"babyCard", "copy3"}, {"bankruptCard", "copy1"}, {"charityCard", "copy4"}, {"cost", "copy"},
    {"doodadCard", "copy1"}, {"downpay", "copy"}, {"downsizeCard", "copy1"}, {"earndeal", "copy1"},
    {"earndeal", "copy3"}, {"escaperace", "copy"}, {"gavecharity", "copy1"}, {"investmentRollCard", "copy2"},
    {"loanamount", "copy"}, {"loanCard", "copy2"}, {"loanCard", "copy3"}, {"moneyflux", "copy"},
    {"paydoodad", "copy1"}, {"payloan", "copy1"}, {"payloan", "copy2"}, {"payoffLoanCard", "copy5"},
    {"plussign", "copy"}, {"purchased", "copy"}, {"qzstartup", "copy"}, {"renatlfee", "copy1"},
    {"return", "copy"}, {"sellamount", "copy"}, {"soldprop", "copy"}, {"soldstartup", "copy"},
    {"startGameCard", "copy2"}, {"startGameCard", "copy3"}, {"startGameCard", "copy5"},
    {"statementWidget", "cash"}, {"statementWidget", "incomegoal"}, {"statementWidget", "qzincome"},
    {"takeLoan", "copy1"}, {"wasdownsized", "copy"}};

// Looks a text up for the tests below without failing by itself. A missing or non-string entry
// gives the mark "<missing>", which is never empty and neither opens with a separator nor ends
// with "$", so the checks on name and money texts report it along with its group and key.
std::string copy(const std::string& group, const std::string& key) {
  const json& v = content::vocab();
  // The order of the tests matters: a const json must not be indexed with an absent key, so each
  // level is confirmed before the next one is read. A group that is not an object is covered as
  // well, because contains() is false for it.
  if (!v.contains(group) || !v[group].contains(key) || !v[group][key].is_string()) return "<missing>";
  return v[group][key].get<std::string>();
}

// Goes from the required list to the vocabulary, so it finds texts that are lacking but says
// nothing about extra ones. A missing or mistyped entry ends the test at once, while an empty text
// is only noted and the walk goes on.
TEST(Vocab, EveryGroupAndKeyTheGameReadsExists) {
  const json& v = content::vocab();
  for (const auto& [group, keys] : kRequired) {
    // The object check belongs to the same condition because the keys are looked up inside the
    // group next. As an ASSERT it reports only the first missing group in a run; later ones show
    // up once that one is filled.
    ASSERT_TRUE(v.contains(group) && v[group].is_object()) << "missing group " << group;
    for (const std::string& key : keys) {
      ASSERT_TRUE(v[group].contains(key)) << "missing " << group << "." << key;
      // get<std::string>() throws on any other JSON type, so the type has to be settled before the
      // text is read.
      ASSERT_TRUE(v[group][key].is_string()) << group << "." << key;
      // A text made of a single blank passes here; only one with no characters at all is refused.
      EXPECT_FALSE(v[group][key].get<std::string>().empty()) << group << "." << key;
    }
  }
}

// Goes the other way, over everything the vocabulary holds, so groups outside kRequired are
// covered too. The board labels are one such group. Empty texts are accepted here, since only the
// required ones must be filled.
TEST(Vocab, EveryShippedTextIsAString) {
  for (const auto& [group, keys] : content::vocab().items()) {
    // A text placed directly at group level must be caught here. Iterating over a plain JSON
    // string yields that string once, so the loop below would take it for a valid entry.
    ASSERT_TRUE(keys.is_object()) << group;
    for (const auto& [key, value] : keys.items()) EXPECT_TRUE(value.is_string()) << group << "." << key;
  }
}

// These texts are joined straight onto a name, so the blank or punctuation between the two has to
// be part of the text. Editing the vocabulary and trimming a leading blank would run the words
// together on screen.
TEST(Vocab, TextsAfterANameCarryTheirOwnSeparator) {
  // Each row is a pair of C strings, so group and key bind to its two elements and become
  // std::string in the call to copy().
  for (const auto& [group, key] : kAfterName) {
    const std::string t = copy(group, key);
    // Reports an empty text as its own failure before the first character is examined.
    ASSERT_FALSE(t.empty()) << group << "." << key;
    // Three openings are allowed: a blank, a comma, or the possessive with its blank. Searching
    // backwards from position 0 can match only at the start, which makes rfind a prefix test. A
    // text such as "'s turn" passes, while "'sturn" and "turn" fail.
    EXPECT_TRUE(t[0] == ' ' || t[0] == ',' || t.rfind("'s ", 0) == 0)
        << group << "." << key << " = \"" << t << "\" would stick to the name";
  }
}

// Amounts after these texts are shown without a sign, so the text has to end with it. Several
// entries, such as purchased.copy and takeLoan.copy1, are also in kAfterName and must therefore
// both open with a separator and close with the sign.
TEST(Vocab, TextsBeforeAnAmountEndWithTheCurrencySign) {
  // The sign is read from the vocabulary and then pinned to "$". The endings are compared with the
  // text as read, so a changed dollar.copy is reported once by the line below and the loop still
  // tells whether the other texts agree with it.
  const std::string sign = copy("dollar", "copy");
  EXPECT_EQ(sign, "$");
  for (const auto& [group, key] : kBeforeMoney) {
    const std::string t = copy(group, key);
    // This is an ends-with test. The length comes first because the subtraction is unsigned and
    // would wrap for a text shorter than the sign, and compare() throws when its start lies past
    // the end. For "Cost: $" the length is 7 and the sign 1, so the character at index 6 is
    // compared and matches; "Cost: $ " fails because its last character is a blank.
    EXPECT_TRUE(t.size() >= sign.size() && t.compare(t.size() - sign.size(), sign.size(), sign) == 0)
        << group << "." << key << " = \"" << t << "\"";
  }
  // The sheet adds a blank and the sign itself after this one.
  const std::string total = copy("statementWidget", "totalexpenses");
  // This text is the opposite case to the list above, and a sign of its own would be shown twice.
  // back() needs at least one character, which the "<missing>" mark also provides; whether the
  // text exists at all is left to the test of required keys.
  EXPECT_NE(total.back(), '$');
  // A blank at the end would add to the one the sheet puts in, leaving two before the sign.
  EXPECT_NE(total.back(), ' ');
}

}  // namespace
