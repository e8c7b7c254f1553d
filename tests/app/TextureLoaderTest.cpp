// Choice of file kind, size kind, directory and smoothing per atlas and platform, and the checks on
// the paths the two files give.
#include <pugixml.hpp>

#include <fstream>
#include <sstream>

#include "support/TextureFixture.h"
#include "app/TextureLoader.h"

namespace {

// The pipeline of the original platform set, compressed kinds included.
const char* kFullPipeline = R"(<pipeline>
  <!-- file kinds -->
  <file type="png" suffix="" extension="png"/>
  <file type="pvrtc" suffix="-pvrtc" extension="atf"/>
  <file type="dxt" suffix="-dxt" extension="atf"/>
  <file type="etc1" suffix="-etc1" extension="atf"/>
  <file type="atf" suffix="" extension="atf"/>
  <size type="sd" suffix="-sd" scale="1"/>
  <size type="hd" suffix="-hd" scale="2"/>
  <platform id="web"><path>./textures/dxt/</path><file>dxt</file><size smooth="true">sd</size></platform>
  <platform id="debug"><path>./textures/dxt/</path><file>dxt</file><size smooth="true">sd</size></platform>
  <platform id="ios"><path>./textures/png/</path><file>png</file><size smooth="false">sd</size></platform>
  <platform id="ios-retina"><path>./textures/png/</path><file>png</file>
    <size smooth="false">hd</size><size smooth="true">sd</size></platform>
  <platform id="other"><path>./textures/png/</path><file>png</file><size smooth="true">sd</size></platform>
  <platform id="android"><path>./textures/etc1/</path><file>etc1</file><size smooth="true">sd</size></platform>
</pipeline>)";

// A file that cannot be opened gives an empty string, not an error, so the caller has to check for
// that.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Feeds pipeline and library texts to the static tnGpuTextureLibrary and then queries it by atlas
// id. The first registration of an id stands, so a test that loads the same ids again has to call
// resetForTests() in between, or it would read the earlier result.
class PipelineTest : public TextureTest {
protected:
    void load(const std::string& pipeline, const std::string& library, const std::string& platform, bool test = false) {
        // Both documents end with this call, so later queries rest on what loadLibrary took from
        // them.
        pugi::xml_document p, l;
        // A failed ASSERT leaves only this helper. The test goes on without a loaded library, and
        // its own expectations then fail.
        ASSERT_TRUE(p.load_string(pipeline.c_str()));
        ASSERT_TRUE(l.load_string(library.c_str()));
        tnGpuTextureLibrary::loadLibrary(p, l, platform, test);
    }
    // Wraps the atlases with two settings to choose from: "standard" allows dxt and png in both
    // sizes, "sdOnly" allows png in sd alone. A setting only allows kinds; which of them is taken
    // depends on the platform.
    static std::string library(const std::string& atlases) {
        return R"(<library><setting id="standard"><file>dxt</file><file>png</file><size>sd</size><size>hd</size></setting>
          <setting id="sdOnly"><file>png</file><size>sd</size></setting>)" +
               atlases + "</library>";
    }
};

// One platform with what the "ui" atlas must resolve to there. The scale comes from the size kind,
// the smoothing from the platform's own size entry.
struct ChoiceCase {
    const char* platform;
    const char* path;
    const char* extension;
    double scale;
    bool smooth;
};

TEST_F(PipelineTest, ShippedLibraryOnEveryPlatformOfTheFullPipeline) {
    // A path is the data prefix, the platform's directory, the atlas name, the file suffix and the
    // size suffix. On debug that is "data/" + "./textures/dxt/" + "ui" + "-dxt" + "-sd". On
    // ios-retina the png suffix is empty and hd is listed before sd, so the name ends in "ui-hd",
    // with scale 2 and no smoothing.
    const ChoiceCase cases[] = {
        {"debug", "data/./textures/dxt/ui-dxt-sd", "atf", 1, true},
        {"web", "data/./textures/dxt/ui-dxt-sd", "atf", 1, true},
        {"android", "data/./textures/etc1/ui-etc1-sd", "atf", 1, true},
        {"ios", "data/./textures/png/ui-sd", "png", 1, false},
        {"other", "data/./textures/png/ui-sd", "png", 1, true},
        {"ios-retina", "data/./textures/png/ui-hd", "png", 2, false},
    };
    for (const auto& c : cases) {
        tnGpuTextureLibrary::resetForTests();
        // The reader and the prefix are set before load(), because the shipped library has auto
        // atlases whose loading starts inside that call.
        tnGpuTextureLibrary::setFileReader(&reader);
        tnGpuTextureLibrary::absolutePath = "data/";
        load(kFullPipeline, TextureLoader::texturesXML, c.platform);
        EXPECT_EQ(tnGpuTextureLibrary::atlasPath("ui"), c.path) << c.platform;
        EXPECT_EQ(tnGpuTextureLibrary::textureExtension("ui"), c.extension) << c.platform;
        EXPECT_EQ(tnGpuTextureLibrary::textureScale("ui"), c.scale) << c.platform;
        EXPECT_EQ(tnGpuTextureLibrary::shouldSmooth("ui"), c.smooth) << c.platform;
    }
    // On android the loader reads the compressed page and its description.
    reader.requested.clear();
    // The loop ended with ios-retina and the same atlas ids, so the library is reset before
    // android's choice can be registered.
    tnGpuTextureLibrary::resetForTests();
    tnGpuTextureLibrary::setFileReader(&reader);
    tnGpuTextureLibrary::absolutePath = "data/";
    load(kFullPipeline, TextureLoader::texturesXML, "android");
    tnGpuTextureLibrary::loadTexture("ui");
    // Searched for and not compared as a whole list, since the auto atlases add their own
    // requests.
    EXPECT_NE(std::find(reader.requested.begin(), reader.requested.end(), "data/./textures/etc1/ui-etc1-sd.atf"),
              reader.requested.end());
    EXPECT_NE(std::find(reader.requested.begin(), reader.requested.end(), "data/./textures/etc1/ui-etc1-sd.xml"),
              reader.requested.end());
}

TEST_F(PipelineTest, AllowedKindsComeFromTheSettingAndTheAtlasItself) {
    // ios-retina is used because it offers two sizes, hd before sd, with different smoothing, so
    // each result shows which entry was picked. The atlases cover a setting alone, a setting with
    // an added kind, own kinds alone and no kinds at all.
    load(kFullPipeline,
         library(R"(<atlas id="small" auto="false" groups="" setting="sdOnly" compress="false"/>
                    <atlas id="grown" auto="false" groups="" setting="sdOnly" compress="false"><size>hd</size></atlas>
                    <atlas id="own" auto="false" groups="" setting="nosuch" compress="false"><file>png</file><size>sd</size></atlas>
                    <atlas id="none" auto="false" groups="" setting="nosuch" compress="false"/>)"),
         "ios-retina");
    // Only sd allowed: the platform's second size kind, with its smoothing.
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("small"), "./textures/png/small-sd");
    EXPECT_TRUE(tnGpuTextureLibrary::shouldSmooth("small"));
    // The atlas's own hd joins the setting's kinds, and the platform's order decides.
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("grown"), "./textures/png/grown-hd");
    // The smoothing belongs to the chosen size entry: hd has "false" on this platform, while the
    // sd taken for "small" has "true".
    EXPECT_FALSE(tnGpuTextureLibrary::shouldSmooth("grown"));
    // A setting that does not exist gives nothing; own kinds still count.
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("own"), "./textures/png/own-sd");
    // With nothing allowed, no kind of the platform can match. The atlas gets an empty path and a
    // log line, and the others in the library are not affected.
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("none"), "");
    EXPECT_TRUE(logged("no texture kind of platform ios-retina fits atlas none"));
}

TEST_F(PipelineTest, FoldersAndPathAttributeBuildTheFileName) {
    // Every part that can enter a path has its own text here, so a part that is missing or in the
    // wrong place shows in the result.
    const std::string pipeline = R"(<pipeline><file type="png" suffix="-p" extension="png"/>
        <size type="sd" suffix="-sd" scale="1" folder="big"/>
        <platform id="x"><path>./t/</path><file>png</file><size>sd</size></platform></pipeline>)";
    load(pipeline, library(R"(<atlas id="ui" path="uiAlt" folder="sub" auto="false" groups="" setting="sdOnly" compress="false"/>
                             <atlas id="plain" auto="false" groups="" setting="sdOnly" compress="false"/>)"),
         "x");
    // Built as "./t/" + "big/" of the size + "sub/" of the atlas + "uiAlt" + "-p" + "-sd". The
    // path attribute replaces the id in the file name only; the atlas is still asked for as "ui".
    // The "plain" atlas has neither attribute, so its id is used and the atlas folder drops out.
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("ui"), "./t/big/sub/uiAlt-p-sd");
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("plain"), "./t/big/plain-p-sd");

    // bundle="true" puts the application storage in place of the directory.
    tnGpuTextureLibrary::resetForTests();
    // Reset first, because "ui" is already registered and the new entry would be ignored.
    load(R"(<pipeline><file type="png" suffix="" extension="png"/><size type="sd" suffix="-sd" scale="1"/>
            <platform id="x"><path bundle="true">./t/</path><file>png</file><size>sd</size></platform></pipeline>)",
         library(R"(<atlas id="ui" auto="false" groups="" setting="sdOnly" compress="false"/>)"), "x");
    // The "./t/" of the platform is gone, and the file name follows the storage root directly
    // because this size has no folder.
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("ui"), "app-storage:/ui-sd");
}

TEST_F(PipelineTest, DuplicatesGroupsAutoAndTestFlag) {
    // Four entries with three ids. The second "b" differs in path, groups and setting, so it shows
    // which parts of a duplicate count.
    const std::string atlases = R"(
        <atlas id="a" auto="true" groups="" setting="sdOnly" compress="false"/>
        <atlas id="b" auto="false" groups="menu,game" setting="sdOnly" compress="false"/>
        <atlas id="b" path="other" auto="false" groups="extra" setting="standard" compress="false"/>
        <atlas id="c" auto="false" groups="game, menu" setting="sdOnly" compress="false"/>)";
    load(kFullPipeline, library(atlases), "ios");
    // The first entry of an id stands; the id joins the groups of both.
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("b"), "./textures/png/b-sd");
    EXPECT_EQ(tnGpuTextureLibrary::groupMembers("menu"), (std::vector<std::string>{"b"}));
    // This group is named only by the second "b" entry, whose path was ignored.
    EXPECT_EQ(tnGpuTextureLibrary::groupMembers("extra"), (std::vector<std::string>{"b"}));
    // Groups split at commas without trimming; members in the order they joined.
    EXPECT_EQ(tnGpuTextureLibrary::groupMembers("game"), (std::vector<std::string>{"b", "c"}));
    // "game, menu" splits into "game" and " menu". The leading space stays, which makes it a
    // different group from "menu", so "c" is not a member there.
    EXPECT_EQ(tnGpuTextureLibrary::groupMembers(" menu"), (std::vector<std::string>{"c"}));
    // The auto atlas loads at once and, with empty groups, forms the group "".
    EXPECT_EQ(tnGpuTextureLibrary::groupMembers(""), (std::vector<std::string>{"a"}));
    // Only "a" is marked auto; "b" and "c" wait until they are asked for.
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 1);

    // The test flag loads every atlas (a duplicate only once).
    tnGpuTextureLibrary::resetForTests();
    tnGpuTextureLibrary::setFileReader(&reader);
    load(kFullPipeline, library(atlases), "ios", true);
    // All three ids load although only "a" is auto, and the second "b" entry does not raise the
    // count to 4.
    EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 3);

    // The shipped library's two auto atlases form the group with the empty id.
    tnGpuTextureLibrary::resetForTests();
    tnGpuTextureLibrary::setFileReader(&reader);
    load(kFullPipeline, TextureLoader::texturesXML, "debug");
    // Members stand in the order in which the library lists them, so moving atlases in texturesXML
    // changes these lists.
    EXPECT_EQ(tnGpuTextureLibrary::groupMembers(""), (std::vector<std::string>{"loadingscreen", "background_01"}));
    EXPECT_EQ(tnGpuTextureLibrary::groupMembers("menu"), (std::vector<std::string>{"ui", "ui2", "fasttrack"}));
    EXPECT_EQ(tnGpuTextureLibrary::groupMembers("game"), (std::vector<std::string>{"board", "chat", "statement"}));
}

// The directory, the folder and the path attribute are each tried, since any one of them could
// lead out of the data folder. A refused atlas has an empty path, a log line and no load.
TEST_F(PipelineTest, PathsLeavingTheDataFolderAreRefused) {
    struct Case {
        const char* platformPath;
        const char* atlasAttrs;
    };
    // Steps up count by where they end, not only at the start: "./textures/../../" goes down one
    // level and up two, and "a/../../b" does the same inside the path attribute. The other rows
    // are absolute paths, a web address, a drive with backslashes and a scheme in the folder.
    const Case cases[] = {
        {"/etc/", ""},
        {"../../", ""},
        {"./textures/../../", ""},
        {"http://elsewhere.example/", ""},
        {"C:\\textures\\", ""},
        {"./t/", R"(folder="../..")"},
        {"./t/", R"(path="/etc/passwd")"},
        {"./t/", R"(path="a/../../b")"},
        {"./t/", R"(folder="file:")"},
        {"./t/", R"(folder="/abs")"},
    };
    for (const auto& c : cases) {
        tnGpuTextureLibrary::resetForTests();
        // Cleared for each case, or the refusal logged by the previous one would satisfy the check
        // below.
        logLines.clear();
        // The atlas is marked auto, so a path that got through would start loading inside this
        // call. That is what gives the count of 0 its meaning.
        load(std::string(R"(<pipeline><file type="png" suffix="" extension="png"/><size type="sd" suffix="-sd" scale="1"/>
                <platform id="x"><path>)") + c.platformPath + "</path><file>png</file><size>sd</size></platform></pipeline>",
             library(std::string(R"(<atlas id="ui" )") + c.atlasAttrs +
                     R"( auto="true" groups="" setting="sdOnly" compress="false"/>)"),
             "x");
        EXPECT_EQ(tnGpuTextureLibrary::atlasPath("ui"), "") << c.platformPath << " " << c.atlasAttrs;
        EXPECT_TRUE(logged("texture path refused: ui")) << c.platformPath << " " << c.atlasAttrs;
        EXPECT_EQ(tnGpuTextureLibrary::loadingCount(), 0);
    }
    // Names that only look like steps up stay allowed.
    tnGpuTextureLibrary::addTextureAtlasPath("software_co._ipo..x", "fine", "./a..b/");
    // Two dots are a step up only when they are the whole name between separators. In "a..b" and
    // "_ipo..x" they are part of a longer name.
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("fine"), "./a..b/software_co._ipo..x");
}

TEST_F(PipelineTest, EmptyDirectoryJoinsWithASeparator) {
    // Registers without a directory, while the next call passes an empty one. Both must end up
    // with "./" in front of the name.
    tnGpuTextureLibrary::addTextureAtlasPath("ui", "ui");
    tnGpuTextureLibrary::addTexturePath("icon", "icon", "", "png", 0, true);
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("ui"), "./ui");
    EXPECT_EQ(tnGpuTextureLibrary::texturePath("icon"), "./icon");
    EXPECT_EQ(tnGpuTextureLibrary::textureScale("icon"), 0);  // only a scale above 0 is kept
    // The smoothing is kept even though the scale of 0 was not: the two are stored independently.
    // An id that was never registered reads as not smoothed.
    EXPECT_TRUE(tnGpuTextureLibrary::shouldSmooth("icon"));
    EXPECT_FALSE(tnGpuTextureLibrary::shouldSmooth("nothing"));
    // A later registration of an id changes nothing.
    tnGpuTextureLibrary::addTextureAtlasPath("other", "ui", "./x/", "atf", 2, true);
    // The second call differed in directory, extension, scale and smoothing. The checks still find
    // the values of the first, including its defaults of "png" and no smoothing.
    EXPECT_EQ(tnGpuTextureLibrary::atlasPath("ui"), "./ui");
    EXPECT_EQ(tnGpuTextureLibrary::textureExtension("ui"), "png");
    EXPECT_FALSE(tnGpuTextureLibrary::shouldSmooth("ui"));
}

TEST_F(PipelineTest, ShippedPipelineGivesPngPagesOnBothPlatformsTheGameChooses) {
    // ZV_ASSETS_DIR comes from the build, so the test reads the real pipeline file wherever it is
    // started.
    const std::string shipped = readText(std::string(ZV_ASSETS_DIR) + "/gamedata/pipeline.xml");
    // Stops here if the file was not found, since readText() returns an empty string then and the
    // later failures would hide the cause.
    ASSERT_FALSE(shipped.empty());
    // In kFullPipeline these two platforms take dxt and etc1 files. The shipped file has to send
    // both to the png directory, so a compressed kind added there for either one fails this test.
    for (const char* platform : {"debug", "android"}) {
        tnGpuTextureLibrary::resetForTests();
        tnGpuTextureLibrary::setFileReader(&reader);
        tnGpuTextureLibrary::absolutePath = "data/";
        load(shipped, TextureLoader::texturesXML, platform);
        // The ids are written out, so an atlas added to texturesXML is checked only once its id is
        // added here too.
        for (const char* id : {"loadingscreen", "background_01", "ui", "ui2", "fasttrack", "board", "chat", "statement"}) {
            // The id goes into the file name unchanged, followed only by "-sd", so the shipped png
            // kind must have an empty suffix.
            EXPECT_EQ(tnGpuTextureLibrary::atlasPath(id), std::string("data/./textures/png/") + id + "-sd") << platform;
            EXPECT_EQ(tnGpuTextureLibrary::textureExtension(id), "png");
            EXPECT_TRUE(tnGpuTextureLibrary::shouldSmooth(id));
        }
    }
}

}  // namespace
