#include <gtest/gtest.h>

#include "models/Player.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/TableFixture.h"
#include "widgets/game/cards/CardFaces.h"

class CardWidgetTest : public TableFixture {};

TEST_F(CardWidgetTest, TheRegisteredFacesAreSound) {
    EXPECT_TRUE(CardFaces::problems().empty()) << ::testing::PrintToString(CardFaces::problems());
    EXPECT_EQ(CardFaces::states().size(), CardFaces::kStateCount);
    EXPECT_NE(CardFaces::face("endCard"), nullptr);
}

TEST_F(CardWidgetTest, TheEndCardIsShownAndItsButtonEndsTheTurn) {
    party({"player", "bot"});
    Player* p = player(0);
    ASSERT_NE(p, nullptr);
    zv::shout(ZV_MSG("ShowCard"), "endcard", p);
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(state(), "endCard");
    EXPECT_TRUE(card()->pressable("passBtn"));
    EXPECT_FALSE(card()->pressable("buyBtn"));
    EXPECT_TRUE(card()->pressable("repay"));
    EXPECT_EQ(card()->text("passText")->text(), "End Turn");
    ASSERT_TRUE(clickNode("passBtn"));
    EXPECT_TRUE(rec->saw("EndTurn"));
    EXPECT_TRUE(rec->saw("PlaySound click"));
}

#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "zelvane/tools/zvSceneT.h"

class CardPictureTest : public TableFixture {
protected:
    void SetUp() override {
        if (!start(true)) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        // The game's background under the table, as the shell shows it for the whole run.
        auto* bg = rec->scene->createGpuSpriteNode("bkg")->usingTextureFromLibraryAtlas("background_01", "bkg_01");
        bg->attach("background");
    }
};

TEST_F(CardPictureTest, EndCard) {
    party({"player", "bot"});
    zv::shout(ZV_MSG("ShowCard"), "endcard", player(0));
    std::printf("%s\n", screenshot("card_end").c_str());
}
