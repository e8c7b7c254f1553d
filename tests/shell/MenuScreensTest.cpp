// The splash, the mode-selection and login screens, the flying dream cards and the game
// background: their layout, their input as runtime events, and what they send.
#include <gmock/gmock.h>

#include <numbers>

#include "ShellFixture.h"
#include "StandInScreens.h"
#include "app/Flow.h"
#include "app/Scene.h"
#include "gamedata/Constants.h"
#include "platform/NativeMobileExtension.h"
#include "platform/gpu2d/Display.h"
#include "screens/LogInScreen.h"
#include "screens/ModeScreen.h"
#include "screens/SplashScreen.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "views/DreamCard.h"
#include "views/GameBackground.h"
#include "widgets/BackEffectWidget.h"
#include "widgets/LogInWidget.h"
#include "widgets/ModeSelectionWidget.h"
#include "widgets/SplashWidget.h"
#include "zelvane/core/zvFactory.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvScreenT.h"

using ::testing::ElementsAre;

namespace {

// A missing node fails the test with its id but still comes back as null, since a fatal ASSERT
// cannot be used in a function that returns a value. Callers that dereference the result count on
// the id being right.
tnSceneNode* node(zvElement* owner, const std::string& id) {
    tnSceneNode* n = owner ? owner->scene->node(id) : nullptr;
    EXPECT_NE(n, nullptr) << id;
    return n;
}

// A missing owner or text node gives a readable placeholder instead of a crash, so the caller's
// EXPECT_EQ fails and prints the id it looked for.
std::string text(zvElement* owner, const std::string& id) {
    auto* t = owner ? owner->scene->get<tnGpuTextNode>(id) : nullptr;
    return t ? t->text() : "(no text " + id + ")";
}

class MenuScreensTest : public ShellFixture {
protected:
    // Clicks at the point where the widget's input area lies instead of calling a handler, so a
    // button covered by something else or placed wrongly shows up as a press without effect.
    void press(zvElement* widget, const std::string& id) {
        const auto [x, y] = centreOfInput(widget, id);
        click(x, y);
    }
};

TEST_F(MenuScreensTest, TheSplashKeepsToTheRightEdgeOfAWideStageAndSlidesItsTextsIntoPlace) {
    // The stage size has to be set before the flow starts, because the splash lays itself out
    // against the stage it finds.
    reboot(1366, 768);
    startFlow();
    ASSERT_DOUBLE_EQ(Scene::SCALED_WIDTH, 1366);
    SplashWidget* splash = live<SplashWidget>();
    ASSERT_NE(splash, nullptr);
    tnSceneNode* picture = node(splash, "splashBackground");
    EXPECT_DOUBLE_EQ(picture->width(), 1366) << "across the stage";
    // Equal scales show that the picture is enlarged evenly to reach 1366 and not stretched
    // sideways only.
    EXPECT_DOUBLE_EQ(picture->scaleY(), picture->scaleX());
    tnSceneNode* loading = node(splash, "clickText2");
    EXPECT_EQ(text(splash, "clickText2"), "Loading...");
    EXPECT_DOUBLE_EQ(loading->x() + loading->width(), 1366);
    // The text starts one and a half times 24 below its resting line: 728 + 36 = 764.
    EXPECT_DOUBLE_EQ(loading->y(), 728 + 1.5 * 24) << "below its place";
    advance(900);
    EXPECT_DOUBLE_EQ(loading->y(), 728 + 1.5 * 24) << "still waiting for its second";
    // The two steps add up to 2100, so the slide may not begin within the first 900 and must be
    // finished by 2100.
    advance(1200);
    EXPECT_DOUBLE_EQ(loading->y(), 728);

    zv::shout("DataLoaded");
    deliverGroup();
    deliverGroup();
    tnSceneNode* bar = node(splash, "loadBar");
    tnSceneNode* prompt = node(splash, "clickText");
    EXPECT_EQ(text(splash, "clickText"), "Tap anywhere to begin");
    EXPECT_DOUBLE_EQ(bar->x() + bar->width(), 1366);
    EXPECT_DOUBLE_EQ(prompt->x() + prompt->width() / 2, bar->x() + bar->width() / 2) << "centred on the bar";
    // 728 + 24 = 752; the bar and its prompt start on the same line and rise together.
    EXPECT_DOUBLE_EQ(bar->y(), 728 + 24) << "one bar height below";
    EXPECT_DOUBLE_EQ(prompt->y(), 728 + 24);
    advance(1100);
    EXPECT_DOUBLE_EQ(bar->y(), 728);
    EXPECT_DOUBLE_EQ(prompt->y(), 728);
    // Creation order is drawing order: the bar covers the loading text, the prompt lies on the bar.
    auto* box = static_cast<zvp::g2d::Container*>(static_cast<tnGpuSceneNode*>(node(splash, "sTransform"))->gpuContent().get());
    // A child's index in the shared container tells when it is drawn: a lower index is drawn
    // earlier and lies underneath. The static casts hold only because the nodes looked up here are
    // GPU nodes.
    auto index = [&](const char* id) { return box->indexOf(static_cast<tnGpuSceneNode*>(node(splash, id))->gpuContent().get()); };
    EXPECT_LT(index("clickText2"), index("loadBar"));
    EXPECT_LT(index("loadBar"), index("clickText"));
}

TEST_F(MenuScreensTest, TheModeButtonsSendTheirSoundSeatModeAndFlowWord) {
    registerStandInScreens();
    Flow* flow = readyFlow();
    const struct {
        const char* button;
        const char* hotseat;
        const char* word;
        const char* shows;
    } cases[] = {{"passAndPlayBtn", "true", "local", "StandInPartySetup"}, {"onlineBtn", "false", "online", "LogInScreen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The press in the previous round left the mode screen, so each round enters it again and
        // fetches the live widget anew.
        flow->change(ModeScreen::staticClass());
        // Cleared after the screen change, so that the journal holds only what the press itself
        // causes.
        ShellJournal::lines().clear();
        press(live<ModeSelectionWidget>(), c.button);
        // A superset match ignores order and extra lines, because showing the next screen may send
        // messages of its own. That the sound comes first is therefore checked separately.
        EXPECT_THAT(journal(), testing::IsSupersetOf({std::string("PlaySound click"),
                                                      std::string("SetLocalHotseat ") + c.hotseat,
                                                      std::string("FlowAlert ") + c.word}));
        EXPECT_EQ(journal().front(), "PlaySound click");
        EXPECT_EQ(zvScreenT::current()->classInfo().name(), c.shows);
    }
}

TEST_F(MenuScreensTest, TheModeCardHasItsTextsAndStandsInTheMiddleOfAWideStage) {
    for (int width : {1024, 1366}) {
        SCOPED_TRACE(width);
        reboot(width, 768);
        Flow* flow = readyFlow();
        flow->change(ModeScreen::staticClass());
        ModeSelectionWidget* mode = live<ModeSelectionWidget>();
        ASSERT_NE(mode, nullptr);
        // The 1024 wide design is centred: the margin is 0 on a 1024 stage and (1366 - 1024) / 2 =
        // 171 on a 1366 one. The drawn part and the input part are separate transforms and must
        // shift by the same amount.
        EXPECT_DOUBLE_EQ(node(mode, "mTransform")->x(), (width - 1024) / 2.0);
        EXPECT_DOUBLE_EQ(node(mode, "iTransform")->x(), (width - 1024) / 2.0);
        EXPECT_EQ(text(mode, "titleText"), "Choose a Game");
        EXPECT_EQ(text(mode, "passAndPlayTitle"), "Pass and Play");
        EXPECT_EQ(text(mode, "onlineTitle"), "Online");
        // The input lies where the button is drawn.
        const auto [x, y] = centreOfInput(mode, "onlineBtn");
        tnSceneNode* online = node(mode, "onlineBtn");
        // The factor from design height to stage height, which is 1 here because both stages are
        // 768 high.
        const double s = 768.0 / 768;
        // The node's x is relative to the shifted transform, so the margin is added before
        // comparing it with the input's place on the stage.
        EXPECT_NEAR(x, ((width - 1024) / 2.0 + online->x() + online->width() / 2) * s, 0.5);
        EXPECT_NEAR(y, (online->y() + online->height() / 2) * s, 0.5);
    }
}

TEST_F(MenuScreensTest, TheOfflineBannerLiesOverTheOnlineButtonWhichThenTakesNoInput) {
    registerStandInScreens();
    Flow* flow = readyFlow();
    flow->change(ModeScreen::staticClass());
    ModeSelectionWidget* mode = live<ModeSelectionWidget>();
    EXPECT_FALSE(mode->bannerShown()) << "ready, but not shown";
    // The point is taken while the banner is still hidden, so the later clicks land exactly where
    // the button would otherwise take them.
    const auto [x, y] = centreOfInput(mode, "onlineBtn");
    const struct {
        const char* message;
        const char* text;
    } cases[] = {{"OfflineForUpdates", "Online play is not available"}, {"CommingSoon", "Coming soon"}};
    // The banner is not hidden between the rounds, so the second message also shows that a new
    // text replaces the one already on display.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        zv::shout(c.message);
        EXPECT_TRUE(mode->bannerShown());
        EXPECT_EQ(text(mode, "offlineText"), c.text);
        tnSceneNode* flag = node(mode, "offlineFlag");
        tnSceneNode* online = node(mode, "onlineBtn");
        EXPECT_DOUBLE_EQ(flag->x(), online->x());
        EXPECT_DOUBLE_EQ(flag->width(), online->width());
        // The vertical middles are compared, not the tops, so the banner may be lower or taller
        // than the button it covers.
        EXPECT_DOUBLE_EQ(flag->y() + flag->height() / 2, online->y() + online->height() / 2);
        ShellJournal::lines().clear();
        click(x, y);
        // An empty journal rules out the click sound as well as the flow word, and the unchanged
        // screen confirms that no press got through.
        EXPECT_THAT(journal(), ElementsAre());
        EXPECT_EQ(zvScreenT::current()->classInfo().name(), "ModeScreen");
    }
}

/// Stands in for the device's credentials dialog: keeps the request until the test dismisses it.
class FakeMobileExtension : public zvp::NativeMobileExtension {
public:
    void start() override { started_ = true; }
    bool started() const override { return started_; }
    // Every request is kept, but only the newest callback: a second dialog replaces the first
    // one's. Calling `dismissed` with a button's label plays the user's answer.
    void showCredentialsDialog(const zvp::CredentialsRequest& r, Dismissed d) override {
        requests.push_back(r);
        dismissed = std::move(d);
    }
    std::vector<zvp::CredentialsRequest> requests;
    Dismissed dismissed;
    bool started_ = false;
};

TEST_F(MenuScreensTest, TheLoginButtonsStandInAColumnAndLeadNowhere) {
    Flow* flow = readyFlow();
    flow->change(ModeScreen::staticClass());
    zv::shout("FlowAlert", "online");
    LogInWidget* login = live<LogInWidget>();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(text(login, "titleText"), "Log In");
    tnSceneNode* title = node(login, "titleText");
    // The first button stands two title heights below the title's top, and each further one two of
    // the previous button's own heights below that button's top.
    double y = title->y() + 2 * title->height();
    for (const char* id : {"registerBtn", "logInBtn", "fbBtn"}) {
        SCOPED_TRACE(id);
        tnSceneNode* b = node(login, id);
        EXPECT_DOUBLE_EQ(b->width(), 260) << "twice the picture's width";
        // 512 is the middle of the 1024 wide design.
        EXPECT_DOUBLE_EQ(b->x() + b->width() / 2, 512);
        EXPECT_DOUBLE_EQ(b->y(), y);
        y += 2 * b->height();
    }
    EXPECT_EQ(text(login, "register"), "Register");
    EXPECT_EQ(text(login, "logIn"), "Log in");

    ShellJournal::lines().clear();
    press(login, "registerBtn");
    EXPECT_THAT(journal(), ElementsAre("FlowAlert register")) << "no sound, and no screen for it";
    EXPECT_TRUE(logged("register"));
    press(login, "fbBtn");
    EXPECT_TRUE(logged("fb login"));
    // A desktop has no native credentials dialog: the account button only says so in the log.
    const size_t before = logLines.size();
    press(login, "logInBtn");
    EXPECT_TRUE(logged("kestwick login"));
    EXPECT_FALSE(logged("logging in"));
    // Exactly one new line, so together with the check above the account button logs its own
    // message and nothing else.
    EXPECT_EQ(logLines.size(), before + 1);
    EXPECT_EQ(zvScreenT::current()->classInfo().name(), "LogInScreen");
    // The journal has not been cleared since the register press, so this single line also proves
    // that the other two buttons sent nothing.
    EXPECT_THAT(journal(), ElementsAre("FlowAlert register"));
}

TEST_F(MenuScreensTest, WithANativeDialogTheAccountButtonOpensItAndOnlyAnAcceptIsLogged) {
    auto ext = std::make_shared<FakeMobileExtension>();
    zvp::NativeMobileExtension::install(ext);
    Flow* flow = readyFlow();
    flow->change(LogInScreen::staticClass());
    LogInWidget* login = live<LogInWidget>();
    press(login, "logInBtn");
    ASSERT_EQ(ext->requests.size(), 1u);
    EXPECT_EQ(ext->requests[0].title, "Log In");
    EXPECT_EQ(ext->requests[0].message, "Log In With Kestwick");
    EXPECT_EQ(ext->requests[0].acceptLabel, "Log In");
    EXPECT_EQ(ext->requests[0].cancelLabel, "Cancel");
    EXPECT_TRUE(logged("logging in"));
    // Counted after the press, because opening the dialog writes to the log itself and only the
    // answer's effect is to be measured.
    size_t lines = logLines.size();
    ext->dismissed("Cancel");
    EXPECT_EQ(logLines.size(), lines) << "a cancel changes nothing";
    press(login, "logInBtn");
    lines = logLines.size();
    ext->dismissed("Log In");
    EXPECT_EQ(logLines.size(), lines + 1);
    // A dialog answered after its screen went reaches nothing.
    press(login, "logInBtn");
    flow->change(ModeScreen::staticClass());
    lines = logLines.size();
    ext->dismissed("Log In");
    EXPECT_EQ(logLines.size(), lines);
    // install() is static, so the fake would otherwise outlast this test and give later ones a
    // dialog they do not expect.
    zvp::NativeMobileExtension::install(nullptr);
}

TEST_F(MenuScreensTest, DreamCardsStartOutsideTheDesignTurnedInRadiansAndLandShrunkTurnedBack) {
    Flow* flow = readyFlow();
    std::set<uint32_t> tints;
    std::set<std::string> edges;
    const double pi = std::numbers::pi;
    // Eight showings of 50 cards make 400 draws, enough for each tint and each edge to turn up in
    // the sets checked at the end.
    for (int showing = 0; showing < 8; ++showing) {
        flow->change(ModeScreen::staticClass());
        BackEffectWidget* effect = live<BackEffectWidget>();
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->cards().size(), 50u);
        for (DreamCard* c : effect->cards()) {
            tnSceneNode* t = c->transform();
            const double w = 140, h = 180;
            // A card starts one full card size outside one edge: y is -180 or 768 + 180 = 948, or
            // else x is -140 or 1024 + 140 = 1164. The other coordinate lies within the design, so
            // the two cases cannot be confused.
            if (c->startY() == -h || c->startY() == 768 + h) {
                edges.insert(c->startY() < 0 ? "top" : "bottom");
                EXPECT_GE(c->startX(), 0);
                EXPECT_LT(c->startX(), 1024);
            } else {
                ASSERT_TRUE(c->startX() == -w || c->startX() == 1024 + w) << c->startX() << " " << c->startY();
                edges.insert(c->startX() < 0 ? "left" : "right");
                EXPECT_GE(c->startY(), 0);
                EXPECT_LT(c->startY(), 768);
            }
            EXPECT_GE(c->startDegrees(), -45);
            EXPECT_LT(c->startDegrees(), 45);
            // A start of 45 degrees would be about 0.785 here; a node given plain degrees would
            // fail at once.
            EXPECT_NEAR(t->rotation(), c->startDegrees() * pi / 180, 1e-6) << "GPU nodes turn in radians";
            EXPECT_DOUBLE_EQ(t->x(), c->startX());
            EXPECT_DOUBLE_EQ(t->scaleX(), 1);
            EXPECT_GE(c->duration(), 1.5);
            EXPECT_LT(c->duration(), 2);
            EXPECT_NE(std::find(Constants::COLORARRAY.begin(), Constants::COLORARRAY.end(), c->tint()),
                      Constants::COLORARRAY.end());
            tints.insert(c->tint());
            EXPECT_GE(c->dream(), 0);
            EXPECT_LT(c->dream(), 3);
        }
        // The longest flight stays under 2 seconds, so after 2100 milliseconds every card has
        // landed.
        advance(2100);
        for (DreamCard* c : effect->cards()) {
            tnSceneNode* t = c->transform();
            EXPECT_NEAR(t->x(), c->landX(), 1e-6);
            EXPECT_NEAR(t->y(), c->landY(), 1e-6);
            // The turn is mirrored on landing: a card that starts at 30 degrees ends at -30, about
            // -0.524 radians.
            EXPECT_NEAR(t->rotation(), -c->startDegrees() * pi / 180, 1e-6);
            EXPECT_NEAR(t->scaleX(), 0.7, 1e-6);
            EXPECT_NEAR(t->scaleY(), 0.7, 1e-6);
        }
        // Leaving for the login screen makes the next round's change to the mode screen a real one
        // with newly made cards.
        flow->change(LogInScreen::staticClass());
        EXPECT_EQ(live<BackEffectWidget>()->cards().size(), 50u) << "a fresh flight on every menu screen";
    }
    EXPECT_EQ(tints.size(), 6u) << "all six seat colours, the first and the last among them";
    EXPECT_EQ(edges.size(), 4u);
}

TEST_F(MenuScreensTest, TheBackgroundStaysForTheRunAndBlursOnlyWhileAsked) {
    Flow* flow = readyFlow();
    GameBackground* bg = nullptr;
    // The background is reached through the objects the splash screen created, and the cast picks
    // it out by type. The count of one live instance makes the match unambiguous.
    for (zvAttachable* a : live<SplashScreen>()->_createdObjects)
        if (auto* g = dynamic_cast<GameBackground*>(a->asAttachedObject())) bg = g;
    ASSERT_EQ(zvFactory::aliveCount(GameBackground::staticClass()), 1);
    ASSERT_NE(bg, nullptr);
    tnGpuSpriteNode* picture = bg->picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->gpuParent(), nullptr);
    EXPECT_FALSE(bg->blurred());
    // Asked twice on purpose: the blur is a flag and not a counter, so a single false must clear
    // it.
    zv::shout("Blur", true);
    zv::shout("Blur", true);
    // Fatal, because the next line dereferences the filter, which need not be there on an
    // unblurred picture.
    ASSERT_TRUE(bg->blurred());
    EXPECT_FLOAT_EQ(picture->gpuContent()->filter->radius, GameBackground::kBlurRadius);
    zv::shout("Blur", false);
    EXPECT_FALSE(bg->blurred()) << "two blurs and one unblur leave it sharp";
    flow->change(ModeScreen::staticClass());
    // Coming back to the splash is what could make a second background, so the count is taken
    // again after the round trip.
    flow->change(SplashScreen::staticClass());
    EXPECT_EQ(zvFactory::aliveCount(GameBackground::staticClass()), 1) << "made once";
}

}  // namespace
