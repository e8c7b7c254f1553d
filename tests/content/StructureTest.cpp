// Every data file parses and has the shape the loader and the rules read.
#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <map>

using nlohmann::json;

namespace {

// Holds the parsed game data to fixed tables: a data file is one object with one named entry, and
// a card or fast-track record may use only known fields of the right JSON type. The tables map a
// field name to a Kind, expectRecords walks a list and asks hasKind about each value, and the
// parameterised suite runs one shape test per file. A field that is absent passes the table check,
// so titles are tested separately.
enum class Kind { Text, Number, Integer };

// Field types of deck cards and fast-track spaces as the rules read them.
const std::map<std::string, Kind> kCardFields = {
    {"title", Kind::Text},     {"copy1", Kind::Text},      {"copy2", Kind::Text},    {"copy", Kind::Text},
    {"rule", Kind::Text},      {"type", Kind::Text},       {"key", Kind::Text},      {"cost", Kind::Number},
    {"downpay", Kind::Number}, {"moneyflux", Kind::Number}, {"mortgage", Kind::Number}, {"units", Kind::Number},
    {"statement", Kind::Text}, {"queue", Kind::Text},      {"traderange", Kind::Text}, {"child", Kind::Text},
    {"payment", Kind::Number}};
const std::map<std::string, Kind> kSpaceFields = {
    {"id", Kind::Integer},   {"type", Kind::Text},      {"title", Kind::Text},    {"copy1", Kind::Text},
    {"copy2", Kind::Text},   {"icon", Kind::Text},      {"cost", Kind::Number},   {"moneyflux", Kind::Number},
    {"rollmin", Kind::Number}, {"stock", Kind::Text},   {"reward", Kind::Number}};

// Number takes whole and fractional values alike, while Integer goes by how the JSON number was
// stored: 5 passes and 5.0 fails.
bool hasKind(const json& v, Kind k) {
  switch (k) {
    case Kind::Text: return v.is_string();
    case Kind::Number: return v.is_number();
    case Kind::Integer: return v.is_number_integer();
  }
  return false;
}

// The ASSERTs leave only this helper, so after one broken deck the caller still goes on to the
// next.
void expectRecords(const json& list, const std::map<std::string, Kind>& fields, const std::string& where) {
  ASSERT_TRUE(list.is_array()) << where;
  ASSERT_FALSE(list.empty()) << where;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& r = list[i];
    ASSERT_TRUE(r.is_object()) << where << "[" << i << "]";
    for (const auto& [key, value] : r.items()) {
      auto f = fields.find(key);
      EXPECT_NE(f, fields.end()) << where << "[" << i << "] has an unknown field " << key;
      // EXPECT_NE does not stop the loop, so the end iterator must be kept from being dereferenced
      // for an unknown field.
      if (f != fields.end()) {
        EXPECT_TRUE(hasKind(value, f->second)) << where << "[" << i << "]." << key << " has the wrong type";
      }
    }
  }
}

struct FileShape {
  const char* file;
  const char* topKey;
  const char* listKey;  // key of the list inside the top-level object, empty for the vocabulary
};

// GoogleTest finds this by argument type and shows the file name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const FileShape& s, std::ostream* os) { *os << s.file; }

class DataFileShape : public ::testing::TestWithParam<FileShape> {};

TEST_P(DataFileShape, HoldsOneTopLevelEntryWithItsList) {
  const FileShape& s = GetParam();
  const json& doc = content::gamedata(s.file);
  ASSERT_TRUE(doc.is_object());
  ASSERT_EQ(doc.size(), 1u) << "each file sets exactly one globals entry";
  // The const operator[] below must not be given a key that is absent, so this has to be an
  // ASSERT.
  ASSERT_TRUE(doc.contains(s.topKey));
  const json& top = doc[s.topKey];
  ASSERT_TRUE(top.is_object());
  // An empty listKey starts with the terminating zero, which skips the list check for the
  // vocabulary.
  if (*s.listKey) {
    ASSERT_TRUE(top.contains(s.listKey));
    EXPECT_TRUE(top[s.listKey].is_array());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DataFileShape,
                         ::testing::Values(FileShape{"vocab_en_us", "vocab", ""},
                                           FileShape{"careers", "careers", "careerData"},
                                           FileShape{"bigdeal", "bigdealDeck", "cards"},
                                           FileShape{"smalldeal", "smalldealDeck", "cards"},
                                           FileShape{"market", "marketDeck", "cards"},
                                           FileShape{"doodads", "doodadDeck", "cards"},
                                           FileShape{"fasttrack", "fasttrack", "spaces"}),
                         [](const auto& info) { return std::string(info.param.file); });

TEST(DataRecords, CardsAndSpacesUseKnownFieldsWithTheirTypes) {
  for (const char* kind : {"smalldeal", "bigdeal", "market", "doodad"})
    expectRecords(content::deck(kind), kCardFields, kind);
  expectRecords(content::fastTrackSpaces(), kSpaceFields, "fasttrack");
}

TEST(DataRecords, EveryCardHasATitleAndEveryTextIsFilled) {
  for (const char* kind : {"smalldeal", "bigdeal", "market", "doodad"}) {
    for (const json& c : content::deck(kind)) {
      EXPECT_FALSE(content::text(c, "title").empty()) << kind << ": " << c.dump();
      // Empty strings are refused in optional fields too: a card without such a text has to leave
      // the field out.
      for (const auto& [key, value] : c.items())
        if (value.is_string()) { EXPECT_FALSE(value.get<std::string>().empty()) << kind << "." << key; }
    }
  }
}

TEST(DataRecords, DecksHoldAFullGameOfCards) {
  for (const char* kind : {"smalldeal", "bigdeal", "market", "doodad"})
    EXPECT_GE(content::deck(kind).size(), 20u) << kind;
}

}  // namespace
