// Careers: every one can be played (pays its expenses with three children) and its debts match
// its payments, since a liability write rescales the payment by the payment-to-liability ratio.
#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using nlohmann::json;

namespace {

// The fifteen numeric keys of a career. With the title they make up the whole record, which the
// size check below depends on.
const char* const kFigures[] = {
    "salary",          "taxes",          "mortgagePayment",   "schoolLoanPayment",   "carLoanPayment",
    "creditCardPayment", "retailPayment", "otherExpenses",    "savings",             "childPerExpense",
    "mortgageLiability", "schoolLoanLiability", "carLoanLiability", "creditCardLiability", "retailDebtLiability"};

// Pairs each payment with its liability. The names do not follow one pattern, as retailPayment
// goes with retailDebtLiability, so the pairs are spelled out.
const std::pair<const char*, const char*> kDebts[] = {{"mortgagePayment", "mortgageLiability"},
                                                      {"schoolLoanPayment", "schoolLoanLiability"},
                                                      {"carLoanPayment", "carLoanLiability"},
                                                      {"creditCardPayment", "creditCardLiability"},
                                                      {"retailPayment", "retailDebtLiability"}};

// Also sets the range of the parameterized suite, so adding a career means raising this number.
constexpr int kCareerCount = 12;
constexpr int kMaxChildren = 3;

// Throws when the key is missing, unlike content::number, which would return 0 and hide the gap.
long figure(const json& c, const char* key) { return c.at(key).get<long>(); }

// Savings and liabilities are left out because they are balances and not monthly costs. The child
// cost is multiplied by the number of children, so 0 gives the starting expenses.
long totalExpenses(const json& c, int children) {
  return figure(c, "taxes") + figure(c, "mortgagePayment") + figure(c, "schoolLoanPayment") +
         figure(c, "carLoanPayment") + figure(c, "creditCardPayment") + figure(c, "retailPayment") +
         figure(c, "otherExpenses") + children * figure(c, "childPerExpense");
}

TEST(Careers, TwelveWithUniqueTitlesSpanningTheSalaryRange) {
  const json& all = content::careers();
  ASSERT_EQ(all.size(), static_cast<size_t>(kCareerCount));
  std::set<std::string> titles;
  long low = 1L << 40, high = 0;
  for (const json& c : all) {
    // The insert reports false when the title is already in the set, which is how a duplicate
    // shows up.
    EXPECT_TRUE(titles.insert(content::text(c, "title")).second) << "duplicate " << c.at("title");
    low = std::min(low, figure(c, "salary"));
    high = std::max(high, figure(c, "salary"));
  }
  EXPECT_EQ(low, 1600);
  EXPECT_EQ(high, 13200);
  // The start-game card names these two with "an" and every other career with "a".
  EXPECT_TRUE(titles.count("Airline Pilot"));
  EXPECT_TRUE(titles.count("Engineer"));
  // Looks only at the first letter, so any new title starting with a vowel fails until the card's
  // wording handles it.
  for (const std::string& t : titles)
    if (std::string("AEIOU").find(t.at(0)) != std::string::npos) {
      EXPECT_TRUE(t == "Airline Pilot" || t == "Engineer") << t << " would read \"a " << t << "\"";
    }
}

TEST(Careers, TheSampleRowIsShippedAndStartsWith1640) {
  const json sample = {{"salary", 3000},          {"taxes", 580},           {"mortgagePayment", 400},
                       {"schoolLoanPayment", 0},   {"carLoanPayment", 100},  {"creditCardPayment", 60},
                       {"retailPayment", 50},      {"otherExpenses", 690},   {"savings", 520},
                       {"childPerExpense", 160},   {"mortgageLiability", 46000}, {"schoolLoanLiability", 0},
                       {"carLoanLiability", 5000}, {"creditCardLiability", 2000}, {"retailDebtLiability", 1000}};
  // Matches on figures alone, since the sample has no title; the career may be renamed without
  // breaking this test.
  auto it = std::find_if(content::careers().begin(), content::careers().end(), [&](const json& c) {
    return std::all_of(sample.items().begin(), sample.items().end(),
                       [&](const auto& kv) { return c.contains(kv.key()) && c[kv.key()] == kv.value(); });
  });
  // Must hold before the iterator is dereferenced below.
  ASSERT_NE(it, content::careers().end());
  // 580 + 400 + 0 + 100 + 60 + 50 + 690 = 1880.
  EXPECT_EQ(totalExpenses(*it, 0), 1880);
  // Starting cash is one month's surplus plus savings: 3000 - 1880 + 520 = 1640.
  EXPECT_EQ(figure(*it, "salary") - totalExpenses(*it, 0) + figure(*it, "savings"), 1640);
}

class Career : public ::testing::TestWithParam<int> {
 protected:
  // The parameter is an index into the career list, and at() throws if the list is shorter than
  // the suite's range.
  const json& career() const { return content::careers().at(GetParam()); }
};

TEST_P(Career, HasEveryFigureAsAWholeNonNegativeNumber) {
  const json& c = career();
  EXPECT_FALSE(content::text(c, "title").empty());
  // The extra one is the title.
  EXPECT_EQ(c.size(), std::size(kFigures) + 1) << "a further key would enter the player record";
  for (const char* f : kFigures) {
    ASSERT_TRUE(c.contains(f)) << f;
    // Checked before the value is read as long, because the conversion would silently drop a
    // fraction.
    ASSERT_TRUE(c[f].is_number_integer()) << f;
    EXPECT_GE(c[f].get<long>(), 0) << f;
  }
}

TEST_P(Career, PaysItsExpensesEvenWithThreeChildren) {
  const json& c = career();
  // Strictly greater, so some money is left every month. The sample row passes with 1880 + 3 * 160
  // = 2360 against a salary of 3000.
  EXPECT_GT(figure(c, "salary"), totalExpenses(c, kMaxChildren)) << content::text(c, "title");
  EXPECT_GT(figure(c, "childPerExpense"), 0);
  EXPECT_GT(figure(c, "taxes"), 0);
}

TEST_P(Career, EveryPaymentHasItsDebtAndRetailIsTheStandardOne) {
  const json& c = career();
  // Both must be zero or both positive. A payment without a debt would leave the ratio dividing by
  // zero, while a school loan of 0 and 0 is fine.
  for (const auto& [payment, liability] : kDebts)
    EXPECT_EQ(figure(c, payment) > 0, figure(c, liability) > 0) << content::text(c, "title") << ": " << payment;
  EXPECT_EQ(figure(c, "retailPayment"), 50);
  EXPECT_EQ(figure(c, "retailDebtLiability"), 1000);
}

// The upper bound is exclusive, so the indices run from 0 to 11.
INSTANTIATE_TEST_SUITE_P(All, Career, ::testing::Range(0, kCareerCount));

}  // namespace
