// A whole game of one human and five bots, played as a person plays it: the game booted as its
// executable boots it (its document class, its loaders, the shipped data), in the offscreen window on
// the manual clock, and from then on only runtime input events. The splash is tapped, the seats are
// set by clicks on their frames, Begin is pressed, and every card the human must answer is answered
// by a click on one of the buttons it offers, at the button's place on the stage (typed amounts by
// key events), by a simple fixed policy; the bots play themselves. The game ends (a win, or every
// human out), the end card's button leads back to the party set-up. Pictures are saved on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/Flow.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "platform/Event.h"
#include "screens/PartySetupScreen.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/tnScene.h"
#include "tarnelle/tnSceneNode.h"
#include "widgets/PartyManipulatorWidget.h"
#include "widgets/game/CardWidget.h"
#include "zelvane/core/ClassInfo.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvScreenT.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"

/// What the game tells about its course: turns passed, cards shown, the winner, the flow words.
class GameWatch : public zvElement {
    ZV_CLASS(GameWatch, zvElement)
public:
    int32_t turns = 0;
    int32_t shows = 0;
    std::string lastKind;
    std::string winner;
    std::vector<std::string> words;
    void onNextPlayer() { ++turns; }
    void onShowCard(const std::string& kind, zv::Value, zv::Value) {
        ++shows;
        lastKind = kind;
    }
    void onWinner(const std::string& name) { winner = name; }
    void onFlowAlert(const std::string& word) { words.push_back(word); }
};

ZV_REGISTER(GameWatch, "tests", zv::IListener)

void GameWatch::bind(zv::Binder<GameWatch>& b) {
    b.ZV_METHOD(GameWatch, onNextPlayer)
        .ZV_METHOD(GameWatch, onShowCard)
        .ZV_METHOD(GameWatch, onWinner)
        .ZV_METHOD(GameWatch, onFlowAlert);
}

namespace {

/// A seeded game on a stage of a size.
struct Game {
    uint64_t seed;
    int width, height;
};
// The first game is the one pictured: in it the human wins on a dream. In the others bots win, the
// human on the fast track or still in the rat race; one is played on a wide stage, where the card
// and the footer keep to the right edge and the board stands in the middle.
#if defined(__SANITIZE_ADDRESS__)
const std::vector<Game> kGames = {{9, 1024, 768}};
#else
const std::vector<Game> kGames = {{9, 1024, 768}, {3, 1024, 768}, {6, 1024, 768}, {14, 1366, 768}, {27, 1024, 768}};
#endif
constexpr int32_t kTurnCap = 1500;
/// Game time without a new card, a turn or a press before the game counts as stalled.
constexpr double kStallMs = 60000;
/// How long the human looks at a card before pressing (its slide-in has ended by then).
constexpr double kLookMs = 400;
constexpr double kTickMs = 1000.0 / 30;

std::string currentScreen() {
    const zvElement* s = zvScreenT::current();
    return s ? s->classInfo().name() : std::string("(none)");
}

CardWidget* card() { return dynamic_cast<CardWidget*>(zvFactory::singletonOf(CardWidget::staticClass())); }

double number(const zv::Record& r, const char* key) { return r ? r.get(key).toNumber() : 0; }

/// Every control a card can offer.
const char* const kControls[] = {"buyBtn", "sellBtn", "passBtn", "leftButton", "rightButton",
                                 "upbtn",  "downbtn", "borrow",  "repay"};

/// The cards that end the game: the human leaves by their button whoever's card it is.
bool endCard(const std::string& state) {
    return state == "winDreamCard" || state == "winPassiveCard" || state == "everyoneBankruptCard";
}

/// The human's move on a card: a control to press, and a number to type into a field first.
struct Move {
    std::string press;
    std::string field;
    std::string typed;
};

/// The human's policy, a row a card state; a state without a row takes the first button it offers
/// of buy, pass, sell.
struct Policy {
    const char* state;
    Move (*move)(const CardWidget& w, const Player& p, int32_t seen);
};

Move pressFirst(const CardWidget& w, std::initializer_list<const char*> ids) {
    for (const char* id : ids)
        if (w.pressable(id)) return {id, "", ""};
    return {};
}

const Policy kPolicy[] = {
    // The dream: one look at the next, then chosen.
    {"startGameCard", [](const CardWidget& w, const Player&, int32_t seen) {
         return seen == 0 ? pressFirst(w, {"rightButton"}) : pressFirst(w, {"buyBtn"});
     }},
    // Short of cash at the start of a turn: a thousand from the bank, typed; else the roll, with two
    // dice where the card offers a choice (charity).
    {"startTurnCard", [](const CardWidget& w, const Player& p, int32_t) {
         if (p.cash() < 500 && !p.fastTrack() && w.pressable("borrow")) return Move{"borrow", "", ""};
         return pressFirst(w, {"sellBtn", "buyBtn"});
     }},
    {"borrowCard", [](const CardWidget& w, const Player&, int32_t) {
         return w.amountValue("borrowAmount") == 1 ? pressFirst(w, {"buyBtn"}) : Move{"buyBtn", "borrowAmount", "1"};
     }},
    // Big deals once there are savings for them.
    {"dealCard", [](const CardWidget& w, const Player& p, int32_t) {
         return pressFirst(w, {p.cash() >= 8000 ? "passBtn" : "buyBtn"});
     }},
    // Cheap shares bought, dear ones sold.
    {"stockCard", [](const CardWidget& w, const Player& p, int32_t) {
         const double cost = number(w.cardData, "cost");
         if (cost >= 25 && w.pressable("sellBtn")) return Move{"sellBtn", "", ""};
         if (cost > 0 && cost <= 10 && p.cash() >= cost * 100) return pressFirst(w, {"buyBtn", "passBtn"});
         return pressFirst(w, {"passBtn"});
     }},
    // Shares for half the cash, in hundreds, typed into the count.
    {"stockBuyCard", [](const CardWidget& w, const Player& p, int32_t) {
         const double cost = std::max(1.0, number(w.cardData, "cost"));
         const int32_t n = std::max(1, static_cast<int32_t>(p.cash() / 2 / cost / 100) * 100);
         if (w.amountValue("buySharesAmount") == n) return pressFirst(w, {"buyBtn"});
         return Move{"buyBtn", "buySharesAmount", std::to_string(n)};
     }},
    {"stockSellCard", [](const CardWidget& w, const Player&, int32_t) { return pressFirst(w, {"buyBtn"}); }},
    // Property that pays, when the cash covers the down payment.
    {"propertyCard", [](const CardWidget& w, const Player& p, int32_t) {
         const bool good = number(w.cardData, "moneyflux") > 0 && p.cash() >= number(w.cardData, "downpay");
         return pressFirst(w, {good ? "buyBtn" : "passBtn"});
     }},
    {"marketCard", [](const CardWidget& w, const Player&, int32_t) { return pressFirst(w, {"passBtn"}); }},
    {"marketSellCard", [](const CardWidget& w, const Player&, int32_t) { return pressFirst(w, {"passBtn"}); }},
    {"endCard", [](const CardWidget& w, const Player&, int32_t) { return pressFirst(w, {"passBtn"}); }},
    // Borrowing only for what must be paid.
    {"loanCard", [](const CardWidget& w, const Player&, int32_t) { return pressFirst(w, {"buyBtn"}); }},
};

Move decide(const CardWidget& w, const std::string& state, const Player& p, int32_t seen) {
    for (const Policy& row : kPolicy)
        if (state == row.state) return row.move(w, p, seen);
    return pressFirst(w, {"buyBtn", "passBtn", "sellBtn"});
}

class WholeGameTest : public ShellFixture {
protected:
    /// One tick of the clock with the runtime's events, and the window's frame event: the stage's
    /// and the 3D scene's per-frame work (the dice physics) run; nothing is drawn until a picture
    /// is taken.
    void tick() {
        zv::MainLoop::advance(clock, kTickMs, [this] { host->pumpEvents(); });
        tnScene::stage().enterFrame();
        if (tn3DScene::scene()) tn3DScene::update();
    }
    void wait(double ms) {
        for (double t = 0; t < ms; t += kTickMs) tick();
    }
    /// A press on one of the card's controls, through its input rectangle at its place on the stage.
    bool press(CardWidget* w, const std::string& id) {
        if (!w || !w->pressable(id)) return false;
        const auto [x, y] = centreOfInput(w, id);
        click(x, y);
        return true;
    }
    void pressParty(const std::string& id) {
        const auto [x, y] = centreOfInput(live<PartyManipulatorWidget>(), id);
        click(x, y);
    }
    /// A number typed over what a field of the card holds: a click on it, Ctrl+A, the digits.
    void typeInto(CardWidget* w, const std::string& field, const std::string& digits) {
        const auto [x, y] = centreOfNode(w, field);
        click(x, y);
        hitKey('A', zvp::ModCtrl);
        type(digits);
    }
    std::string offered(const CardWidget* w) const {
        std::string s;
        for (const char* id : kControls)
            if (w && w->pressable(id)) s += std::string(s.empty() ? "" : ", ") + id;
        return s.empty() ? "none" : s;
    }
    zvp::Image picture(const std::string& name) { return shoot("whole_game_" + name); }
    static bool paper(uint32_t c) { return (c >> 16 & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0xC0 && (c & 0xFF) > 0xA0; }
};

TEST_F(WholeGameTest, OneHumanAndFiveBotsPlayAGameToItsEndByClicksAndComeBackToThePartySetUp) {
    // ZV_WHOLE_GAME_SEEDS=N plays the seeds 1 to N instead, without pictures (a longer soak by hand).
    std::vector<Game> games = kGames;
    if (const char* n = std::getenv("ZV_WHOLE_GAME_SEEDS")) {
        games.clear();
        for (int i = 1; i <= std::atoi(n); ++i) games.push_back({static_cast<uint64_t>(i), 1024, 768});
    }
    for (const Game& game : games) {
        const uint64_t seed = game.seed;
        SCOPED_TRACE("seed " + std::to_string(seed) + " on " + std::to_string(game.width) + " x " +
                     std::to_string(game.height));
        const bool first = &game == &games.front() && !std::getenv("ZV_WHOLE_GAME_SEEDS");
        bootGame(buildFolder(), "data", game.width, game.height, true);
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        auto* watch = zv::create<GameWatch>();
        ASSERT_TRUE(runUntil([] {
            auto* f = live<Flow>();
            return f && f->loadCount() == 3;
        })) << "start-up did not finish";
        zv::Random::seed(seed);
        wait(2200);  // the splash's slides
        if (first) picture("splash");

        // The splash tap, then one human and five bots seated by clicks on the seats' frames.
        click(game.width / 2.0f, game.height / 2.0f);
        ASSERT_EQ(currentScreen(), "PartySetupScreen");
        wait(2500);  // the dream cards land
        auto* party = live<PartyManipulatorWidget>();
        ASSERT_NE(party, nullptr);
        for (int s = 2; s <= 6; ++s) {
            pressParty("p" + std::to_string(s) + "Frame");
            pressParty("p" + std::to_string(s) + "Frame");
        }
        for (size_t s = 1; s < 6; ++s) ASSERT_EQ(party->playerSlots[s].slotStatus, "bot") << "seat " << s + 1;
        wait(300);
        if (first) picture("party_set_up");
        pressParty("nextBtn");
        ASSERT_EQ(currentScreen(), "GameScreen");
        const PlayerFactory* players = PlayerFactory::current();
        ASSERT_NE(players, nullptr);
        ASSERT_EQ(players->count(), 6u);
        Player* human = nullptr;
        for (size_t i = 0; i < players->count(); ++i)
            if (players->playerAt(i)->isLocalPlayer()) {
                ASSERT_EQ(human, nullptr) << "one human";
                human = players->playerAt(i);
            } else {
                EXPECT_TRUE(players->playerAt(i)->isAIPlayer());
            }
        ASSERT_NE(human, nullptr);

        // The game, until its end card has been answered.
        std::map<std::string, int32_t> answered;  // presses of the human per card state
        std::set<std::string> pictures;
        int32_t lastShows = -1, lastTurns = -1, readyShows = -1;
        std::string readyState;
        double progressAt = clock.nowMs(), readyAt = 0;
        std::string ending, humanAtEnd;
        bool humanWon = false, humanOnFastTrack = false;
        const auto began = std::chrono::steady_clock::now();
        while (ending.empty()) {
            tick();
            const double now = clock.nowMs();
            if (watch->shows != lastShows || watch->turns != lastTurns) {
                lastShows = watch->shows;
                lastTurns = watch->turns;
                progressAt = now;
            }
            CardWidget* w = card();
            const std::string st = w ? w->activeState() : std::string();
            ASSERT_LT(watch->turns, kTurnCap) << "no end within the turn cap";
            ASSERT_LT(now - progressAt, kStallMs)
                << "the game stalled on " << (st.empty() ? "no card" : st) << " of "
                << (w && w->player() ? w->player()->playerName() : "nobody") << " after " << watch->lastKind
                << ", offering " << offered(w) << "; turn " << watch->turns << " on " << currentScreen();
            if (!w || !w->cardClickable || st.empty()) continue;
            Player* p = w->player();
            const bool mine = endCard(st) || (p == human && !w->spectate);
            if (!mine) continue;
            // The human looks at a card a moment before pressing; a new card starts the look again.
            if (readyShows != watch->shows || readyState != st) {
                readyShows = watch->shows;
                readyState = st;
                readyAt = now;
                continue;
            }
            if (now - readyAt < kLookMs) continue;
            const Move m = decide(*w, st, *human, answered[st]);
            if (m.press.empty() || !w->pressable(m.press)) continue;  // nothing to press yet (a roll to come)
            if (!first && game.width != 1024 && endCard(st)) picture("wide_" + st);
            if (first && pictures.insert(st).second) {
                const zvp::Image shot = picture("card_" + st);
                // The card's paper stands at the right, under its texts.
                if (endCard(st)) {
                    EXPECT_TRUE(paper(rgb(shot, 620, 420))) << std::hex << rgb(shot, 620, 420);
                }
            }
            if (!m.field.empty()) {
                typeInto(w, m.field, m.typed);
                ASSERT_EQ(std::to_string(w->amountValue(m.field)), m.typed) << st << ": the typed amount";
            }
            if (endCard(st)) {
                ending = st;
                humanWon = watch->winner == human->playerName();
                humanOnFastTrack = human->fastTrack();
                if (st != "everyoneBankruptCard") {
                    EXPECT_EQ(p ? p->playerName() : "", watch->winner) << "the card is the winner's";
                }
                humanAtEnd = std::string(human->fastTrack() ? "on the fast track" : "in the rat race") + ", passive income " +
                             std::to_string(human->passiveIncome()) + " of expenses " +
                             std::to_string(human->totalExpenses());
            }
            ASSERT_TRUE(press(w, m.press)) << st << " " << m.press;
            ++answered[st];
            progressAt = now;
            readyShows = -1;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

        // The end card's button leads back to the party set-up, built afresh from its defaults.
        EXPECT_EQ(watch->words.back(), "exitGame");
        wait(2500);
        ASSERT_EQ(currentScreen(), "PartySetupScreen");
        party = live<PartyManipulatorWidget>();
        ASSERT_NE(party, nullptr);
        EXPECT_EQ(party->playerSlots[0].slotStatus, "player");
        for (size_t s = 1; s < 6; ++s) EXPECT_EQ(party->playerSlots[s].slotStatus, "empty") << "seat " << s + 1;
        if (first) picture("back_at_party_set_up");

        EXPECT_GT(answered["startTurnCard"], 2) << "the human played turns";
        EXPECT_GT(answered["endCard"], 2);
        EXPECT_EQ(answered["startGameCard"], 2) << "a look at the next dream, then the choice";
        if (ending != "everyoneBankruptCard") {
            EXPECT_FALSE(watch->winner.empty());
        }
        if (humanWon) {
            EXPECT_TRUE(humanOnFastTrack) << "a win is had on the fast track";
        }
        EXPECT_GT(watch->turns, 4 * answered["startTurnCard"]) << "the bots played their turns";
        EXPECT_FALSE(logged("[Tarnelle] attach: no parent")) << "every node found its parent";
        EXPECT_FALSE(logged("is not built yet")) << "every card has its face";
        std::string played;
        for (const auto& [state, n] : answered) played += " " + state + " " + std::to_string(n);
        std::cout << "[whole game] seed " << seed << " on " << game.width << " x " << game.height << ": " << watch->turns << " turns, ended on " << ending
                  << (watch->winner.empty() ? "" : " won by " + watch->winner) << ", " << seconds
                  << " s; the human " << humanAtEnd << ", answered" << played << "\n";
    }
}

}  // namespace
