// The start-up chain and the screen flow on the manual clock, driven through the bus.
#include <gmock/gmock.h>

#include "ShellFixture.h"
#include "StandInScreens.h"
#include "app/Flow.h"
#include "app/Launcher.h"
#include "directors/NextScreen.h"
#include "screens/LogInScreen.h"
#include "screens/ModeScreen.h"
#include "screens/SplashScreen.h"
#include "widgets/BackEffectWidget.h"
#include "widgets/SplashWidget.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvScreenT.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

std::string currentScreen() {
    const zvElement* s = zvScreenT::current();
    return s ? s->classInfo().name() : std::string("(none)");
}

class FlowTest : public ShellFixture {};

TEST_F(FlowTest, EitherLoadOrderTakesThePictureAwayAtTheSecondEventAndReadiesTheSplashAtTheThird) {
    const struct {
        const char* name;
        std::vector<std::string> events;
    } cases[] = {
        {"data first", {"data", "menu", "game"}},
        {"data between", {"menu", "data", "game"}},
        {"data last", {"menu", "game", "data"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reboot(1024, 768);
        Launcher::tempScreen();
        Flow* flow = startFlow();
        EXPECT_EQ(currentScreen(), "SplashScreen") << "the first screen, under the loading picture";
        EXPECT_TRUE(Launcher::loading());
        ASSERT_NE(live<SplashWidget>(), nullptr);
        for (size_t i = 0; i < c.events.size(); ++i) {
            SCOPED_TRACE(c.events[i]);
            if (c.events[i] == "data") zv::shout("DataLoaded");
            else deliverGroup();
            EXPECT_EQ(flow->loadCount(), static_cast<int32_t>(i + 1));
            EXPECT_EQ(Launcher::loading(), i == 0) << "the picture goes with the second event";
            EXPECT_EQ(bus->count("NextScreenReady"), i == 2 ? 1u : 0u);
            EXPECT_EQ(live<SplashWidget>()->tappable(), i == 2);
        }
        EXPECT_FALSE(flow->startFailed());
        // A late or repeated event changes nothing.
        zv::shout("DataLoaded");
        EXPECT_EQ(bus->count("NextScreenReady"), 1u);
    }
}

TEST_F(FlowTest, TheSplashTakesATapOnlyOnceEverythingIsLoaded) {
    startFlow();
    zv::shout("DataLoaded");
    deliverGroup();  // "menu": the picture is gone, the splash shows, but it is still loading
    click(512, 384);
    EXPECT_THAT(journal(), ElementsAre());
    deliverGroup();
    EXPECT_THAT(journal(), ElementsAre("NextScreenReady", "PlaySound dice_roll"));
    click(512, 384);
    EXPECT_THAT(journal(), ElementsAre("NextScreenReady", "PlaySound dice_roll", "PlaySound press_to_begin",
                                       "FlowAlert continue"));
    // This build has no party set-up screen yet: the flow asks for it by name.
    if (!Launcher::classNamed("PartySetupScreen")) {
        EXPECT_TRUE(logged("[NextScreen] PartySetupScreen is not part of this build"));
        EXPECT_EQ(currentScreen(), "SplashScreen");
    }
}

TEST_F(FlowTest, ATapOnTheSplashShowsThePartySetUpOnThisDevice) {
    registerStandInScreens();
    readyFlow();
    click(100, 700);
    EXPECT_EQ(currentScreen(), "StandInPartySetup");
    EXPECT_THAT(journal(), testing::IsSupersetOf({"show PartySetupScreen", "PartySetupScreen state localHost"}));
    EXPECT_TRUE(logged("[NextScreen] continue: SplashScreen -> PartySetupScreen (localHost)"));
}

// Every row of the flow table: from its screen, its word gives the journal of the change.
TEST_F(FlowTest, EveryRowOfTheFlowTableChangesTheScreenInItsOrder) {
    registerStandInScreens();
    Flow* flow = readyFlow();
    const struct {
        const char* from;
        const char* word;
        const char* to;  // the class shown after
        std::vector<std::string> journal;
    } rows[] = {
        {"ModeScreen", "online", "LogInScreen", {}},
        {"ModeScreen", "local", "StandInPartySetup", {"show PartySetupScreen", "PartySetupScreen state localHost"}},
        {"PartySetupScreen", "backToOnlineGameSelect", "StandInOnlineGames",
         {"CleanupGame", "hide PartySetupScreen", "show OnlineGamesScreen", "Connect"}},
        {"PartySetupScreen", "back", "StandInPartySetup",
         {"hide PartySetupScreen", "show PartySetupScreen", "PartySetupScreen state localHost"}},
        {"PartySetupScreen", "joinOnlineGame", "StandInPartySetup",
         {"hide PartySetupScreen", "show PartySetupScreen", "PartySetupScreen state onlinePartyLobby"}},
        {"PartySetupScreen", "beginLocalGame", "StandInGame", {"hide PartySetupScreen", "show GameScreen"}},
        {"PartySetupScreen", "beginOnlineGame", "StandInGame",
         {"NewGame", "hide PartySetupScreen", "show GameScreen"}},
        {"OnlineGamesScreen", "hostOnlineGame", "StandInPartySetup",
         {"hide OnlineGamesScreen", "show PartySetupScreen", "PartySetupScreen state onlinePartySetup"}},
        {"OnlineGamesScreen", "joinOnlineGame", "StandInPartySetup",
         {"hide OnlineGamesScreen", "show PartySetupScreen", "PartySetupScreen state onlinePartyLobby"}},
        {"OnlineGamesScreen", "backToModeSelect", "ModeScreen", {"hide OnlineGamesScreen"}},
        {"GameScreen", "exitGame", "StandInPartySetup",
         {"CleanupGame", "hide GameScreen", "show PartySetupScreen", "PartySetupScreen state localHost"}},
        {"GameScreen", "LostConnection", "StandInPartySetup",
         {"CleanupGame", "hide GameScreen", "show PartySetupScreen", "PartySetupScreen state localHost"}},
    };
    // With the splash's row and the first screen's row (the tests above), every row of the table.
    EXPECT_EQ(std::size(rows) + 2, NextScreen::table().size());
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.from) + " " + r.word);
        ASSERT_NE(flow->change(*Launcher::classNamed(r.from)), nullptr);
        ShellJournal::lines().clear();
        zv::shout("FlowAlert", r.word);
        EXPECT_EQ(currentScreen(), r.to);
        std::vector<std::string> expected{std::string("FlowAlert ") + r.word};
        expected.insert(expected.end(), r.journal.begin(), r.journal.end());
        EXPECT_THAT(journal(), ElementsAreArray(expected));
    }
}

TEST_F(FlowTest, AWordThatFitsNoRowOfTheCurrentScreenChangesNothingAndSaysNothing) {
    registerStandInScreens();
    Flow* flow = readyFlow();
    const struct {
        const char* screen;
        const char* word;
    } cases[] = {
        {"SplashScreen", "splash"},         {"SplashScreen", "local"},       {"LogInScreen", "register"},
        {"LogInScreen", "online"},          {"OnlineGamesScreen", "LostConnection"},
        {"ModeScreen", "LostConnection"},   {"PartySetupScreen", "LostConnection"},
        {"PartySetupScreen", "continue"},   {"GameScreen", "back"},          {"ModeScreen", "beginLocalGame"},
        {"GameScreen", "no such word"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.word);
        zvElement* shown = flow->change(*Launcher::classNamed(c.screen));
        ShellJournal::lines().clear();
        const size_t lines = logLines.size();
        zv::shout("FlowAlert", c.word);
        EXPECT_EQ(zvScreenT::current(), shown);
        EXPECT_THAT(journal(), ElementsAre(std::string("FlowAlert ") + c.word)) << "nothing else";
        EXPECT_EQ(logLines.size(), lines);
    }
}

TEST_F(FlowTest, BackRebuildsThePartySetUpWithFreshWidgets) {
    registerStandInScreens();
    Flow* flow = readyFlow();
    auto* party = static_cast<StandInScreen*>(flow->change(*Launcher::classNamed("PartySetupScreen")));
    const double before = party->widget()->uid();
    zv::shout("FlowAlert", "back");
    EXPECT_EQ(zvScreenT::current(), party) << "the same screen, shown again";
    ASSERT_NE(party->widget(), nullptr);
    EXPECT_NE(party->widget()->uid(), before) << "its widgets built afresh";
    EXPECT_EQ(journal().back(), "PartySetupScreen state localHost");
}

TEST_F(FlowTest, ConnectionLostBackgroundShowsTheModeScreenWhateverIsShown) {
    registerStandInScreens();
    Flow* flow = readyFlow();
    for (const char* from : {"SplashScreen", "PartySetupScreen", "GameScreen", "OnlineGamesScreen", "LogInScreen"}) {
        SCOPED_TRACE(from);
        flow->change(*Launcher::classNamed(from));
        zv::shout("ConnectionLostBackground");
        EXPECT_EQ(currentScreen(), "ModeScreen");
    }
    // On the mode screen itself: hidden and shown again, with a fresh flight of cards.
    BackEffectWidget* cards = live<BackEffectWidget>();
    ASSERT_NE(cards, nullptr);
    const double before = cards->uid();
    zv::shout("ConnectionLostBackground");
    EXPECT_EQ(currentScreen(), "ModeScreen");
    ASSERT_NE(live<BackEffectWidget>(), nullptr);
    EXPECT_NE(live<BackEffectWidget>()->uid(), before);
}

}  // namespace
