/*
 * Feeds typed lines to zvCommandManager and zvLog::runInput and compares the returned reply as
 * well as the lines caught in logLines. A line is cut into tokens: the first names the command,
 * the others become arguments, converted to the declared parameter types and handed to the handler
 * in a record, and the handler's string is the reply. The commands man, help, list and quit are
 * there without a test adding them.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "support/FrameworkTest.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/debug/zvLog.h"

using ::testing::ElementsAre;

class CommandManagerTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The hook belongs to the shared runtime, so it is put back in TearDown. Clearing it gives
        // the quit test a known start without one.
        savedQuit = zv::runtime().requestQuit;
        zv::runtime().requestQuit = nullptr;
    }
    void TearDown() override {
        zv::runtime().requestQuit = savedQuit;
        FrameworkTest::TearDown();
    }
    zvCommandManager& cm() { return zvCommandManager::GetInstance(); }
    /// Registers a command that replies with its argument record, entry by entry.
    zvCommand& echo(const std::string& name) {
        return zvCommandManager::add(name, [](const zv::Record& a) {
            std::string out;
            for (const auto& [k, v] : a.entries()) {
                // The record carries these two entries beside the arguments; they are left out so
                // that the replies hold arguments alone.
                if (k == "command" || k == "func") continue;
                // The letter tells the type the value ended up with: t for text, i for Int, r for
                // anything else.
                out += k + "=" + v.toString() + ":" + (v.isText() ? "t" : v.type() == zv::Type::Int ? "i" : "r") + " ";
            }
            return out;
        });
    }
    std::function<bool()> savedQuit;
};

TEST_F(CommandManagerTest, TokeniserCutsAtRunsOfSeparators) {
    // Quotes are ordinary characters and stay in the token. The closing run of separators leaves
    // an empty token at the end, just as a leading blank leaves one at the front.
    EXPECT_THAT(zvCommandManager::split("man( \"list\" )"), ElementsAre("man", "\"list\"", ""));
    EXPECT_THAT(zvCommandManager::split(" list"), ElementsAre("", "list"));
    EXPECT_THAT(zvCommandManager::split("a,b\t(c)\nd"), ElementsAre("a", "b", "c", "d"));
    EXPECT_THAT(zvCommandManager::split(""), ElementsAre(""));
}

TEST_F(CommandManagerTest, UnknownNamesAreCaseSensitive) {
    EXPECT_EQ(cm().performCommand("Man"), "\tCommand \"Man\" Not Found!");
    // The leading blank makes the first token empty, so the name looked up is "" and not "man".
    EXPECT_EQ(cm().performCommand(" man"), "\tCommand \"\" Not Found!");
    EXPECT_TRUE(cm().hasCommand("man"));
    EXPECT_FALSE(cm().hasCommand("Man"));
}

TEST_F(CommandManagerTest, ArgumentsAreConvertedToTheDeclaredTypes) {
    echo("none");
    echo("one").addParameter("val", zvParamType::Real);
    echo("int").addParameter("n", zvParamType::Int);
    echo("txt").addParameter("s", zvParamType::Text);
    struct Case {
        const char* line;
        const char* reply;
    };
    // Arguments beyond the declared ones stay text and are named by position, so the second one is
    // p1 even when the first is val. A missing argument gets no entry. An Int is cut towards zero
    // and wrapped to 32 bits: 4294967297 is 2^32 + 1 and gives 1, 0xFFFFFFFF gives -1. Text that
    // is no complete number, such as 1e, becomes 0 as an Int, while a Real becomes NaN.
    const Case cases[] = {
        {"none 1 2", "p0=1:t p1=2:t "},
        {"one 0.5 x", "val=0.5:r p1=x:t "},
        {"one(0.5, x)", "val=0.5:r p1=x:t "},
        {"one abc", "val=NaN:r "},
        {"one 1e3", "val=1000:r "},
        {"one", ""},
        {"int 3.9", "n=3:i "},
        {"int -3.9", "n=-3:i "},
        {"int 0x10", "n=16:i "},
        {"int abc", "n=0:i "},
        {"int 4294967297", "n=1:i "},
        {"int 0xFFFFFFFF", "n=-1:i "},
        {"int 1.5e1", "n=15:i "},
        {"int 1e", "n=0:i "},
        {"txt \"quoted\"", "s=\"quoted\":t "},
    };
    for (const Case& c : cases) EXPECT_EQ(cm().performCommand(c.line), c.reply) << c.line;
}

TEST_F(CommandManagerTest, ManHelpAndList) {
    zvCommandManager::add("debug", [](const zv::Record&) { return std::string(); });
    zvCommandManager::add("Zed", [](const zv::Record&) { return std::string(); });
    const std::string listMan = "lists out all available commands or pass in a type for commands of a type";
    for (const char* line : {"man(list)", "man list"}) {
        logLines.clear();
        EXPECT_EQ(cm().performCommand(line), "") << line;
        EXPECT_THAT(logLines, ElementsAre(listMan)) << line;
    }
    logLines.clear();
    // The quotes are part of the name here, so it matches no command and gets the same answer as
    // no name at all.
    EXPECT_EQ(cm().performCommand("man \"list\""), "man what?");
    EXPECT_EQ(cm().performCommand("man"), "man what?");
    EXPECT_EQ(cm().performCommand("man debug"), "");
    EXPECT_TRUE(logLines.empty()) << "a command without man lines logs nothing";
    cm().performCommand("man man");
    EXPECT_THAT(logLines, ElementsAre("to use type man( \"command\" ) or man \"command\""));
    EXPECT_EQ(cm().performCommand("help"), "use \"man\" for details on commands or list to \"list\" commands");
    logLines.clear();
    EXPECT_EQ(cm().performCommand("list anything"), "");
    const std::string rule = "\t" + std::string(28, '-');
    // Sorted by character code, which puts the capital in Zed before the small letters.
    EXPECT_THAT(logLines, ElementsAre("\tAvailable Commands", rule, "\tZed", "\tdebug", "\thelp", "\tlist", "\tman",
                                      "\tquit", rule));
}

TEST_F(CommandManagerTest, QuitAsksTheRuntime) {
    EXPECT_EQ(cm().performCommand("quit"), "unable to quit on this platform.");
    int asked = 0;
    // A hook that declines gives the same reply as having no hook; an empty reply means the
    // request was accepted.
    zv::runtime().requestQuit = [&] { ++asked; return false; };
    EXPECT_EQ(cm().performCommand("quit"), "unable to quit on this platform.");
    zv::runtime().requestQuit = [&] { ++asked; return true; };
    EXPECT_EQ(cm().performCommand("quit"), "");
    // Two and not three, since the first quit had no hook to call.
    EXPECT_EQ(asked, 2);
}

TEST_F(CommandManagerTest, DuplicateKeepsTheFirstHandlerAndWarnsEachTime) {
    zvCommandManager::add("x", [](const zv::Record&) { return std::string("first"); });
    zvCommandManager::add("x", [](const zv::Record&) { return std::string("second"); }).addMan("extra");
    zvCommandManager::add("x", [](const zv::Record&) { return std::string("third"); });
    EXPECT_EQ(cm().performCommand("x"), "first");
    int warnings = 0;
    // The comparison adds 1 for a line that starts with the warning; the first add is no
    // duplicate, so three adds warn twice.
    for (const auto& l : logLines) warnings += l.find("zvCommandManager.Warning: adding duplicate command 'x'.") == 0;
    EXPECT_EQ(warnings, 2);
    logLines.clear();
    cm().performCommand("man x");
    EXPECT_THAT(logLines, ElementsAre("extra")) << "chained man lines extend the first record";
}

TEST_F(CommandManagerTest, TabCompleteListsMatchesSorted) {
    // A null handler will do because these commands are looked up by name and never run.
    zvCommandManager::add("conheight", nullptr);
    zvCommandManager::add("conalpha", nullptr);
    // The typed text comes back unchanged when several names match; the matches go to the log,
    // closed by a rule of 46 dashes.
    EXPECT_EQ(cm().tabComplete("con"), "con");
    EXPECT_THAT(logLines, ElementsAre("conalpha", "conheight", std::string(46, '-')));
}

TEST_F(CommandManagerTest, TypedLineIsEchoedRunAndKeptWithSecretsMasked) {
    // The handler gets the real code. Masking applies to the echoed line and the history, not to
    // what a command chooses to reply.
    zvCommandManager::add("devlogin", [](const zv::Record& a) { return "code " + a.get("code").toString() + " ok"; })
        .addParameter("user", zvParamType::Text)
        .addParameter("code", zvParamType::Text, true);
    EXPECT_TRUE(zvLog::runInput("devlogin(ann, s3cret)"));
    EXPECT_THAT(logLines, ElementsAre("> devlogin(ann, ****)", "code s3cret ok"));
    for (const std::string& h : zvLog::history()) EXPECT_EQ(h.find("s3cret"), std::string::npos);
    for (size_t i = 0; i < zvLog::lineCount(); ++i) {
        const std::string_view l = zvLog::line(i);
        // The reply line contains the code as well, so the check is limited to the echoed input.
        if (l.find("> ") != std::string::npos) {
            EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
        }
    }
    // An unknown command has no declared parameters to mask, and the next line stops before the
    // secret one.
    EXPECT_EQ(cm().maskSecrets("nosuch s3cret"), "nosuch s3cret");
    EXPECT_EQ(cm().maskSecrets("devlogin ann"), "devlogin ann");
}

TEST_F(CommandManagerTest, HistoryRecallsInOrder) {
    EXPECT_FALSE(zvLog::runInput(""));
    EXPECT_TRUE(zvLog::history().empty());
    EXPECT_EQ(zvLog::historyUp(), "");
    zvLog::runInput("a");
    zvLog::runInput("b");
    // The first line run also puts an empty entry at the front, which lets recall reach a blank
    // input.
    EXPECT_THAT(zvLog::history(), ElementsAre("", "a", "b"));
    // Running a line moves the index past the last entry. Down from 3 therefore wraps to entry 0,
    // the empty one, and then reaches "a" at 1.
    EXPECT_EQ(zvLog::historyIndex(), 3);
    EXPECT_EQ(zvLog::historyDown(), "");
    EXPECT_EQ(zvLog::historyDown(), "a");
    zvLog::runInput("b");
    EXPECT_THAT(zvLog::history(), ElementsAre("", "a", "b", "b")) << "repeats are kept";
    // The index restarts at 4 after the run, so up visits 3, 2, 1 and 0, then wraps round to 3.
    EXPECT_EQ(zvLog::historyUp(), "b");
    EXPECT_EQ(zvLog::historyUp(), "b");
    EXPECT_EQ(zvLog::historyUp(), "a");
    EXPECT_EQ(zvLog::historyUp(), "");
    EXPECT_EQ(zvLog::historyUp(), "b");
}
