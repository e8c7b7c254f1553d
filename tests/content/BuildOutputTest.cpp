// What the build makes from the content: data copied next to the game, the 24 sounds, the fonts.
#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// File stems without folder or extension; the test adds both, so a sound that is added or renamed
// has to be changed here as well.
const char* const kSoundAssets[] = {
    "button_click",      "button_selection",  "bad_v1_rev",           "baby_land",
    "bigdeal_smalldeal", "payday_land",       "charity_land_rev",     "dice_roll",
    "dice_roll_single_rev", "divorce_land",   "lawsuit_land",         "tax_land",
    "doodad_land",       "downsized_land",    "market_land",          "open_to_human_v1",
    "press_to_begin",    "moneyflux_day_land_v1", "next_player",      "piece_movement_v1",
    "piece_movement_v2", "piece_movement_v3", "financial_statments_in_rev", "financial_statments_out_rev"};

const char* const kFonts[] = {"courier_regular", "grantAvenue_regular", "helvetica_regular", "helvetica_light",
                              "helvetica_bold"};

// Checks the container mark and the codec name, without decoding the audio.
TEST(BuildOutput, EverySoundEffectIsAnOggVorbisFile) {
  for (const char* name : kSoundAssets) {
    const std::string path = content::kDataDir + "/sounds/" + name + ".ogg";
    // Stops here when the file is missing, because readFile would throw.
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string bytes = content::readFile(path);
    // An Ogg stream begins with this capture pattern, but other codecs use the container too,
    // hence the separate search for the codec name.
    EXPECT_EQ(bytes.substr(0, 4), "OggS") << path;
    EXPECT_NE(bytes.find("vorbis"), std::string::npos) << path;
    EXPECT_GT(bytes.size(), 1000u) << path << " is too short to hold a sound";
  }
}

TEST(BuildOutput, EveryFontIsATrueTypeFileUnderItsCodeName) {
  for (const char* name : kFonts) {
    const std::string path = content::kDataDir + "/fonts/" + name + ".ttf";
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string head = content::readFile(path).substr(0, 4);
    // The explicit length of 4 is needed because the literal starts with a zero byte and would
    // otherwise become an empty string. Both signatures are valid for TrueType outlines.
    EXPECT_TRUE(head == std::string("\0\1\0\0", 4) || head == "true") << path;
  }
}

TEST(BuildOutput, GameDataIsCopiedWhereTheLoaderAsksForIt) {
  // The loader joins the path prefix and "./gamedata/" without a separator of its own.
  const std::string prefix = content::kDataDir + "/";
  for (const char* file : {"vocab_en_us", "careers", "bigdeal", "smalldeal", "market", "doodads", "fasttrack"}) {
    // For careers this gives the data folder followed by /./gamedata/careers.json, the same joined
    // form the loader produces.
    const std::string copied = prefix + "./gamedata/" + file + ".json";
    ASSERT_TRUE(fs::exists(copied)) << copied;
    // Compares whole files byte for byte, so even a whitespace edit in the source counts as a
    // stale copy.
    EXPECT_EQ(content::readFile(copied), content::readFile(content::kAssetsDir + "/gamedata/" + file + ".json"))
        << copied << " is stale";
  }
}

}  // namespace
