// The bus catalogue on small sources: shouts and handlers found where the code binds them, comments
// ignored, and every kind of problem reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BusCatalogue.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// The sample holds four ways a message is shouted or named and four bindings. It also has two
// traps for a plain text search: a shout inside a comment, and a string with two slashes in front
// of a real message.
constexpr const char* kSource = R"(
void Dice::roll() {
    shout(ZV_MSG("RollDone"), 3);
    zvObject::shout(ZV_MSG("PlaySound"), "dice");
    zv::shout("ShowCard", "payday");
    // shout(ZV_MSG("OnlyInAComment"));
    log("a text with // inside", ZV_MSG("AfterAString"));
}
void Board::bind(zv::Binder<Board>& b) {
    b.ZV_METHOD(Board, onRollDone)
        .method<&Board::onSoundPlayed>("onPlaySound")
        .method<static_cast<void (Board::*)(int)>(&Board::x)>("onAfterAString")
        .method<&Board::ticks>("$tick_onUpdate");
}
)";

TEST(BusCatalogueTest, ShoutsAndHandlersAreFoundWhereTheCodeBindsThem) {
    std::vector<std::string> errors;
    // The empty catalogue lists nothing, so a shout without a handler must come out as a problem.
    zvcheck::BusCatalogue c = zvcheck::BusCatalogue::parse("", errors);
    c.scanText(kSource);
    // OnlyInAComment must be absent. AfterAString must be present, which fails if the slashes
    // inside the string are taken for the start of a comment.
    EXPECT_THAT(c.shouted(), UnorderedElementsAre("RollDone", "PlaySound", "ShowCard", "AfterAString"));
    // Handler names lose their leading "on", so onRollDone hears RollDone. The "$tick_onUpdate"
    // binding does not count as hearing a message.
    EXPECT_THAT(c.heard(), UnorderedElementsAre("RollDone", "PlaySound", "AfterAString"));
    ASSERT_EQ(c.problems().size(), 1u);
    EXPECT_THAT(c.problems()[0], ::testing::StartsWith("ShowCard is shouted and nobody hears it"));
}

TEST(BusCatalogueTest, ListedMessagesPassAndStaleEntriesAreReported) {
    std::vector<std::string> errors;
    zvcheck::BusCatalogue c = zvcheck::BusCatalogue::parse(R"(# notes
[by design]
Gone        nothing shouts this any more
[to be built]
ShowCard    GameScreen
RollDone    BoardWidget, now built
)", errors);
    EXPECT_THAT(errors, IsEmpty());
    c.scanText(kSource);
    EXPECT_THAT(c.problems(), ElementsAre("line 3: Gone is shouted by nothing: take it off the list",
                                          "line 6: RollDone is heard now: take it off the list"));
    EXPECT_EQ(c.listed().at("ShowCard").note, "GameScreen");
    EXPECT_EQ(c.listed().at("ShowCard").list, zvcheck::BusCatalogue::List::ToBeBuilt);
}

TEST(BusCatalogueTest, MalformedCataloguesAreErrors) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"ShowCard GameScreen\n", "line 1: an entry before the first section"},
        {"[by design]\nShowCard\n", "line 2: not a message name and a note: ShowCard"},
        {"[by design]\nShowCard a\n[to be built]\nShowCard b\n", "line 4: ShowCard is listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> errors;
        zvcheck::BusCatalogue::parse(c.text, errors);
        EXPECT_THAT(errors, ElementsAre(c.error));
    }
}

}  // namespace
