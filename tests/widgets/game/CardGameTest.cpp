// A whole game in the offscreen window, played from the dream choice to a win by presses on the
// turn and life-event cards at their on-screen places. Cards whose faces this game does not draw
// yet (deals, investments, dreams, the market, loans, bankruptcy) are answered by the test's own
// script with the messages those cards send. Pictures of the cards are saved on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "models/BoardTracks.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "screens/GameScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/tnSceneNode.h"
#include "tarnelle/tools/zvSceneT.h"
#include "widgets/game/CardPlay.h"
#include "widgets/game/CardWidget.h"
#include "widgets/game/TableFixture.h"
#include "widgets/game/cards/CardFaces.h"

namespace {
double num(const zv::Record& r, const char* key) { return r ? r.get(key).toNumber() : 0; }
std::string text(const zv::Record& r, const char* key) {
    const zv::Value v = r ? r.get(key) : zv::Value();
    return v.isText() ? v.text() : std::string();
}
void click(const std::string& kind, const std::string& button, const zv::Value& card = zv::Value()) {
    zv::shout(ZV_MSG("CardClick"), kind, button, card);
}
}  // namespace

class CardGameTest : public TableFixture {
protected:
    void SetUp() override {
        if (!start(true)) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        rec->scene->createGpuSpriteNode("bkg")->usingTextureFromLibraryAtlas("background_01", "bkg_01")->attach("background");
        play = zv::create<PlayRecorder>();
        table = zv::create<PlayTable>();
    }
    static GameSession* session() { return dynamic_cast<GameSession*>(GameSession::staticClass().singleton); }
    Player* active() { return session() ? session()->activePlayer() : nullptr; }

    /// The button this game presses on one of the cards it plays.
    std::string choose(const std::string& st) {
        CardWidget* w = card();
        const auto can = [w](const char* b) { return w->pressable(b); };
        if (st == "startTurnCard") return can("sellBtn") ? "sellBtn" : "buyBtn";  // two dice while charity lasts
        if (st == "endCard") return "passBtn";
        if (st == "charityCard" || st == "doodadCard") return can("buyBtn") ? "buyBtn" : "passBtn";
        if (st == "specialDoodadCard") return "passBtn";  // on credit
        // Any other card: the first button it offers (a market card offers only its done button).
        for (const char* b : {"buyBtn", "passBtn", "sellBtn"})
            if (can(b)) return b;
        return "";  // nothing to press yet (a roll still to come)
    }

    /// What the cards without a face of this game send, decided simply.
    void answerForeign(const std::string& kind, const zv::Value& target) {
        Player* p = active();
        CardWidget* w = card();
        if (!p || !w) return;
        if (kind == "deal" && !p->fastTrack()) {
            // Big deals bought while the cash covers their down payment build the passive income.
            const zv::Values r = zv::shout(ZV_MSG("GetCard"), "bigdeal");
            const zv::Record deal = r.empty() ? zv::Record(nullptr) : r[0]["card"].asRecord();
            if (deal && p->cash() >= num(deal, "downpay") + 1000) {
                ++bought;
                zv::shout(ZV_MSG("AttemptDealPurchase"), deal, 1);
            } else {
                click("bigdeal", "passBtn", zv::Value(deal));
            }
        } else if (kind == "deal") {
            const zv::Record s = BoardTracks::spaceRecord(target.toInt());
            const bool open = s && zv::shout(ZV_MSG("IsInvestmentAvailable"), s).at(0).toBool();
            if (open && p->cash() >= num(s, "cost")) {
                ++bought;
                zv::shout(ZV_MSG("PurchaseInvestment"), s);
                zv::shout(ZV_MSG("AttemptDealPurchase"), s, 1);
            } else {
                click("investment", "passBtn", zv::Value(s));
            }
        } else if (kind == "dream") {
            const zv::Record s = BoardTracks::spaceRecord(target.toInt());
            const double price = num(s, "cost") * std::max(1, p->dreamCostMultiplier());
            if (s && zv::numberToString(num(s, "id")) == p->dream() && p->cash() >= price) {
                zv::shout(ZV_MSG("AttemptDealPurchase"), s, 1);
            } else {
                click("dream", "passBtn", zv::Value(s));
            }
        } else if (kind == "market") {
            const zv::Record m = w->cardData;
            const std::string type = text(m, "type");
            const bool must = type == "startup" || type == "lose" || type == "sellmultiply" || type == "fee";
            click(must ? "marketmust" : "market", must ? "buyBtn" : "passBtn", zv::Value(m));
        } else if (kind == "loan") {
            // Yes to the loan, then the card it was for again, as the loan card does.
            zv::shout(ZV_MSG("AttemptBorrow"), w->loan);
            zv::shout(ZV_MSG("ShowCard"), w->lastCard, zv::Value(static_cast<const zvObject*>(p)),
                      zv::Value(w->cardData));
        } else if (kind == "bankrupt" || kind == "bankruptLoseCard") {
            zv::shout(ZV_MSG("GameOver"));
        } else {
            ADD_FAILURE() << "no answer for " << kind;
        }
    }

    PlayRecorder* play = nullptr;
    PlayTable* table = nullptr;
    int bought = 0;
};

TEST_F(CardGameTest, AGameFromTheDreamChoiceToAWinIsPlayedOnTheCards) {
    party({"player", "player"}, true);
    Player* first = player(0);
    Player* second = player(1);
    ASSERT_NE(first, nullptr);
    // Savings enough to buy into the deals the script takes.
    first->setCash(400000);

    std::map<std::string, int> pressed;  // presses per card state
    std::set<std::string> shots;
    const auto shoot = [&](const std::string& name) {
        if (shots.insert(name).second) {
            drawFrame();
            screenshot(name);
        }
    };
    int32_t handled = 0;
    bool paydaySeen = false;
    bool won = false;
    std::string winState;
    for (int step = 0; step < 60000 && !won; ++step) {
        advance(100);
        CardWidget* w = card();
        if (!w || play->shows == handled || !w->cardClickable) continue;
        handled = play->shows;
        const std::string st = state();
        if (!CardFaces::face(st)) {
            answerForeign(play->lastKind, play->lastTarget);
            continue;
        }
        if (st == "startGameCard") {
            ASSERT_TRUE(clickNode("rightButton"));
            ASSERT_TRUE(clickNode("leftButton"));
            ASSERT_TRUE(clickNode("rightButton"));
            shoot("card_dream_choice");
        }
        if (st == "startTurnCard") shoot("card_start_turn");
        if (st == "startTurnCard" && w->player() && w->player()->fastTrack()) shoot("card_start_turn_fast_track");
        if (st == "doodadCard") shoot("card_doodad");
        if (st == "specialDoodadCard") shoot("card_doodad_on_credit");
        if (st == "charityCard") shoot("card_charity");
        if (st == "enterFastTrackCard") {
            shoot("card_fast_track");
            // Past the rat race the test gives the means to buy on the fast track.
            if (w->player()) w->player()->setCash(w->player()->cash() + 2000000);
        }
        if (st == "endCard" && play->saw("ShowPayday payday") && !paydaySeen) {
            paydaySeen = true;
            shoot("card_end_after_payday");
        }
        if (st == "winDreamCard" || st == "winPassiveCard") {
            shoot("card_win");
            winState = st;
            won = true;
            break;
        }
        const std::string button = choose(st);
        if (button.empty()) {
            // The chance die of an investment: the table has no dice scene, so the test throws it.
            if (st == "investmentRollCard") {
                zv::shout(ZV_MSG("ChanceRollResults"), 6);
                handled = -1;  // look at this card again once it offers a button
            } else {
                answerForeign(play->lastKind, play->lastTarget);  // a card that offers nothing to press
            }
            continue;
        }
        ASSERT_TRUE(clickNode(button)) << st << " " << button;
        ++pressed[st];
    }
    if (!won) {
        std::string tail;
        for (size_t i = rec->seen.size() > 30 ? rec->seen.size() - 30 : 0; i < rec->seen.size(); ++i) tail += rec->seen[i] + "\n";
        ADD_FAILURE() << "stopped at " << state() << " after " << play->lastKind << "\n" << tail;
    }
    ASSERT_TRUE(won) << "turns played: " << pressed["startTurnCard"] << ", deals bought " << bought;
    EXPECT_GT(pressed["startGameCard"], 1) << "both players chose a dream";
    EXPECT_GT(pressed["startTurnCard"], 2);
    EXPECT_GT(pressed["endCard"], 1);
    EXPECT_EQ(pressed["enterFastTrackCard"] > 0, first->fastTrack() || second->fastTrack());
    Player* winner = card()->player();
    ASSERT_NE(winner, nullptr);
    EXPECT_TRUE(winner->fastTrack());
    EXPECT_TRUE(play->saw("Winner " + winner->playerName()));
    play->clear();
    ASSERT_TRUE(clickNode("buyBtn"));
    EXPECT_TRUE(play->saw("FlowAlert exitGame"));
    std::string played;
    for (const auto& [st, n] : pressed) played += st + " " + std::to_string(n) + "; ";
    std::cout << "[ played   ] " << played << "won on " << winState << "\n";
}

// ---- pictures of single cards as a player sees them

TEST_F(CardGameTest, TheLifeAndTurnCardsAsAPlayerSeesThem) {
    party({"player", "player"});
    Player* p = player(0);
    const auto paper = [](uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 180; };
    const auto buttonPaper = [&](const char* id) {
        float x = 0, y = 0, w = 0, h = 0;
        if (!stageRect(card()->scene->node(std::string("i") + id), x, y, w, h)) return false;
        return paper(pixel(static_cast<int>(x + 12), static_cast<int>(y + h / 2)));
    };
    struct Shot {
        const char* name;
        const char* kind;
        zv::Record target;
        std::function<void()> before;
        std::vector<const char*> buttons;
    };
    const zv::Record boat{{"title", "НОВАЯ ЛОДКА"},
                          {"cost", 18000.0},
                          {"payment", 340.0},
                          {"copy", "A new boat. Pay cash, or take a boat loan: $1,000 down and $340 a month."}};
    const zv::Record braces{{"title", "Braces for a child"}, {"cost", 1500.0}, {"child", "has"}};
    const Shot shots[] = {
        {"card_start_turn_charity", "startturn", zv::Record(nullptr), [p] { p->setCharityCount(3); },
         {"buyBtn", "sellBtn"}},
        {"card_doodad", "doodad", braces, [p] { p->setChildren(2); }, {"buyBtn"}},
        {"card_doodad_on_credit", "doodad", boat, [p] { p->setCash(20000); }, {"buyBtn", "passBtn"}},
        {"card_baby", "baby", zv::Record(nullptr), [p] { p->setChildren(1); }, {"buyBtn"}},
        {"card_downsized", "downsize", zv::Record(nullptr), [] {}, {"buyBtn"}},
        {"card_quit", "quit", zv::Record(nullptr), [] {}, {"buyBtn", "passBtn"}},
        {"card_everyone_out", "gameover", zv::Record(nullptr), [] {}, {"buyBtn"}},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        s.before();
        zv::shout(ZV_MSG("HideCard"));
        zv::shout(ZV_MSG("ShowCard"), s.kind, zv::Value(static_cast<const zvObject*>(p)),
                  s.target ? zv::Value(s.target) : zv::Value());
        ASSERT_NE(card(), nullptr);
        const std::string shot = screenshot(s.name);
        for (const char* b : s.buttons) EXPECT_TRUE(buttonPaper(b)) << b << " stands on " << shot;
    }
}
