// The card dialog beside the open statement sheet, under the badges and above the log panel at
// 1024 x 768: after the real layout, the card and its button tray leave the sheet's figures, the
// badges' status tags and the log panel's title, button and chat field in view, every button that
// stands lies on the card or on its tray, and the shared-opportunity banner's words show between
// the badges and the card. Reached as a player reaches it: the card comes up, the sheet opens by
// its tab or by the card, the log panel by its button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/GameSession.h"
#include "models/Player.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/NativeTextField.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/tnGpuSceneNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/tools/zvSceneT.h"
#include "widgets/game/CardWidget.h"
#include "views/HeaderElement.h"
#include "widgets/game/FooterWidget.h"
#include "widgets/game/HeaderWidget.h"
#include "widgets/game/StatementSheetWidget.h"
#include "widgets/game/TableFixture.h"
#include "zelvane/core/zvFactory.h"

namespace {

zv::Record heldShare() {
    return zv::Record{{"title", "Zelvane Labs (ZLV)"}, {"copy1", "Shares of a maker of turtle robots."},
                      {"type", "stock"},   {"key", "ZLV"},
                      {"cost", 5.0},       {"moneyflux", 0.0},
                      {"traderange", "Trading range: $5 to $40"}, {"queue", "false"}};
}

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool meets(const Box& o) const { return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool holds(const Box& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x0 << ", " << b.y0 << ") to (" << b.x1 << ", " << b.y1 << ")";
}

/// Where a GPU node draws on the stage, through every transform above it.
Box stageBox(const tnSceneNode* n) {
    const auto* g = dynamic_cast<const tnGpuSceneNode*>(n);
    if (!g || !g->gpuContent()) return {};
    const zvp::g2d::Node* node = g->gpuContent().get();
    zvp::Matrix m = node->localMatrix();
    for (const zvp::g2d::Node* p = node->parent(); p; p = p->parent()) m = p->localMatrix() * m;
    zvp::BoundsOf<zvp::RectF> b;
    b.add(m, node->localBounds());
    const zvp::RectF r = b.rect();
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

/// Attached to the stage, shown and not fully transparent.
bool drawn(const tnSceneNode* n) {
    const auto* g = dynamic_cast<const tnGpuSceneNode*>(n);
    if (!g || !g->gpuContent() || !g->gpuContent()->parent()) return false;
    for (const zvp::g2d::Node* p = g->gpuContent().get(); p; p = p->parent())
        if (!p->visible || p->alpha <= 0) return false;
    return true;
}

}  // namespace

class CardLayoutTest : public TableFixture {
protected:
    void SetUp() override {
        GameSession::onlineGameSession = false;
        if (!start(true)) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        rec->scene->createGpuSpriteNode("bkg")->usingTextureFromLibraryAtlas("background_01", "bkg_01")->attach("background");
    }
    void TearDown() override {
        GameSession::onlineGameSession = false;
        TableFixture::TearDown();
    }
    static StatementSheetWidget* sheet() {
        return dynamic_cast<StatementSheetWidget*>(zvFactory::singletonOf(StatementSheetWidget::staticClass()));
    }
    static FooterWidget* footer() {
        return dynamic_cast<FooterWidget*>(zvFactory::singletonOf(FooterWidget::staticClass()));
    }
    Box cardBox(const char* id) const { return stageBox(card()->scene->node(id)); }
    /// The option and bank buttons that stand on the card now.
    std::vector<std::string> standing() const {
        std::vector<std::string> out;
        for (const char* id : {"buyBtn", "sellBtn", "passBtn", "repay", "borrow"})
            if (drawn(card()->scene->node(id))) out.push_back(id);
        return out;
    }
    /// The sheet's figures, titles and section bands as they stand now; the paper and its tab aside,
    /// which the card may lie on.
    std::vector<std::pair<std::string, Box>> sheetContent() const {
        std::vector<std::pair<std::string, Box>> out;
        for (const char* id : {"totalIncomeAmount", "totalExpensesAmount", "moneyfluxAmount", "cashAmount",
                               "totalIncomeHeaderTitle", "paydayTitle", "cashHeaderTitle", "line", "incomeHeader",
                               "expensesHeader", "assetHeader", "liabilitiesHeader", "liabilitiesHeaderTitle",
                               "progressBarBackground", "totalExpensesBar", "goalText"}) {
            tnSceneNode* n = sheet()->scene->node(id);
            if (drawn(n)) out.emplace_back(id, stageBox(n));
        }
        return out;
    }
};

TEST_F(CardLayoutTest, TheCardWithTheMostButtonsLeavesTheOpenSheetAndTheLogPanelInView) {
    struct Case {
        const char* name;
        const char* kind;
        bool shares;        // the player holds shares of the card's company, so it offers selling
        int32_t charity;    // charity turns left: the start of a turn offers a choice of dice
        bool openByTab;     // the player opens the sheet; else the card opens it
        size_t buttons;
    } cases[] = {
        {"start of turn with a choice of dice and the bank", "startturn", false, 3, true, 4},
        {"share offer to buy, sell or pass", "smalldeal", true, 0, false, 3},
    };
    // Six seats, so that badges stand above the card too.
    party({"player", "bot", "bot", "bot", "bot", "bot"});
    zv::shout(ZV_MSG("SetupBoard"));
    // The two badges at the right wear their status tags.
    for (size_t i : {4u, 5u}) player(i)->setDownsizeCount(2);
    zv::shout(ZV_MSG("RefreshHeader"));
    advance(1000);
    Player* p = player(0);
    ASSERT_NE(p, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p->setCharityCount(c.charity);
        if (c.shares) zv::shout(ZV_MSG("AttemptDealPurchase"), heldShare(), 5);
        zv::shout(ZV_MSG("UpdateStatementSheet"), static_cast<zvObject*>(p));
        zv::shout(ZV_MSG("HideCard"));
        zv::shout(ZV_MSG("ShowCard"), c.kind, zv::Value(static_cast<const zvObject*>(p)),
                  c.shares ? zv::Value(heldShare()) : zv::Value());
        ASSERT_NE(card(), nullptr);
        ASSERT_NE(sheet(), nullptr);
        if (c.openByTab) {
            ASSERT_FALSE(sheet()->opened()) << "the start of a turn leaves the sheet closed";
            ASSERT_TRUE(clickOn(sheet()->scene->node("openHit")));
        }
        advance(1200);  // the sheet's and the card's slides end
        ASSERT_TRUE(sheet()->opened());
        const std::string shot = screenshot(std::string("layout_") + c.kind);
        SCOPED_TRACE(shot);

        const Box paper = cardBox("card"), tray = cardBox("cardDropDown");
        ASSERT_FALSE(paper.empty());
        ASSERT_FALSE(tray.empty());
        EXPECT_TRUE((Box{0, 0, 1024, 768}.holds(paper))) << "the card stays on the screen: " << paper;
        const auto content = sheetContent();
        EXPECT_GT(content.size(), 10u) << "the sheet shows its figures";
        for (const auto& [id, box] : content) {
            EXPECT_FALSE(paper.meets(box)) << "the card covers the sheet's " << id << " " << box << " with " << paper;
            EXPECT_FALSE(tray.meets(box)) << "the tray covers the sheet's " << id << " " << box << " with " << tray;
        }

        // The badges' status tags hang down to the card's paper, which begins 2 units into its picture.
        auto* header = dynamic_cast<HeaderWidget*>(zvFactory::singletonOf(HeaderWidget::staticClass()));
        ASSERT_NE(header, nullptr);
        const Box cardPaper{paper.x0, paper.y0 + 2, paper.x1, paper.y1};
        size_t tags = 0;
        for (HeaderElement* badge : header->badges()) {
            tnSceneNode* tag = badge->scene->node("playerStatusTag");
            if (!drawn(tag)) continue;
            ++tags;
            EXPECT_FALSE(cardPaper.meets(stageBox(tag))) << "the card covers a status tag " << stageBox(tag);
        }
        EXPECT_EQ(tags, 3u) << "the player's own and the two at the right";

        // Closed, the log panel shows its top edge with the title and its button under the tray.
        ASSERT_NE(footer(), nullptr);
        // The pictures' margins: the panel's paper begins 6 units into its picture, the tray's
        // shadow takes the last 6 rows of its own.
        const Box trayPaper{tray.x0, tray.y0, tray.x1, tray.y1 - 6};
        const struct {
            const char* id;
            float margin;
        } parts[] = {{"gameChatHistory", 6}, {"chatTitleText", 0}, {"chatSend", 0}};
        for (const auto& part : parts) {
            const Box b = stageBox(footer()->scene->node(part.id));
            const Box shown{b.x0, b.y0 + part.margin, b.x1, std::min(b.y1, 768.f)};
            EXPECT_FALSE(trayPaper.meets(shown)) << "the tray covers the footer's " << part.id << " " << shown << " with " << tray;
            EXPECT_FALSE(paper.meets(shown)) << "the card covers the footer's " << part.id << " " << shown;
        }

        const std::vector<std::string> ids = standing();
        EXPECT_EQ(ids.size(), c.buttons);
        std::vector<Box> boxes;
        for (const std::string& id : ids) {
            const Box b = cardBox(id.c_str());
            const bool option = id.size() > 3 && id.compare(id.size() - 3, 3, "Btn") == 0;
            // An option button lies on the tray below the card; a bank button on the card.
            if (option) {
                EXPECT_TRUE(tray.holds(b)) << id << " " << b << " off its tray " << tray;
                EXPECT_GE(b.y0, paper.y1 - 2) << id << " " << b << " under the card " << paper;
            } else {
                EXPECT_TRUE(paper.holds(b)) << id << " " << b << " off the card " << paper;
            }
            for (size_t i = 0; i < boxes.size(); ++i) EXPECT_FALSE(b.meets(boxes[i])) << id << " on " << ids[i];
            boxes.push_back(b);
        }
        // The first button takes a press at its place on the screen.
        ASSERT_FALSE(ids.empty());
        rec->clear();
        ASSERT_TRUE(clickNode(ids.front()));
        EXPECT_TRUE(rec->saw("PlaySound click")) << ids.front();
        zv::shout(ZV_MSG("HideCard"));
        zv::shout(ZV_MSG("HideSheet"));
        advance(800);
    }
}

TEST_F(CardLayoutTest, TheOpenLogPanelKeepsItsChatFieldClearOfTheCardOnlineAndHasNoneAtHome) {
    struct Case {
        const char* name;
        bool online;
    } cases[] = {{"a game on this device", false}, {"an online game", true}};
    party({"player", "bot"});
    Player* p = player(0);
    ASSERT_NE(p, nullptr);
    zv::shout(ZV_MSG("UpdateStatementSheet"), static_cast<zvObject*>(p));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession::onlineGameSession = c.online;
        zv::shout(ZV_MSG("HideCard"));
        zv::shout(ZV_MSG("ShowCard"), "smalldeal", zv::Value(static_cast<const zvObject*>(p)), zv::Value(heldShare()));
        ASSERT_NE(card(), nullptr);
        ASSERT_NE(footer(), nullptr);
        ASSERT_TRUE(clickOn(footer()->scene->node("ichatSend"))) << "the log panel's button shows below the tray";
        advance(800);
        ASSERT_TRUE(footer()->isOpen());
        const std::string shot = screenshot(std::string("layout_log_open_") + (c.online ? "online" : "local"));
        SCOPED_TRACE(shot);
        tnNativeTextNode* field = footer()->chatField();
        ASSERT_NE(field, nullptr);
        float x = 0, y = 0, w = 0, h = 0;
        const bool shown = stageRect(field, x, y, w, h) && field->field() && field->field()->visible && y < 768;
        EXPECT_EQ(shown, c.online) << "only online play has a chat field";
        if (shown) {
            const Box box{x, y, x + w, y + h};
            const Box tray = cardBox("cardDropDown");
            EXPECT_FALSE((Box{tray.x0, tray.y0, tray.x1, tray.y1 - 6}.meets(box))) << "the tray covers the chat field " << box;
            EXPECT_FALSE(cardBox("card").meets(box)) << "the card covers the chat field " << box;
            // The field takes a press where it shows and what is typed there.
            ASSERT_TRUE(clickOn(field));
            type("Good luck");
            EXPECT_NE(footer()->chatField()->field()->text.find("Good luck"), std::string::npos);
        }
        ASSERT_TRUE(clickOn(footer()->scene->node("ichatSend")));
        advance(600);
        EXPECT_FALSE(footer()->isOpen());
    }
}

TEST_F(CardLayoutTest, TheSharedOpportunityBannerShowsItsWordsBetweenTheBadgesAndTheCard) {
    // A watching device of six seats: another device's market card, then a shared card queued here.
    party({"remote", "player", "bot", "bot", "bot", "bot"});
    zv::shout(ZV_MSG("SetupBoard"));
    advance(1000);
    zv::shout(ZV_MSG("ShowSpectateCard"), "market", 3);
    zv::shout(ZV_MSG("ShowQueueCardMessage"));
    advance(600);
    ASSERT_NE(card(), nullptr);
    const std::string shot = screenshot("layout_shared_banner");
    SCOPED_TRACE(shot);
    ASSERT_TRUE(drawn(card()->scene->node("queueTop")));
    ASSERT_TRUE(drawn(card()->scene->node("queueTopText")));
    const Box paper = cardBox("card"), banner = cardBox("queueTop"), words = cardBox("queueTopText");
    const float middle = (words.y0 + words.y1) / 2;
    // The card's paper begins 2 units into its picture; a line of 20-unit type needs 8 either side of its middle.
    EXPECT_LE(middle + 8, paper.y0 + 2) << "the banner's words show above the card " << words << " " << paper;
    EXPECT_GE(middle - 8, banner.y0) << "and on the banner " << banner;
}
