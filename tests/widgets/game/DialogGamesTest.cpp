// Whole games of six bots through the real card dialog on the game screen, headless with zero
// waits: every card is answered by the dialog's own bot decision and press.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>

#include "widgets/game/DialogGame.h"
#include "app/Vocab.h"
#include "platform/audio/FakeAudio.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/tools/zvSceneT.h"
#include "widgets/game/TableFixture.h"
#include "views/HeaderElement.h"
#include "widgets/game/HeaderWidget.h"
#include "models/PlayerFactory.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/ClassInfo.h"
#include "zelvane/core/Symbol.h"
#include "zelvane/core/zvBus.h"
#include "zelvane/tools/zvSoundT.h"

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kGames = 40;  // the sanitizer build runs a fifth of them
#else
constexpr uint64_t kGames = 200;
#endif
constexpr int32_t kTurnCap = 3000;
}  // namespace

class DialogGamesTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        CardWidget::setBotDelayMS(0);
    }
    void TearDown() override {
        CardWidget::setBotDelayMS(CardWidget::kBotDelayS * 1000);
        TableFixture::TearDown();
    }
    /// Every tenth game has a bot whose paydays take it into bankruptcy.
    DialogGameTable* play(uint64_t seed) {
        return dialoggame::play(flow, seed, kTurnCap, [this](double ms) { advance(ms); },
                                [seed] { if (seed % 10 == 0) dialoggame::ruinFirstBot(); });
    }
    standin::Faces faces;
};

TEST_F(DialogGamesTest, TwoHundredSeededSixBotGamesEndUnderTheCapWithTheInvariantsKept) {
    std::vector<int32_t> lengths;
    std::map<std::string, int> endings, shown;
    for (uint64_t seed = 1; seed <= kGames; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        DialogGameTable* t = play(seed);
        ASSERT_TRUE(t->faults.empty()) << ::testing::PrintToString(t->faults);
        ASSERT_FALSE(t->ending.empty()) << "no end after " << t->turns << " turns";
        ASSERT_LT(t->turns, kTurnCap);
        lengths.push_back(t->turns);
        ++endings[t->ending];
        for (const auto& [k, n] : t->shown) shown[k] += n;
        // Every game is played on a header of its own players, as a table shown again for it is.
        const auto* header = dynamic_cast<HeaderWidget*>(zvFactory::singletonOf(HeaderWidget::staticClass()));
        ASSERT_NE(header, nullptr);
        const std::vector<HeaderElement*> badges = header->badges();
        ASSERT_EQ(badges.size(), PlayerFactory::current()->count());
        for (size_t i = 0; i < badges.size(); ++i) EXPECT_EQ(badges[i]->player(), PlayerFactory::current()->playerAt(i));
        t->release();
    }
    // The bankruptcy sequence and the loan card were reached, through the dialog.
    EXPECT_GE(shown["bankruptLoseCard"], static_cast<int>(kGames / 10));
    EXPECT_GE(endings["gameover"], static_cast<int>(kGames / 10)) << "the bots' loss ends a game without humans";
    EXPECT_GT(shown["loan"], 0);
    EXPECT_GT(shown["endcard"], 0);
    std::sort(lengths.begin(), lengths.end());
    std::cout << "[dialog games] turns per game: min " << lengths.front() << ", median " << lengths[lengths.size() / 2]
              << ", max " << lengths.back() << "; endings:";
    for (const auto& [k, n] : endings) std::cout << " " << k << " " << n;
    std::cout << "\n[dialog games] answered through stand-in faces:";
    for (const std::string& s : faces.states()) std::cout << " " << s;
    std::cout << "\n[dialog games] cards shown:";
    for (const auto& [k, n] : shown) std::cout << " " << k << " " << n;
    std::cout << "\n";
}

TEST_F(DialogGamesTest, ALongRunOfGamesKeepsNoObjectOrListenerOfTheGamesBefore) {
    // What games leave behind once the next has been cleaned up: live objects by class, the
    // listeners of the messages every game sends, the interned names, the sounds recorded. The same
    // seeded games are played twice, so the second round meets no name the first did not.
    struct Census {
        std::map<std::string, int32_t> alive;
        std::map<std::string, size_t> listeners;
        uint32_t symbols = 0;
        size_t soundsKept = 0;
    };
    const auto census = [] {
        Census c;
        for (zv::ClassInfo* k : zv::ClassRegistry::all())
            if (k->alive > 0) c.alive[k->qualifiedName()] = k->alive;
        for (const char* m : {"ShowCard", "HideCard", "NextPlayer", "LogAction", "PlaySound", "CardClick", "CleanupGame"})
            c.listeners[m] = zvBus::listenerCount(zv::Symbol::forMessage(m));
        c.symbols = zv::Symbol::count();
        if (auto* out = dynamic_cast<zvp::FakeAudio*>(&zvSoundT::audio())) c.soundsKept = out->started().size();
        return c;
    };
    constexpr uint64_t kRound = 15;  // seed 10 takes a bot through bankruptcy
    Census rounds[2];
    for (Census& after : rounds) {
        for (uint64_t seed = 1; seed <= kRound; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            DialogGameTable* t = play(seed);
            ASSERT_TRUE(t->faults.empty()) << ::testing::PrintToString(t->faults);
            t->release();
        }
        zv::shout(ZV_MSG("HideCard"));
        zv::shout(ZV_MSG("CleanupGame"));
        advance(100);
        after = census();
    }
    EXPECT_EQ(rounds[1].alive, rounds[0].alive);
    EXPECT_EQ(rounds[1].listeners, rounds[0].listeners);
    EXPECT_EQ(rounds[1].symbols, rounds[0].symbols) << "names are interned once, not once a game";
    EXPECT_EQ(rounds[1].soundsKept, rounds[0].soundsKept) << "the headless sound output's record";
}

// ---- one game in the offscreen window, the pieces moving on the board and the bots' presses one
// second after each card

class DialogWindowGameTest : public TableFixture {
protected:
    void SetUp() override {
        if (!start(true)) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        rec->scene->createGpuSpriteNode("bkg")->usingTextureFromLibraryAtlas("background_01", "bkg_01")->attach("background");
    }
    standin::Faces faces;
};

TEST_F(DialogWindowGameTest, SixBotsPlayOneGameOnTheTableAndABankruptBotsCardIsShown) {
    zv::Random::seed(5);
    const BoardTracks& board = BoardTracks::game();
    zv::shout(ZV_MSG("BoardsPopulated"), board.size(false), board.size(true));
    auto* table = zv::create<DialogGameTable>();
    table->movesPieces = false;  // the board view moves them
    dialoggame::seatSixBots();
    // After a few rounds the third bot's income stops: its next payday takes it into bankruptcy.
    table->afterTurn = [](int32_t turn) {
        if (turn == 24) {
            Player* p = PlayerFactory::current()->playerAt(2);
            p->blob().set("salary", zv::Value(0));
            p->setCash(0);
        }
    };
    zv::shout(ZV_MSG("BeginGame"), false);
    std::string bankruptShot, endShot;
    for (int i = 0; i < 200000 && table->ending.empty() && table->faults.empty(); ++i) {
        advance(1000.0 / 30);
        if (bankruptShot.empty() && state() == "bankruptLoseCard") {
            advance(300);
            bankruptShot = screenshot("dialog_game_bankrupt");
            EXPECT_EQ(card()->player(), PlayerFactory::current()->playerAt(2));
            EXPECT_EQ(card()->text("cardTitle")->text(), Vocab::copy("bankruptLoseCard", "title"));
            EXPECT_FALSE(card()->pressable("buyBtn")) << "a bot's card shows no buttons";
        }
        if (table->turns == 6 && endShot.empty()) endShot = screenshot("dialog_game_round");
    }
    ASSERT_TRUE(table->faults.empty()) << ::testing::PrintToString(table->faults);
    EXPECT_FALSE(bankruptShot.empty()) << "the bankrupt bot's card was shown";
    EXPECT_EQ(table->ending, "gameover") << "the bots' loss ends a game without humans";
    EXPECT_EQ(PlayerFactory::current()->playerAt(2)->bankruptCount(), -2);
    EXPECT_GT(table->turns, 24);
    advance(600);
    const std::string last = screenshot("dialog_game_over");
    EXPECT_EQ(state(), "everyoneBankruptCard") << last;
    std::printf("saved %s, %s and %s after %d turns\n", endShot.c_str(), bankruptShot.c_str(), last.c_str(), table->turns);
}
