/*
 * Runs LaunchOptions::check over lists of arguments and compares the verdict, the problem texts in
 * their order and the values it keeps. The fixture makes a temporary folder that the tests hand
 * over as the game folder, so the path cases are judged against real entries on disk: a folder, a
 * plain file and a name that is not there. The usage text depends on no folder and is tested
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/LaunchOptions.h"

namespace {

// A game folder with a data folder "data" in it.
class LaunchOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The run's seed and the test's name go into the folder name, so tests of this fixture do
        // not share a folder and one TearDown cannot delete what another still uses.
        folder = std::filesystem::temp_directory_path() /
                 ("zv_launch_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder / "data" / "gamedata");
        // A plain file under this name shows that --path needs a folder, not just something that
        // exists. The unnamed stream closes at the end of the statement, so the file is complete
        // before the test body starts.
        std::ofstream(folder / "afile") << "x";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(LaunchOptionsTest, EachProblemGetsOneMessage) {
    using V = LaunchOptions::Verdict;
    const std::string game = folder.string();
    // Whole vectors are compared, so a missing, extra or reordered message fails the row. In the
    // last row "--path" does not take "x" as its value: each of the two gives its own message, and
    // the valid --gameHandle=a adds none.
    struct Case {
        std::vector<std::string> args;
        V verdict;
        std::vector<std::string> problems;
    } cases[] = {
        {{}, V::Run, {}},
        {{"--path=data", "--userID=42", "--gameHandle=abc", "--headless"}, V::Run, {}},
        {{"--path=./data/"}, V::Run, {}},
        {{"--help"}, V::Help, {}},
        {{"-h", "--bogus"}, V::Help, {"unknown option \"--bogus\""}},
        {{"--bogus=1"}, V::Refused, {"unknown option \"--bogus\""}},
        {{"--Path=data"}, V::Refused, {"unknown option \"--Path\""}},
        {{"data"}, V::Refused, {"unexpected argument \"data\" (options are written --name=value)"}},
        {{"-x"}, V::Refused, {"unexpected argument \"-x\" (options are written --name=value)"}},
        {{"--path"}, V::Refused, {"--path needs a value, as in --path=DATA_FOLDER"}},
        {{"--userID="}, V::Refused, {"--userID needs a value, as in --userID=ID"}},
        {{"--headless=yes"}, V::Refused, {"--headless takes no value"}},
        {{"--path=/etc"}, V::Refused, {"--path=/etc is refused: an absolute path; give a folder inside the game's folder"}},
        {{"--path=../data"}, V::Refused, {"--path=../data is refused: '..' would leave the game's folder"}},
        {{"--path=http://host/data"}, V::Refused, {"--path=http://host/data is refused: a web address is no data folder"}},
        {{"--path=C:data"}, V::Refused, {"--path=C:data is refused: ':' has no place in a data folder (no drive, no scheme)"}},
        {{"--path=a\\b"}, V::Refused, {"--path=a\\b is refused: folders are separated by '/', not '\\'"}},
        {{"--path=nowhere"}, V::Refused, {"--path=nowhere: there is no folder " + game + "/nowhere"}},
        {{"--path=afile"}, V::Refused, {"--path=afile: there is no folder " + game + "/afile"}},
        {{"--path", "x", "--gameHandle=a"},
         V::Refused,
         {"--path needs a value, as in --path=DATA_FOLDER", "unexpected argument \"x\" (options are written --name=value)"}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const LaunchOptions o = LaunchOptions::check(c.args, game);
        EXPECT_EQ(o.verdict, c.verdict);
        EXPECT_EQ(o.problems, c.problems);
    }
}

TEST_F(LaunchOptionsTest, GivenValuesAreKeptAndSwitchesReadTrue) {
    const LaunchOptions o =
        LaunchOptions::check({"--path=data", "--userID=a=b", "--gameHandle=Ann", "--headless"}, folder.string());
    EXPECT_EQ(o.params.get("path"), "data");
    EXPECT_EQ(o.params.get("userID"), "a=b") << "only the first '=' separates";
    EXPECT_EQ(o.params.get("gameHandle"), "Ann");
    // A switch has no value on the command line and is stored as the text "true". One that was not
    // given is absent, not "false".
    EXPECT_EQ(o.params.get("headless"), "true");
    EXPECT_FALSE(o.params.has("help"));
}

TEST(LaunchUsage, NamesEveryOptionWithItsValue) {
    const std::string u = LaunchOptions::usage("zelvane_game");
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(u.rfind("Usage: zelvane_game [options]", 0), 0u);
    for (const char* o : {"--path=DATA_FOLDER", "--userID=ID", "--gameHandle=NAME", "--headless", "--help"})
        EXPECT_NE(u.find(o), std::string::npos) << o;
}
