// The layering check on small trees: a clean tree passes, and each way of reaching up is caught.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "LayerCheck.h"
#include "LayerTable.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The order of the lines is the order of the layers, counted from 0 for base up to 3 for shell. An
// entry ending in a slash covers a folder; one without, such as src/app/Scene, covers the files of
// that class. This is how scene and rules own files inside the shell's folder.
constexpr const char* kTable = R"(# lowest first
base   lib/
scene  src/scene/ src/app/Scene
rules  src/rules/ src/app/Vocab
shell  src/app/
)";

// Each test gets its own small source tree on disk, which starts clean, so whatever check()
// reports comes from files the test itself wrote.
class LayerCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random number in the folder name keeps runs at the same time from writing into each
        // other's trees.
        std::random_device rd;
        root = fs::temp_directory_path() / ("zv_layers_" + std::to_string(rd()));
        fs::create_directories(root);
        // A clean tree: every include points down or sideways.
        write("lib/Base.h", "#pragma once\n");
        // Includes are written from the root (lib/Base.h) as well as from src (scene/Node.h), so
        // the check has to resolve both.
        write("src/scene/Node.h", "#pragma once\n#include \"lib/Base.h\"\n");
        write("src/scene/Node.cpp", "#include \"scene/Node.h\"\n#include <vector>\n");
        write("src/app/Scene.cpp", "#include \"app/Scene.h\"\n#include \"scene/Node.h\"\n");
        write("src/app/Scene.h", "#pragma once\n");
        write("src/rules/Turn.cpp", "#include \"app/Vocab.h\"\n#include \"app/Scene.h\"\n");
        // The generated header does not exist in the tree, and the clean tree must still pass with
        // it.
        write("src/app/Vocab.h", "#pragma once\n#include \"generated/Templates.h\"\n");
        write("src/app/Launcher.cpp", "#include \"app/Vocab.h\"\n#include \"rules/Turn.h\"\n");
        write("src/rules/Turn.h", "#pragma once\n");
    }
    void TearDown() override { fs::remove_all(root); }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the check reads it.
        std::ofstream(root / rel) << text;
    }
    // A file that does not exist reads as an empty string, which the upward-include test uses to
    // tell a new file from one it replaced.
    std::string read(const std::string& rel) {
        std::ifstream in(root / rel);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> check() {
        std::vector<std::string> errors;
        const zvcheck::LayerTable table = zvcheck::LayerTable::parse(kTable, errors);
        // A table that fails to parse is reported here, so its errors are not mistaken for a
        // result of the tree.
        EXPECT_THAT(errors, IsEmpty());
        std::vector<std::string> found;
        for (const auto& v : zvcheck::LayerCheck(root, table).run()) found.push_back(v.text());
        return found;
    }
    fs::path root;
};

TEST_F(LayerCheckTest, ACleanTreePassesWithClassStemsInSharedFolders) {
    EXPECT_THAT(check(), IsEmpty());
}

TEST_F(LayerCheckTest, EveryUpwardIncludeIsReportedWithItsPlaceAndLayers) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"lib/Log.cpp", "// what\n#include \"scene/Node.h\"\n", "lib/Log.cpp:2: base includes scene: src/scene/Node.h"},
        {"src/scene/Tool.cpp", "  #  include \"../rules/Turn.h\"\n",
         "src/scene/Tool.cpp:1: scene includes rules: src/rules/Turn.h"},
        // A class stem of the scene layer in the shell's folder reaching the shell.
        {"src/app/Scene.h", "#pragma once\n#include \"Launcher.cpp\"\n",
         "src/app/Scene.h:2: scene includes shell: src/app/Launcher.cpp"},
        {"src/rules/Deal.h", "#include \"rules/Turn.h\"\n#include \"app/Launcher.cpp\"\n",
         "src/rules/Deal.h:2: rules includes shell: src/app/Launcher.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string before = read(c.file);
        write(c.file, c.text);
        EXPECT_THAT(check(), ElementsAre(c.expected));
        // A file the case added is removed and one it replaced, such as src/app/Scene.h, gets its
        // old text back. Otherwise the next case would find two violations and fail its
        // one-element match.
        if (before.empty()) fs::remove(root / c.file);
        else write(c.file, before);
    }
}

TEST_F(LayerCheckTest, CommentedAndSystemIncludesAndFilesOutsideTheTableAreNotJudged) {
    write("lib/Quiet.cpp", "// #include \"app/Launcher.cpp\"\n#include <app/Launcher.cpp>\n");
    // No entry in the table covers tools/, so this file may include the shell.
    write("tools/Gen.cpp", "#include \"app/Launcher.cpp\"\n");
    EXPECT_THAT(check(), IsEmpty());
}

TEST(LayerTableTest, LongestEntryWinsAndStemsMatchOnlyTheirOwnFiles) {
    std::vector<std::string> errors;
    const auto t = zvcheck::LayerTable::parse(kTable, errors);
    ASSERT_THAT(errors, IsEmpty());
    struct Case {
        const char* path;
        bool prefix;
        int layer;  // -1: none
    };
    // SceneTest.cpp shows the difference: as a plain path it is not a file of the class Scene and
    // falls to the shell (3), but with prefix matching it belongs to scene (1). A stem does not
    // reach into a folder of the same name, so src/app/Scene/x.cpp stays with the shell.
    const Case cases[] = {
        {"lib/x/y.cpp", false, 0},         {"src/scene/a.h", false, 1},
        {"src/app/Scene.cpp", false, 1},   {"src/app/Scene.h", false, 1},
        {"src/app/SceneTest.cpp", false, 3}, {"src/app/SceneTest.cpp", true, 1},
        {"src/app/Vocab.cpp", false, 2},   {"src/app/Other.cpp", false, 3},
        {"src/app/Scene/x.cpp", true, 3},  {"src/other/a.cpp", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.prefix ? " (prefix)" : ""));
        const auto l = t.layerOf(c.path, c.prefix);
        EXPECT_EQ(l ? static_cast<int>(*l) : -1, c.layer);
    }
    // Above rules (2) there is only shell, so its single path is returned.
    EXPECT_THAT(t.above(2), ElementsAre("src/app/"));
}

TEST(LayerTableTest, ALayerWithoutPathsOrNamedTwiceIsAnError) {
    std::vector<std::string> errors;
    zvcheck::LayerTable::parse("a lib/\nb\na src/\n", errors);
    EXPECT_THAT(errors, ElementsAre("line 2: layer b has no paths", "line 3: layer a named twice"));
}

}  // namespace
