// A hidden card dialog is recycled with the nodes it built: the next card must show exactly what a
// dialog built afresh shows, whatever the card before it left behind (typed amounts, the stepper,
// the banner, tints, moved texts, a pending bot decision, an open amount dialog, the winner).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "models/Player.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/tools/zvSceneT.h"
#include "widgets/game/AmountDialog.h"
#include "widgets/game/CardFacesForTests.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/TableFixture.h"
#include "widgets/game/cards/CardFaces.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvActionT.h"

namespace {
constexpr double kTick = 1000.0 / 30 + 1;

zv::Record shareCard() {
    return zv::Record{{"title", "Zelvane Labs (ZLV)"}, {"copy1", "Shares of a maker of turtle robots."},
                      {"type", "stock"},   {"key", "ZLV"},
                      {"cost", 5.0},       {"moneyflux", 0.0},
                      {"traderange", "Trading range: $5 to $40"}, {"queue", "false"}};
}

/// Where a node stands among its parent's children, or "off".
template <class C, class N>
std::string place(const C* parent, const N* self) {
    // A node without a parent and a node its parent does not list read differently, so a dialog
    // that detached a node never compares equal to one that left it half attached.
    if (!parent) return "off";
    for (size_t i = 0; i < parent->children().size(); ++i)
        if (parent->children()[i].get() == self) return "at " + std::to_string(i);
    return "lost";
}
}  // namespace

// Seat 0 is the human and seat 1 the bot in these tests. The comparison relies on look(), which
// turns the whole dialog into lines of text, and on hide(), which has to let a tick pass before
// the pool holds the dialog.
class CardRecyclingTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        party({"player", "bot"});
    }
    void show(const std::string& kind, Player* p = nullptr, zv::Value target = zv::Value()) {
        zv::shout(ZV_MSG("ShowCard"), kind, p ? zv::Value(static_cast<const zvObject*>(p)) : zv::Value(), target);
    }
    void hide() {
        zv::shout(ZV_MSG("HideCard"));
        advance(kTick);  // the hidden dialog goes back to its pool at the end of the tick
    }

    /// Everything a player or a caller can see of the dialog: every node (where it stands, its
    /// visibility, alpha, place, texts, colours and picture) and the fields, state, pending calls.
    std::vector<std::string> look() {
        // Lines follow the order in which the nodes were created, so two looks can be compared
        // index by index. A node created once more or once less shifts the lines after it and
        // changes their number.
        std::vector<std::string> out;
        CardWidget* w = card();
        if (!w) return {"no dialog"};
        for (zvAttachable* a : w->scene->_createdObjects) {
            auto* n = dynamic_cast<tnSceneNode*>(a->asAttachedObject());
            if (!n) continue;
            std::ostringstream s;
            s << n->nid() << ' ' << n->visible() << ' ' << n->alpha() << ' ' << n->x() << ',' << n->y() << ' '
              << n->scaleX();
            // Nodes drawn by the GPU keep their content in gpuContent, the others in content, so
            // each kind is asked for its own parent.
            if (auto* g = dynamic_cast<tnGpuSceneNode*>(n)) {
                const auto& c = g->gpuContent();
                s << ' ' << (c ? place(c->parent(), c.get()) : "none");
            } else {
                const auto& c = n->content();
                s << ' ' << (c ? place(c->parent(), c.get()) : "none");
            }
            if (auto* t = dynamic_cast<tnGpuTextNode*>(n); t && t->field())
                s << " text '" << t->text() << "' " << t->field()->color << ' ' << t->size();
            if (auto* p = dynamic_cast<tnGpuSpriteNode*>(n); p && p->image()) s << " tint " << p->image()->color;
            if (auto* i = dynamic_cast<tnGpuAnimatedSpriteNode*>(n); i && i->image() && i->image()->texture)
                s << " picture " << i->image()->texture->id() << ' ' << i->image()->texture->width() << ' '
                  << i->image()->region.x << ','
                  << i->image()->region.y << ' ' << i->image()->imageWidth << ' ' << i->image()->color;
            if (auto* f = dynamic_cast<tnNativeTextNode*>(n)) s << " typed '" << f->text() << "'";
            out.push_back(s.str());
        }
        std::ostringstream f;
        // The last line holds what no node shows: the card's data, the flags, the typed amount,
        // the state and the number of pending delayed calls. A bot decision left over from an
        // earlier card would show up in that number.
        f << "card " << zv::Value(w->cardData).toString() << " loan " << w->loan << " last " << w->lastCard
          << " spectate " << w->spectate << " picked " << zv::Value(w->statementSelectionData).toString()
          << " shown " << w->displayedType << " input " << w->inputAmount << " clickable " << w->cardClickable
          << " dialog " << w->useNativeDialog << ' ' << w->_amount << ' ' << (w->dialog() != nullptr) << " winner '"
          << w->winner << "' state " << w->activeState() << " pending " << w->action()->pending();
        out.push_back(f.str());
        return out;
    }
    // The test faces are registered when the fixture is built and leave with it, so they cover the
    // shipped faces for the length of one test.
    const CardFaces::Group faces{"test", testfaces::kRows};
};

// Each case shows its second card twice, first on a dialog built afresh and then on the same
// dialog after another card has used it, and expects both looks to be equal line by line.
TEST_F(CardRecyclingTest, TheNextCardShowsNothingOfTheCardBeforeIt) {
    Player* ann = player(0);
    Player* bot = player(1);
    ann->setLoan(6000);
    ann->setCash(20000);
    const auto shareCount = [=, this] {
        // The end card comes first because it names Ann; the two cards after it pass no player of
        // their own.
        show("endcard", ann);
        show("smalldeal", nullptr, zv::Value(shareCard()));
        show("stockBuyCard");
    };
    struct Case {
        const char* name;
        int amountDialog;  // the amount entry the device uses
        std::function<void()> before;
        std::function<void()> after;
    };
    const Case cases[] = {
        {"a typed share count and the banner, then the end card", 0,
         [&] {
             shareCount();
             retype(card()->scene->node("buySharesAmount"), "37");
             zv::shout(ZV_MSG("ShowQueueCardMessage"));
             zv::shout(ZV_MSG("ShowQueueTop"));
         },
         [&] { show("endcard", ann); }},
        {"a bot's card with its decision pending, then a human's", 0, [&] { show("skip", bot); },
         [&] { show("endcard", ann); }},
        {"the borrow stepper stepped up, then borrowing again", 0,
         [&] {
             show("endcard", ann);
             show("borrow");
             for (int i = 0; i < 3; ++i) ASSERT_TRUE(clickNode("upbtn"));
         },
         [&] {
             show("endcard", ann);
             show("borrow");
         }},
        {"repaying the bank loan, then a share count", 0,
         [&] {
             show("endcard", ann);
             show("payoff", nullptr, zv::Value("loan"));
         },
         shareCount},
        {"a long title, another icon and a tint, then the skip card", 0,
         [&] {
             show("endcard", ann);
             zv::shout(ZV_MSG("UpdateDreamCard"), "payday", "A dream with a title long enough for two lines",
                       "and a text under it");
             card()->tintFace(0x123456);
         },
         [&] { show("skip", ann); }},
        {"an open amount dialog, then borrowing", 1,
         [&] {
             show("endcard", ann);
             show("borrow");
             ASSERT_TRUE(clickOn(card()->scene->node("borrowMobileButton")));
             ASSERT_NE(card()->dialog(), nullptr);
         },
         [&] {
             show("endcard", ann);
             show("borrow");
         }},
        {"the skip card, then the skip card again (its icon is drawn again on the new life)", 0,
         [&] { show("skip", ann); }, [&] { show("skip", ann); }},
        {"the winner's card, then the end card", 0,
         [&] {
             zv::shout(ZV_MSG("Winner"), "Ann");
             show("passivewin", ann);
         },
         [&] { show("endcard", ann); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWidget::setAmountDialogSupport(c.amountDialog);
        // What a dialog built afresh shows for the second card.
        zv::shout(ZV_MSG("HideCard"));
        advance(kTick);
        // The dialog has to be back in the pool before the flush, hence the hide and the tick
        // above. With the pool emptied, the next card must construct its dialog, which gives the
        // reference look.
        zvFactory::flush(CardWidget::staticClass());
        c.after();
        ASSERT_NE(card(), nullptr);
        const CardWidget* built = card();
        const std::vector<std::string> fresh = look();
        hide();

        c.before();
        // Equal addresses prove that the dialog came out of the pool. Had a new one been
        // constructed, the comparison below would pass without testing any recycling.
        ASSERT_EQ(card(), built) << "the first card reuses the dialog";
        hide();
        EXPECT_EQ(card(), nullptr);
        // Emptied here so that the press looked for at the end can come only from the time of the
        // second card.
        rec->clear();
        c.after();
        ASSERT_EQ(card(), built) << "the second card reuses it again";
        const std::vector<std::string> again = look();
        // Checked before the loop, which indexes both lists by the length of the first.
        ASSERT_EQ(again.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(again[i], fresh[i]);
        // Two seconds give a bot decision left pending by the first card the time to fire. Both
        // looks were taken before this, so the wait cannot disturb them.
        advance(2000);
        EXPECT_FALSE(rec->saw("CardClick skip buyBtn")) << "no decision of the card before";
        EXPECT_EQ(card()->dialog(), nullptr);
    }
}

// The way of entering amounts is changed while the dialog lies in the pool. The object that comes
// out is the same one, but its nodes have to match the new setting.
TEST_F(CardRecyclingTest, ARecycledDialogHearsNothingAndIsBuiltAgainForTheOtherAmountEntry) {
    show("endcard", player(0));
    const CardWidget* first = card();
    hide();
    EXPECT_EQ(zvFactory::poolSize(CardWidget::staticClass()), 1u);
    zv::shout(ZV_MSG("ShowQueueTop"));  // nobody listens while no dialog is alive
    zv::shout(ZV_MSG("Winner"), "Ann");
    CardWidget::setAmountDialogSupport(1);
    show("endcard", player(0));
    // The address stays the same although the nodes are new: rebuilding happens inside the pooled
    // object, so node pointers kept from an earlier life must not be used again.
    ASSERT_EQ(card(), first);
    EXPECT_EQ(card()->winner, "");
    EXPECT_FALSE(card()->scene->node("queueTop")->visible());
    EXPECT_TRUE(card()->useNativeDialog);
    EXPECT_NE(card()->scene->node("borrowMobileButton"), nullptr) << "built again with the hit box of the dialog";
    // With the amount dialog in use the amount is no field to type into, so the node has another
    // type than in the typed form.
    EXPECT_EQ(dynamic_cast<tnNativeTextNode*>(card()->scene->node("borrowAmount")), nullptr);
    ASSERT_TRUE(clickNode("passBtn")) << "the input rectangles made again take presses";
    EXPECT_TRUE(rec->saw("EndTurn"));
}

// The card's picture holds a texture of the ui atlas. A pooled dialog therefore has to notice that
// the atlas was unloaded or loaded while it was hidden, and the test reads this from whether the
// card sprite has a texture.
TEST_F(CardRecyclingTest, AnAtlasGoneOrBackBetweenTwoCardsBuildsTheDialogAgain) {
    const auto picture = [this]() -> const zvp::g2d::Texture* {
        auto* s = dynamic_cast<tnGpuSpriteNode*>(card()->scene->node("card"));
        // Null stands for a missing sprite, a sprite without an image and an image without a
        // texture alike.
        return s && s->image() ? s->image()->texture.get() : nullptr;
    };
    show("endcard", player(0));
    const CardWidget* first = card();
    const zvp::g2d::Texture* drawn = picture();
    ASSERT_NE(drawn, nullptr) << "the card's picture comes from the ui atlas";
    hide();
    struct Step {
        const char* name;
        std::function<void()> between;
        bool pictured;
    };
    // The steps build on each other and cannot be reordered: the third expects no picture because
    // the second unloaded the atlas, and the fourth brings it back.
    const Step steps[] = {
        {"nothing changed", [] {}, true},
        {"the ui atlas unloaded", [] { tnGpuTextureLibrary::unloadTexture("ui"); }, false},
        {"nothing changed since", [] {}, false},
        {"the ui atlas loaded again",
         [this] {
             tnGpuTextureLibrary::loadTexture("ui");
             // Loading finishes over later ticks, so time is advanced until the atlas is there,
             // for 100 ticks or about 3.4 seconds at the longest.
             for (int i = 0; i < 100 && !tnGpuTextureLibrary::isLoaded("ui"); ++i) advance(kTick);
             ASSERT_TRUE(tnGpuTextureLibrary::isLoaded("ui"));
         },
         true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.between();
        show("endcard", player(0));
        ASSERT_EQ(card(), first) << "the pooled dialog";
        EXPECT_EQ(picture() != nullptr, s.pictured);
        // The texture's address is compared for the first step alone, since an atlas loaded again
        // may be another object.
        if (std::string(s.name) == "nothing changed") {
            EXPECT_EQ(picture(), drawn) << "kept as built";
        }
        hide();
    }
}
