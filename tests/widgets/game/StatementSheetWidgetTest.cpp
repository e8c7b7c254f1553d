// The financial statement sheet over the shipped game data and the rule engine, on the headless
// runtime: opening and closing, the figures of a scripted player on both tracks against the
// model's, row labels and layouts, the three selection modes picked by clicks at the rows' places,
// and (with an offscreen GL context) screenshots of the sheet on both tracks and in bankruptcy.
#include <gmock/gmock.h>

#include <filesystem>
#include <thread>

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/TextureLoader.h"
#include "app/Vocab.h"
#include "gamedata/Constants.h"
#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "models/Property.h"
#include "platform/Image.h"
#include "platform/Screenshot.h"
#include "platform/display/Stage.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "support/SceneFixture.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "views/ScrollableView.h"
#include "views/StatementListItem.h"
#include "widgets/game/StatementSheetWidget.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/utils/zvNumbers.h"

using ::testing::ElementsAre;

namespace {

/// Hears what the sheet tells the card dialog, the board and the sound library.
class SheetListener : public zvElement {
    ZV_CLASS(SheetListener, zvElement)
public:
    // The messages in the order they came, each with its details joined by colons. Tests compare
    // the whole list, so an extra or repeated message fails as surely as a missing one.
    std::vector<std::string> heard;
    // Texture confirmations are kept out of the list above, so loading cannot disturb its
    // comparisons; loadTextures() waits on them.
    std::vector<std::string> textures;
    void onShowCard(const std::string& kind, zv::Value player, zv::Value target) {
        // A card shown for a picked debt reads "ShowCard:payoff:home", and one without a target
        // reads "ShowCard:payoff". A player object adds ":player" between them.
        heard.push_back("ShowCard:" + kind + (player.isObject() ? ":player" : "") +
                        (target.isText() ? ":" + target.text() : ""));
    }
    void onUpdateMarketCard(zv::Value row) { heard.push_back("UpdateMarketCard:" + row["title"].toString()); }
    void onUpdateBankruptSellCard(zv::Value row) { heard.push_back("UpdateBankruptSellCard:" + row["title"].toString()); }
    void onReturnToMarketCard() { heard.push_back("ReturnToMarketCard"); }
    void onBlur(bool on) { heard.push_back(std::string("Blur:") + (on ? "true" : "false")); }
    void onPlaySound(const std::string& name) { heard.push_back("PlaySound:" + name); }
    void onTextureCreationConfirmed(const std::string& id) { textures.push_back(id); }
    // Answers the request for the next turn itself, so play can move on without the board or
    // dialog that would otherwise do it.
    void onRequestNextPlayer() { shout(ZV_MSG("NextPlayer")); }
};

// Lets a card be written as a braced list that mixes texts and numbers, with just the fields a
// test needs.
zv::Record card(std::initializer_list<std::pair<std::string_view, zv::Value>> fields) { return zv::Record(fields); }

/// "$-1,234" as a number.
double amountOf(std::string text) {
    // Keeps digits and minus signs, so the dollar sign and the thousands commas fall away:
    // "$-1,234" becomes "-1234". A decimal point would go too, so this reads whole amounts.
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '-') digits += c;
    // std::stod throws on text without a number, so an empty result or a lone minus counts as 0.
    return digits.empty() || digits == "-" ? 0 : std::stod(digits);
}

}  // namespace

ZV_REGISTER(SheetListener, "tests", zv::IListener)
void SheetListener::bind(zv::Binder<SheetListener>& b) {
    // Names every handler of the listener by its message; a handler added to the class needs its
    // line here to be bound.
    b.ZV_METHOD(SheetListener, onShowCard)
        .ZV_METHOD(SheetListener, onUpdateMarketCard)
        .ZV_METHOD(SheetListener, onUpdateBankruptSellCard)
        .ZV_METHOD(SheetListener, onReturnToMarketCard)
        .ZV_METHOD(SheetListener, onBlur)
        .ZV_METHOD(SheetListener, onPlaySound)
        .ZV_METHOD(SheetListener, onTextureCreationConfirmed)
        .ZV_METHOD(SheetListener, onRequestNextPlayer);
}

// Runs the real sheet with the rule engine and the shipped data. Tests change the player through
// messages or the model, refill the sheet with refresh(), and then read its rows and texts or
// click at the places where they are drawn.
class StatementSheetWidgetTest : public SceneFixture {
protected:
    void SetUp() override { start(false); }
    void TearDown() override {
        // The launch parameters, the data root and the working folder are process-wide and outlive
        // the fixture, so they are put back for the tests that follow. The folder was noted only
        // if start() got that far.
        SceneFixture::TearDown();
        zv::runtime().launchParams.clear();
        zvURLLoader::setDataRoot("");
        if (!cwd.empty()) std::filesystem::current_path(cwd);
    }
    /// The game's data (and with `gl` its textures) from the build's data folder, the rule engine
    /// and a party of a human and a bot.
    void start(bool gl, bool touchDevice = false) {
        FrameworkTest::SetUp();
        // For a touch device the runtime is built by hand, because the flag has to be set before
        // zv::init creates the app; the other way, boot() does both steps in one.
        if (touchDevice) {
            runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768});
            tnScene::setRuntime(runtime.get());
            zv::runtime().supportsTouch = true;
            app = zv::init<zvApp>();
        } else {
            boot(1024, 768, gl);
        }
        // Without a GL context nothing below is made: listener and sheet stay null and the working
        // folder is unchanged. The screenshot fixture skips its test in that case.
        if (gl && !runtime->hasGl()) return;
        const auto buildRoot = std::filesystem::path(ZV_DATA_DIR).parent_path();  // the build folder
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(buildRoot);  // files are read from the game's folder
        zvURLLoader::setDataRoot(buildRoot.string());
        zv::runtime().launchParams["path"] = "data";
        // A fixed seed makes the random choices of the game repeat from run to run.
        zv::Random::seed(7);
        zvTime::start();
        zv::create<Scene>();
        listener = zv::create<SheetListener>();
        zv::create<DataLoader>();
        zv::create<Vocab>();
        if (gl) zv::create<TextureLoader>();
        // The data arrives while frames run, so this pumps until the dreams list is there, with a
        // limit that turns a failed load into a failed assertion instead of an endless wait.
        for (int i = 0; i < 3000 && !zv::Globals::get("dreams").isList(); ++i) pump();
        ASSERT_TRUE(zv::Globals::get("dreams").isList()) << "the shipped data loads";
        if (gl) loadTextures();
        // The session and the player factory have to exist before PartySet, which hands them the
        // seats to make players from.
        zv::create<GameSession>();
        zv::create<PlayerFactory>();
        zv::List seats;
        // Seat 0 is the human and seat 1 the bot, the order ada() and bot() rely on. Their colours
        // differ, which the tests of the sheet's colouring need.
        for (int i = 0; i < 2; ++i) {
            PlayerSlot s;
            s.slotStatus = i == 0 ? "player" : "bot";
            s.color = static_cast<int32_t>(Constants::COLORARRAY[i == 0 ? 3 : 2]);
            s.slotIndex = i;
            s.playerId = 100 + i;
            s.dreamId = 4;
            s.dream = "10";
            s.playerName = i == 0 ? "Ada" : "";
            seats.push(zv::Value(s.toRecord()));
        }
        zv::shout(ZV_MSG("PartySet"), seats);
        // Made once the players are seated but before BeginGame, so the sheet is there when the
        // game starts.
        sheet = zv::create<StatementSheetWidget>();
        zv::shout(ZV_MSG("BeginGame"), false);
        // Enough for any test's rat-race purchases; scriptRatRace() for one spends 6,005 on shares
        // and 80,000 on down payments.
        ada()->setCash(500000);
        // Drops what was heard while the game was being set up, so a test sees its own messages
        // from the first.
        listener->heard.clear();
    }
    void pump() {
        // One step of a thirtieth of a second on the game's clock; the sleep after it gives
        // loading that runs beside this thread some real time to finish.
        zv::MainLoop::advance(clock, 1000.0 / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits for the initial assets, then asks for each group and waits for its confirmation before
    // asking for the next. Every wait is limited to 3,000 pumps, and the assertion at the end
    // reports a load that did not finish.
    void loadTextures() {
        auto confirmed = [this](const char* id) {
            return std::find(listener->textures.begin(), listener->textures.end(), id) != listener->textures.end();
        };
        for (int i = 0; i < 3000 && !confirmed("initial_assets"); ++i) pump();
        for (const char* group : {"menu", "game"}) {
            tnGpuTextureLibrary::loadTextureGroup(group);
            tnGpuTextureLibrary::reportOnComplete(group);
            for (int i = 0; i < 3000 && !confirmed(group); ++i) pump();
        }
        ASSERT_TRUE(confirmed("game")) << "the shipped atlases load";
    }

    Player* ada() const { return PlayerFactory::current()->playerAt(0); }
    Player* bot() const { return PlayerFactory::current()->playerAt(1); }
    // Buys through the rule engine, not the model, so cash, holdings and the end of the purchase
    // follow the game's own rules. The count is for shares.
    void buy(const zv::Record& c, int32_t count = 1) { zv::shout(ZV_MSG("AttemptDealPurchase"), c, count); }
    void refresh() { zv::shout(ZV_MSG("RefreshStatement")); }

    /// A scripted rat race: shares with and without dividends, four kinds of real estate, a bank
    /// loan and a child.
    void scriptRatRace() {
        // The 400 shares pay 1 each and the properties 900, 300, 240 and 3,600, a passive income
        // of 5,440. The single ZLV share and the land pay nothing and serve to show how assets
        // without income are listed.
        buy(card({{"type", "stock"}, {"key", "SLV"}, {"cost", 15}, {"moneyflux", 1}}), 400);
        buy(card({{"type", "stock"}, {"key", "ZLV"}, {"cost", 5}, {"moneyflux", 0}}), 1);
        buy(card({{"type", "property"}, {"key", "PLEX"}, {"units", 4}, {"cost", 140000}, {"downpay", 14000},
                  {"mortgage", 126000}, {"moneyflux", 900}}));
        buy(card({{"type", "property"}, {"key", "PLEX"}, {"units", 2}, {"cost", 60000}, {"downpay", 6000},
                  {"mortgage", 54000}, {"moneyflux", 300}}));
        buy(card({{"type", "property"}, {"key", "ДОМ 3/2"}, {"statement", "House 3/2"}, {"cost", 50000},
                  {"downpay", 5000}, {"mortgage", 45000}, {"moneyflux", 240}}));
        buy(card({{"type", "property"}, {"key", "квартирный"}, {"units", 12}, {"cost", 350000}, {"downpay", 35000},
                  {"mortgage", 315000}, {"moneyflux", 3600}}));
        buy(card({{"type", "property"}, {"key", "LAND"}, {"cost", 20000}, {"downpay", 20000}, {"moneyflux", 0}}));
        zv::shout(ZV_MSG("AttemptBorrow"), 5000);
        zv::shout(ZV_MSG("CardClick"), "baby", "buyBtn", card({}));
        // The loan and the child come after the purchases, so the sheet is filled once more to
        // show them.
        refresh();
    }

    ScrollableView* list(const char* id) const { return sheet->list(id); }
    // The cast is unchecked: it relies on the sheet's lists holding StatementListItem rows. The
    // index has to be inside the list.
    StatementListItem* row(const char* listId, size_t i) const {
        return static_cast<StatementListItem*>(list(listId)->row(i));
    }
    std::vector<std::string> lefts(const char* listId) const {
        std::vector<std::string> out;
        for (ListItem* r : list(listId)->listVector) out.push_back(static_cast<StatementListItem*>(r)->leftText());
        return out;
    }
    /// The sum of the list's amounts ("$..." right texts).
    double total(const char* listId) const {
        double sum = 0;
        for (ListItem* r : list(listId)->listVector) {
            // Headings and blank rows have no text that starts with a dollar sign, so they stay
            // out of the sum.
            const std::string right = static_cast<StatementListItem*>(r)->rightText();
            if (!right.empty() && right[0] == '$') sum += amountOf(right);
        }
        return sum;
    }
    /// The right text of the row whose left text is `title` ("" when none).
    std::string amountFor(const char* listId, const std::string& title) const {
        // Takes the first row of that title. Two assets under one label cannot be told apart here,
        // so tests ask for labels that occur once.
        for (ListItem* r : list(listId)->listVector) {
            auto* s = static_cast<StatementListItem*>(r);
            if (s->leftText() == title) return s->rightText();
        }
        return "";
    }
    std::string text(const char* id) const { return sheet->scene->get<tnGpuTextNode>(id)->text(); }
    bool shown(const char* id) const {
        // The sheet hides a node by taking it off its parent, not by destroying it, so a node
        // counts as shown while it has one. An unknown name gives false.
        auto* n = dynamic_cast<tnGpuSceneNode*>(sheet->scene->node(id));
        return n && n->gpuParent() != nullptr;
    }
    static std::string usd(double v) { return "$" + zvNumbers::formatNumber(v); }
    std::string L(const char* key) const { return Vocab::copy("statementList", key); }
    std::string W(const char* key) const { return Vocab::copy("statementWidget", key); }

    void click(float x, float y) {
        tnScene::stage().mouseDown(x, y);
        tnScene::stage().mouseUp(x, y);
    }
    // Measured from the sheet's present position, so the same call hits the tab whether the sheet
    // is open or shut.
    void clickTab() { click(static_cast<float>(sheet->scene->node("transform")->x() + 669), 600); }
    /// A click in the middle of row i of a list of the open sheet.
    void clickRow(const char* listId, int i) {
        ScrollableView* v = list(listId);
        // A list's place is relative to the sheet, so the open position is added. On a closed
        // sheet this click would land elsewhere, so the sheet must be opened first.
        const double x = StatementSheetWidget::kOpenX + v->listX + v->frame().width / 2;
        // The half row puts the click in the middle: row 2 is hit two and a half row heights below
        // the list's top, which itself lies 56 below the screen's.
        const double y = 56 + v->listY + (i + 0.5) * v->itemHeight;
        click(static_cast<float>(x), static_cast<float>(y));
    }
    /// The index of the first row of a list whose left text is `title`.
    int indexOf(const char* listId, const std::string& title) const {
        const auto l = lefts(listId);
        auto it = std::find(l.begin(), l.end(), title);
        // Gives -1 when no row has the title. Callers that turn the result into a row number have
        // to be sure of the row or assert on it first.
        return it == l.end() ? -1 : static_cast<int>(it - l.begin());
    }

    SheetListener* listener = nullptr;
    StatementSheetWidget* sheet = nullptr;
    // The folder to return to; empty until start() has changed it, which is how TearDown tells.
    std::filesystem::path cwd;
};

// Opening and closing act on a change of state alone: a repeated message is silent. The tab works
// as a toggle, except while the statement is deactivated.
TEST_F(StatementSheetWidgetTest, OpensOnceClosesOnceAndTheTabToggles) {
    EXPECT_FALSE(sheet->opened());
    EXPECT_FALSE(sheet->closed()) << "no state until the first opening or closing";
    EXPECT_DOUBLE_EQ(sheet->scene->node("transform")->x(), StatementSheetWidget::kClosedX);
    zv::shout(ZV_MSG("HideSheet"));
    EXPECT_THAT(listener->heard, ElementsAre("Blur:false")) << "the first HideSheet closes for real";
    zv::shout(ZV_MSG("HideSheet"));
    // This second close and the second opening after it add nothing to the list; the one real
    // opening plays its sound and then asks for the blur.
    zv::shout(ZV_MSG("ShowSheet"));
    zv::shout(ZV_MSG("ShowSheet"));
    EXPECT_THAT(listener->heard, ElementsAre("Blur:false", "PlaySound:financial_statments_in", "Blur:true"));
    EXPECT_DOUBLE_EQ(sheet->scene->node("transform")->x(), StatementSheetWidget::kOpenX);
    EXPECT_DOUBLE_EQ(sheet->scene->node("itransform")->x(), StatementSheetWidget::kOpenX);

    listener->heard.clear();
    clickTab();
    EXPECT_TRUE(sheet->closed());
    clickTab();
    EXPECT_TRUE(sheet->opened());
    EXPECT_THAT(listener->heard, ElementsAre("Blur:false", "PlaySound:financial_statments_in", "Blur:true"));
    click(300, 300);  // on the open sheet, away from the tab
    EXPECT_TRUE(sheet->opened());

    // Deactivating shuts the sheet and also holds it shut: neither ShowSheet nor the tab opens it
    // until ActivateStatement.
    zv::shout(ZV_MSG("DeactivateStatement"));
    EXPECT_TRUE(sheet->closed());
    zv::shout(ZV_MSG("ShowSheet"));
    clickTab();
    EXPECT_TRUE(sheet->closed()) << "a bot's turn keeps the sheet shut";
    zv::shout(ZV_MSG("ActivateStatement"));
    EXPECT_TRUE(sheet->closed()) << "allowing it does not open it";
    clickTab();
    EXPECT_TRUE(sheet->opened());
}

// Checks the sheet in two directions: each total against the model's figure, and the rows against
// the totals, so a row left out or counted twice shows up even when the total is right.
TEST_F(StatementSheetWidgetTest, RatRaceFiguresAreTheModels) {
    scriptRatRace();
    Player& p = *ada();
    ASSERT_EQ(p.children(), 1);
    ASSERT_EQ(p.loan(), 5000u);
    const double passive = p.passiveIncome(), expenses = p.totalExpenses(), salary = p.salary();
    // Adds up the scripted dividends and rents by hand, 5,440, so the figures below are not just
    // the model compared with itself.
    ASSERT_EQ(passive, 400 + 900 + 300 + 240 + 3600);

    EXPECT_EQ(text("totalIncomeAmount"), usd(salary + passive));
    EXPECT_EQ(text("totalExpensesAmount"), "$-" + zvNumbers::formatNumber(expenses));
    // The monthly balance is cut to a whole 32-bit number before it is formatted, unlike the other
    // amounts, so the expected text is made the same way.
    EXPECT_EQ(text("moneyfluxAmount"), "$" + zvNumbers::formatInt(zv::realToInt32(salary + passive - expenses)));
    EXPECT_EQ(text("cashAmount"), usd(p.cash()));
    EXPECT_EQ(text("passiveIncomeBar"), Vocab::copy("header", "passive") + "\n" + usd(passive));
    EXPECT_EQ(text("totalExpensesBar"), W("totalexpenses") + " " + usd(expenses));
    EXPECT_EQ(total("incomeList"), salary + passive) << "the income rows add up to the total income";
    EXPECT_EQ(total("expensesList"), expenses) << "the expense rows add up to the total expenses";
    // The bar shows what part of the expenses the passive income covers and stops at full.
    EXPECT_DOUBLE_EQ(sheet->barFill(), std::min(1.0, passive / expenses));

    EXPECT_EQ(amountFor("incomeList", p.career() + L("salary")), usd(salary));
    EXPECT_EQ(amountFor("incomeList", "400" + L("sharesof") + "SLV"), "$400");
    EXPECT_EQ(amountFor("expensesList", L("loanpayment")), usd(p.loanPayment()));
    EXPECT_EQ(amountFor("expensesList", L("childexpenses") + "1 ребёнок):"), usd(p.childPerExpense()));
    struct Debt {
        const char* title;
        double amount;
    } debts[] = {{"homemortgage", double(p.mortgageLiability())}, {"car", double(p.carLoanLiability())},
                 {"credit", double(p.creditCardLiability())},     {"retail", double(p.retailDebtLiability())},
                 {"loan", double(p.loan())}};
    // A debt is listed with its amount while anything is owed and has no row at all at zero. Which
    // debts Ada starts with depends on her career, so both outcomes are allowed for.
    for (const Debt& d : debts) {
        SCOPED_TRACE(d.title);
        if (d.amount > 0) EXPECT_EQ(amountFor("liabilitiesList", L(d.title)), usd(d.amount));
        else EXPECT_EQ(indexOf("liabilitiesList", L(d.title)), -1);
    }
    EXPECT_EQ(amountFor("assetList", "1" + L("shareof") + "ZLV"), "$5") << "the price paid per share";
    EXPECT_EQ(indexOf("incomeList", "1" + L("shareof") + "ZLV"), -1) << "a lot without dividend: assets only";
    EXPECT_EQ(amountFor("assetList", "4PLEX"), "$140,000");
    EXPECT_EQ(amountFor("liabilitiesList", "LAND"), "$0") << "no mortgage reads $0";

    // Labels: 4 units read 4PLEX, 2 units the duplex, apartments their units, a statement text wins.
    const auto assets = lefts("assetList");
    for (const std::string& label : {std::string("4PLEX"), L("duplex"), std::string("House 3/2"),
                                     "12 квартирный" + L("units"), std::string("LAND")})
        EXPECT_NE(std::find(assets.begin(), assets.end(), label), assets.end()) << label;

    // The payday and goal texts belong to the rat race; the dream's symbol and its purchase mark
    // stay off until the fast track.
    EXPECT_TRUE(shown("paydayTitle"));
    EXPECT_TRUE(shown("goalText"));
    EXPECT_FALSE(shown("cardSymbol"));
    EXPECT_FALSE(shown("dreamBuy"));
    EXPECT_EQ(text("incomeHeaderTitle"), W("income"));
    EXPECT_EQ(text("expensesHeaderTitle"), W("expenses"));
}

// The same sheet on the other track: new titles and a goal instead of expenses, one tall income
// list in place of four, then back again.
TEST_F(StatementSheetWidgetTest, FastTrackFiguresAreTheModels) {
    scriptRatRace();
    // Moves Ada over by message, as the game does, so the entry's passive income and goal are set
    // by the rules and not by the test.
    zv::shout(ZV_MSG("RemoveActivePlayerFromRatRace"));
    Player& p = *ada();
    ASSERT_TRUE(p.fastTrack());
    // The income brought along from the rat race does not count; the bar measures what is gained
    // after the entry.
    EXPECT_DOUBLE_EQ(sheet->barFill(), 0) << "empty on entry";
    p.setCash(1000000);
    buy(card({{"type", "investment"}, {"title", "Bakery chain"}, {"cost", 150000}, {"moneyflux", 5000}}));
    buy(card({{"type", "investment"}, {"title", "Software IPO"}, {"cost", 25000}}));
    refresh();
    const double passive = p.passiveIncome(), goal = p.winPassiveIncome();
    EXPECT_EQ(text("moneyfluxHeaderTitle"), W("qzincome") + zvNumbers::formatNumber(passive));
    EXPECT_EQ(text("passiveIncomeBar"), Vocab::copy("header", "passive") + "\n" + zvNumbers::formatNumber(passive));
    EXPECT_EQ(text("totalExpensesBar"), W("incomegoal") + zvNumbers::formatNumber(goal));
    EXPECT_EQ(text("fasttrackCash"), W("cash") + zvNumbers::formatNumber(p.cash()));
    EXPECT_EQ(text("incomeHeaderTitle"), W("qzincomerecord"));
    // The bakery's 5,000 out of the 50,000 to gain, a tenth of the bar. The second investment pays
    // nothing and adds nothing.
    EXPECT_DOUBLE_EQ(sheet->barFill(), 5000.0 / 50000);

    EXPECT_THAT(lefts("incomeList"), ::testing::Contains("Bakery chain"));
    EXPECT_EQ(amountFor("incomeList", "Bakery chain"), "$5,000");
    EXPECT_EQ(amountFor("incomeList", "Software IPO"), "$0");
    // Two investments do not fill the tall list, so the rest is blank rows.
    EXPECT_EQ(list("incomeList")->listVector.size(), 20u) << "filled to 20 rows";
    for (const char* id : {"expensesList", "assetList", "liabilitiesList"}) EXPECT_TRUE(list(id)->listVector.empty()) << id;
    EXPECT_DOUBLE_EQ(list("incomeList")->frame().height, 616) << "the fast track's own frame";
    // The click area must follow the new frame's width, or clicks near a row's edge would miss it.
    EXPECT_DOUBLE_EQ(row("incomeList", 0)->scene->node("hit")->width(), 306) << "rows as wide as the frame they show in";

    EXPECT_TRUE(shown("cardSymbol"));
    EXPECT_FALSE(shown("paydayTitle"));
    EXPECT_FALSE(shown("expensesHeader"));
    auto* symbol = sheet->scene->get<tnGpuAnimatedSpriteNode>("cardSymbol");
    // The symbol plays the animation named by the player's dream, looked up by index in the
    // shipped dreams.
    const std::string icon = zv::Globals::get("dreams")[static_cast<size_t>(p.dreamId())]["icon"].toString();
    EXPECT_EQ(symbol->currentAnimation(), icon);

    // Full at 50,000 above the entry's passive income.
    buy(card({{"type", "investment"}, {"title", "Oil field"}, {"cost", 1}, {"moneyflux", 45000}}));
    // The bakery's 5,000 and the oil field's 45,000 make 50,000, exactly the goal, so the bar is
    // full without being cut off.
    refresh();
    EXPECT_DOUBLE_EQ(sheet->barFill(), 1);

    // A dream index outside the list shows no dream.
    p.playerBlob.set("dreamId", 99);
    // The missing dream is logged and its symbol hidden; the refresh itself has to get through.
    refresh();
    EXPECT_FALSE(shown("cardSymbol"));
    EXPECT_TRUE(logged("[Statement] no dream at index 99"));

    // Back on the rat race every node and list returns to its own place.
    p.setFastTrack(false);
    refresh();
    EXPECT_TRUE(shown("paydayTitle"));
    EXPECT_DOUBLE_EQ(list("incomeList")->frame().height, 177);
    // The expense list comes back from its narrow fast-track frame before its rows are built, so
    // they are laid out for the frame they show in.
    EXPECT_DOUBLE_EQ(list("expensesList")->frame().width, 306);
    // The amount column starts at 0.7 of the row's width, 214.2 for a frame of 306. Rows built
    // before the frame was widened would have it further left.
    EXPECT_DOUBLE_EQ(row("expensesList", 0)->scene->node("label2")->x(), 0.7 * 306);
}

// With no debts and no assets the lists hold just their fixed headings, which makes the blank rows
// visible, and the expenses can be set at will to test the bar.
TEST_F(StatementSheetWidgetTest, APlayerWithOnlyTaxesGetsTheBlankLayout) {
    Player& p = *ada();
    // Every debt is cleared, along with the freshly made ones, so that no payment for them is left
    // among the expenses.
    p.setMortgageLiability(0);
    p.setSchoolLoanLiability(0);
    p.setCarLoanLiability(0);
    p.setCreditCardLiability(0);
    p.setRetailDebtLiability(0);
    p.setBoatLiability(0);
    p.setLoan(0);
    p.clearDebts();
    p.setTaxes(580);
    refresh();
    // Each list is filled with empty rows up to eight, and the headings keep their places even
    // with nothing under them.
    EXPECT_THAT(lefts("incomeList"), ElementsAre("", p.career() + L("salary"), L("interests"), "", L("realestate"), "",
                                                 "", ""));
    EXPECT_THAT(lefts("expensesList"), ElementsAre(L("taxes"), L("otherexpenses"), "", "", "", "", "", ""));
    EXPECT_THAT(lefts("assetList"), ElementsAre(L("stocks"), "", "", "", L("realestate"), "", "", ""));
    EXPECT_THAT(lefts("liabilitiesList"), ElementsAre(L("realestate"), "", "", "", "", "", "", ""));
    EXPECT_FALSE(row("incomeList", 3)->hasRightText()) << "blank rows have no right text";
    EXPECT_EQ(row("incomeList", 0)->rightText(), L("moneyflux"));
    EXPECT_EQ(row("assetList", 0)->rightText(), L("costshare"));

    // From nothing to more than enough: 940 of 1,880 is half, and 2,500 is held at full. The last
    // two have no expenses to divide by: no income then reads as empty and any income as full.
    struct Case {
        double passive, expenses, fill;
    } cases[] = {{0, 1880, 0}, {940, 1880, 0.5}, {2500, 1880, 1}, {0, 0, 0}, {100, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passive);
        Player& q = *ada();
        // With all debts gone the taxes are the whole of the expenses, as the assertion below
        // confirms.
        q.setTaxes(c.expenses);
        // Takes the earlier cases' land out of the passive income, so each case counts its own
        // purchase alone.
        for (const zv::Value& v : q.realestate().items()) v.as<Property>()->setQuantity(0);
        if (c.passive > 0)
            buy(card({{"type", "property"}, {"key", "LAND"}, {"cost", 0}, {"downpay", 0}, {"moneyflux", c.passive}}));
        refresh();
        ASSERT_EQ(q.totalExpenses(), c.expenses);
        EXPECT_DOUBLE_EQ(sheet->barFill(), c.fill);
        auto* bar = sheet->scene->get<tnGpuQuadNode>("progressBar");
        // The fill scales the full width of 196; half gives 98.
        EXPECT_NEAR(bar->width(), StatementSheetWidget::progressBarWidth * c.fill, 1e-6);
        tnSceneNode* arrow = sheet->scene->node("progressArrow");
        EXPECT_NEAR(arrow->x() + arrow->width() / 2, bar->x() + bar->width(), 1e-6) << "the arrow on the fill's end";
    }
    EXPECT_DOUBLE_EQ(StatementSheetWidget::progressBarWidth, 196);
}

// A row flashes to point out what is new. An asset's flash lasts for a single fill, a debt's for
// the rest of the turn.
TEST_F(StatementSheetWidgetTest, NewAssetsAndFreshDebtsFlashInTheFirstFillOnly) {
    // The debt is raised before the purchase, so one fill has both kinds of news to show.
    ada()->setCreditCardLiability(ada()->creditCardLiability() + 1000);
    // The purchase's end of turn fills the sheet: the first fill after it.
    buy(card({{"type", "property"}, {"key", "ДОМ 3/2"}, {"cost", 50000}, {"downpay", 5000}, {"mortgage", 45000},
              {"moneyflux", 240}}));
    EXPECT_TRUE(row("assetList", static_cast<size_t>(indexOf("assetList", "ДОМ 3/2")))->flashing());
    EXPECT_TRUE(row("incomeList", static_cast<size_t>(indexOf("incomeList", "ДОМ 3/2")))->flashing());
    EXPECT_TRUE(row("liabilitiesList", static_cast<size_t>(indexOf("liabilitiesList", L("credit"))))->flashing());
    EXPECT_TRUE(row("expensesList", static_cast<size_t>(indexOf("expensesList", L("creditpayment"))))->flashing());
    // A second fill with nothing bought in between: the house is no longer new, but the debt still
    // is.
    refresh();
    EXPECT_FALSE(row("assetList", static_cast<size_t>(indexOf("assetList", "ДОМ 3/2")))->flashing());
    EXPECT_TRUE(row("liabilitiesList", static_cast<size_t>(indexOf("liabilitiesList", L("credit"))))->flashing())
        << "a debt flashes until the player's next turn begins";
}

// A bot's statement is not shown to the player: the sheet takes the bot's colour and closes, while
// the lists keep the human's rows.
TEST_F(StatementSheetWidgetTest, ABotsFillRecoloursClosesAndKeepsTheRows) {
    refresh();
    zv::shout(ZV_MSG("ShowSheet"));
    // Copied before the bot's update, so that a refill with the bot's figures would be noticed.
    const auto rows = lefts("expensesList");
    zv::shout(ZV_MSG("UpdateStatementSheet"), static_cast<zvObject*>(bot()));
    EXPECT_TRUE(sheet->closed());
    EXPECT_EQ(lefts("expensesList"), rows);
    EXPECT_EQ(sheet->scene->get<tnGpuQuadNode>("incomeHeader")->quad()->color(), bot()->color());
}

// Guards against a held pointer to a node that is gone: after the release the sheet has to find
// the new node by its name.
TEST_F(StatementSheetWidgetTest, ANodeMadeAgainUnderItsNameTakesTheNextColour) {
    // The sheet keeps the nodes it colours between updates: one released and made again under
    // the same name is the one the next update colours.
    zv::shout(ZV_MSG("UpdateStatementSheet"), static_cast<zvObject*>(bot()));
    const uint32_t botColor = bot()->color(), adaColor = ada()->color();
    // Were the two colours the same, the checks below would pass without any recolouring.
    ASSERT_NE(botColor, adaColor);
    // Releasing and making the node again leaves the name in place but puts a different object
    // behind it.
    sheet->scene->node("incomeHeader")->release();
    auto* again = sheet->scene->createGpuQuadNode("incomeHeader");
    zv::shout(ZV_MSG("UpdateStatementSheet"), static_cast<zvObject*>(ada()));
    EXPECT_EQ(again->quad()->color(), adaColor);
    zv::shout(ZV_MSG("UpdateStatementSheet"), static_cast<zvObject*>(bot()));
    EXPECT_EQ(again->quad()->color(), botColor);
    EXPECT_EQ(sheet->scene->get<tnGpuQuadNode>("progressBar")->quad()->color(), botColor) << "the others as before";
}

// In this mode the check boxes are on the liabilities. The first click sends the debt's name with
// the payoff card, and the second takes the pick back by asking for the same card without a
// target.
TEST_F(StatementSheetWidgetTest, RepayPicksALiabilityAndTakingItBackShowsThePayoffCard) {
    refresh();
    zv::shout(ZV_MSG("ShowSheet"));
    zv::shout(ZV_MSG("RepayOnStatement"));
    const int home = indexOf("liabilitiesList", L("homemortgage"));
    // A row number of -1 would turn into a huge index below, so the test stops here if Ada has no
    // home mortgage.
    ASSERT_GE(home, 0);
    EXPECT_TRUE(row("liabilitiesList", static_cast<size_t>(home))->checkBoxShown());
    EXPECT_FALSE(row("assetList", 0)->checkBoxShown());
    listener->heard.clear();
    clickRow("liabilitiesList", home);
    clickRow("liabilitiesList", home);
    EXPECT_THAT(listener->heard, ElementsAre("PlaySound:click", "ShowCard:payoff:home", "PlaySound:click", "ShowCard:payoff"));
    listener->heard.clear();
    clickRow("assetList", 0);
    clickRow("expensesList", 0);
    EXPECT_TRUE(listener->heard.empty()) << "rows without check boxes pick nothing";

    // Ends the mode: the boxes go away though the row itself stays.
    zv::shout(ZV_MSG("SheetReset"));
    EXPECT_FALSE(row("liabilitiesList", static_cast<size_t>(home))->checkBoxShown());
}

// In this mode the boxes are on the assets, and only on those whose key is the card's. Taking a
// pick back goes to the market card, not to a payoff.
TEST_F(StatementSheetWidgetTest, MarketPicksAPropertyOfTheCardsKey) {
    buy(card({{"type", "property"}, {"key", "ДОМ 3/2"}, {"statement", "House 3/2"}, {"cost", 50000},
              {"downpay", 5000}, {"mortgage", 45000}, {"moneyflux", 240}}));
    buy(card({{"type", "property"}, {"key", "LAND"}, {"cost", 20000}, {"downpay", 20000}}));
    refresh();
    zv::shout(ZV_MSG("ShowSheet"));
    zv::shout(ZV_MSG("ShowMarketOnStatement"), "PLEX");
    // Nothing of this key is owned, so no row may be marked; the message is still handled, as the
    // log shows.
    for (ListItem* r : list("assetList")->listVector) EXPECT_FALSE(static_cast<StatementListItem*>(r)->checkBoxShown());
    EXPECT_TRUE(logged("show market op"));

    // The match is made on the key, not on the label: the row reads "House 3/2", its statement
    // text.
    zv::shout(ZV_MSG("ShowMarketOnStatement"), "ДОМ 3/2");
    const int house = indexOf("assetList", "House 3/2");
    EXPECT_TRUE(row("assetList", static_cast<size_t>(house))->checkBoxShown());
    EXPECT_FALSE(row("assetList", static_cast<size_t>(indexOf("assetList", "LAND")))->checkBoxShown());
    listener->heard.clear();
    clickRow("assetList", house);
    clickRow("assetList", house);
    EXPECT_THAT(listener->heard,
                ElementsAre("PlaySound:click", "UpdateMarketCard:House 3/2", "PlaySound:click", "ReturnToMarketCard"));
}

// In bankruptcy assets and debts can both be picked. An asset goes to the sale card, a debt to the
// repayment card with its name, and taking either back returns to the bankrupt card.
TEST_F(StatementSheetWidgetTest, BankruptcyPicksGoTheBankruptWayUntilItEnds) {
    buy(card({{"type", "property"}, {"key", "ДОМ 3/2"}, {"statement", "House 3/2"}, {"cost", 50000},
              {"downpay", 5000}, {"mortgage", 45000}, {"moneyflux", 240}}));
    refresh();
    zv::shout(ZV_MSG("ShowSheet"));
    zv::shout(ZV_MSG("ShowBankruptOnStatement"));
    EXPECT_TRUE(sheet->bankrupt());
    const int house = indexOf("assetList", "House 3/2");
    const int car = indexOf("liabilitiesList", L("car"));
    ASSERT_GE(car, 0);
    EXPECT_FALSE(row("liabilitiesList", static_cast<size_t>(indexOf("liabilitiesList", "House 3/2")))->checkBoxShown())
        << "a property's mortgage row is no liability to pick";
    listener->heard.clear();
    clickRow("assetList", house);
    clickRow("assetList", house);
    clickRow("liabilitiesList", car);
    clickRow("liabilitiesList", car);
    EXPECT_THAT(listener->heard,
                ElementsAre("PlaySound:click", "UpdateBankruptSellCard:House 3/2", "PlaySound:click", "ShowCard:bankrupt",
                            "PlaySound:click", "ShowCard:bankruptpay:car", "PlaySound:click", "ShowCard:bankrupt"));

    // Coming through ends the mode, and so does the start of another mode.
    struct Case {
        const char* message;
        const char* key;
    } ends[] = {{"ExitBankrupt", nullptr}, {"RepayOnStatement", nullptr}, {"ShowMarketOnStatement", "ДОМ 3/2"}};
    for (const Case& c : ends) {
        SCOPED_TRACE(c.message);
        // Entered again for every case, because the case before has just ended it.
        zv::shout(ZV_MSG("ShowBankruptOnStatement"));
        ASSERT_TRUE(sheet->bankrupt());
        // The names come from the table above, so the message is looked up at run time.
        if (c.key) zv::shout(zv::Symbol::forMessage(c.message), c.key);
        else zv::shout(zv::Symbol::forMessage(c.message));
        EXPECT_FALSE(sheet->bankrupt());
    }
    // So does losing: after it, a repayment picked on the sheet goes the payoff way.
    zv::shout(ZV_MSG("ShowBankruptOnStatement"));
    zv::shout(ZV_MSG("GameOver"));
    EXPECT_FALSE(sheet->bankrupt());
    // The sheet is allowed and opened once more, as clickRow() aims at the places of an open
    // sheet.
    zv::shout(ZV_MSG("ActivateStatement"));
    zv::shout(ZV_MSG("ShowSheet"));
    zv::shout(ZV_MSG("RepayOnStatement"));
    listener->heard.clear();
    // Looked up again, because the rows may have been rebuilt since the first search.
    const int carNow = indexOf("liabilitiesList", L("car"));
    ASSERT_GE(carNow, 0);
    clickRow("liabilitiesList", carNow);
    EXPECT_THAT(listener->heard, ElementsAre("PlaySound:click", "ShowCard:payoff:car"));
}

// The same game on a device that reports touch; the tests here use the stage's touches in place of
// the mouse.
class StatementSheetWidgetTouchTest : public StatementSheetWidgetTest {
protected:
    void SetUp() override { start(false, true); }
    void touch(int id, float x, float y, bool primary = true) {
        // The id names the finger, and the primary flag tells the first finger from others.
        // Beginning and ending on one point makes a tap.
        tnScene::stage().touchBegin(id, x, y, primary);
        tnScene::stage().touchEnd(id, x, y);
    }
};

// Both the tab and the rows have to ignore a second finger, so each is tapped with one first,
// expecting nothing, and then with the primary.
TEST_F(StatementSheetWidgetTouchTest, ThePrimaryTouchOpensTheSheetAndPicksRows) {
    ASSERT_TRUE(zv::Globals::get("TOUCH_INPUT").toBool());
    refresh();
    // The closed sheet leaves its tab at the screen's left edge, so this point lies on it.
    touch(2, 20, 600, false);
    EXPECT_FALSE(sheet->opened()) << "a second finger does not open the sheet";
    touch(1, 20, 600);
    ASSERT_TRUE(sheet->opened());
    zv::shout(ZV_MSG("RepayOnStatement"));
    const int home = indexOf("liabilitiesList", L("homemortgage"));
    ScrollableView* v = list("liabilitiesList");
    const float x = static_cast<float>(StatementSheetWidget::kOpenX + v->listX + 150);
    // The same place as in clickRow(): the open sheet's offset, the list's top and half a row
    // more.
    const float y = static_cast<float>(56 + v->listY + (home + 0.5) * v->itemHeight);
    listener->heard.clear();
    touch(2, x, y, false);
    EXPECT_TRUE(listener->heard.empty()) << "rows answer the primary touch only";
    touch(1, x, y);
    EXPECT_THAT(listener->heard, ElementsAre("PlaySound:click", "ShowCard:payoff:home"));
}

// ---- screenshots

class StatementSheetWidgetShotTest : public StatementSheetWidgetTest {
protected:
    // Textures are needed here, so the game starts with GL. Where there is none, start() has
    // returned early with nothing built, and the test is skipped before it can touch the sheet.
    void SetUp() override {
        start(true);
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        // The table behind the sheet, as the game shows it: the background and the board, which
        // blur while the sheet is open.
        table = zv::create<zvElement>();
        auto* bg = table->scene->createGpuSpriteNode("bg")->usingTextureFromLibraryAtlas("background_01", "bkg_01");
        bg->attach("background");
        auto* board = table->scene->createGpuSpriteNode("board")->usingTextureFromLibraryAtlas("board", "board");
        board->setY(4);
        board->attach("gpuUI");
        // The blur is set on both by hand, since the board that would answer the sheet's message
        // is not part of this test.
        for (tnGpuSpriteNode* n : {bg, board}) n->gpuContent()->filter = zvp::g2d::BlurFilter{2};
    }
    /// Draws a frame and saves it under screenshots/ in the build folder; the picture is returned.
    zvp::Image shot(const std::string& name) {
        // Runs the clock on before the frame is drawn, so the picture is taken after the sheet has
        // moved to its place.
        zv::MainLoop::advance(clock, 400);  // flashes under way
        tn3DScene::enterFrame();
        zvp::Image img = zvp::captureImage(*tnGpuScene::framework()->renderer());
        // The path is relative: start() has made the build folder the working folder.
        std::filesystem::create_directories("screenshots");
        std::string error;
        EXPECT_TRUE(zvp::writePng("screenshots/" + name, img, &error)) << error;
        return img;
    }
    /// The mean brightness of a box of the picture (0 to 255).
    static double brightness(const zvp::Image& img, int x0, int y0, int w, int h) {
        // A pixel's brightness is the plain mean of its red, green and blue; the box must lie
        // inside the picture, as nothing is clipped.
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const uint8_t* p = img.pixel(x, y);
                sum += (p[0] + p[1] + p[2]) / 3.0;
            }
        return sum / (w * h);
    }
    /// The darkest pixel's brightness in a box.
    static double darkest(const zvp::Image& img, int x0, int y0, int w, int h) {
        // Thin text hardly moves a mean, but a single dark pixel shows here, which makes this the
        // test for drawn text on light paper.
        double least = 255;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const uint8_t* p = img.pixel(x, y);
                least = std::min(least, (p[0] + p[1] + p[2]) / 3.0);
            }
        return least;
    }
    zvElement* table = nullptr;
};

// Takes four pictures, of the rat race, bankruptcy, the fast track and the closed sheet. The
// brightness checks use wide margins, so they tell a drawn sheet from a missing one without tying
// the test to exact pixels.
TEST_F(StatementSheetWidgetShotTest, TheSheetOnTheRatRaceOnTheFastTrackAndInBankruptcy) {
    // A statement with six-figure assets and debts, shares, a bank loan and a child.
    scriptRatRace();
    clickTab();
    ASSERT_TRUE(sheet->opened());
    const zvp::Image rat = shot("statement_ratrace.png");
    ASSERT_EQ(rat.width, 1024);
    // Light paper gives a high mean even with some text on it; the dark game board alone would not
    // reach it.
    EXPECT_GT(brightness(rat, 60, 140, 200, 60), 170) << "paper under the income rows";
    EXPECT_LT(darkest(rat, 30, 135, 180, 22), 110) << "the salary row's text is drawn";
    EXPECT_LT(darkest(rat, 655, 520, 20, 170), 150) << "the tab's caption is drawn";

    zv::shout(ZV_MSG("ShowBankruptOnStatement"));
    // Picks a row first, so the picture shows a checked box as well as empty ones.
    clickRow("assetList", indexOf("assetList", "4PLEX"));
    shot("statement_bankrupt.png");

    zv::shout(ZV_MSG("ExitBankrupt"));
    zv::shout(ZV_MSG("RemoveActivePlayerFromRatRace"));
    // Raised so that the three investments below, 475,000 together, can be paid whatever the move
    // to the fast track left.
    ada()->setCash(1000000);
    buy(card({{"type", "investment"}, {"title", "Bakery chain"}, {"cost", 150000}, {"moneyflux", 5000}}));
    buy(card({{"type", "investment"}, {"title", "Mountain ski lodge"}, {"cost", 300000}, {"moneyflux", 10000}}));
    buy(card({{"type", "investment"}, {"title", "Software IPO"}, {"cost", 25000}}));
    refresh();
    zv::shout(ZV_MSG("ShowSheet"));
    shot("statement_fasttrack.png");

    clickTab();
    const zvp::Image shut = shot("statement_closed.png");
    // The box that held the salary row's dark text is compared across the two pictures; with the
    // sheet away it must be lighter there.
    EXPECT_LT(darkest(rat, 30, 135, 180, 22), darkest(shut, 30, 135, 180, 22)) << "closed: the rows are gone";
    EXPECT_LT(darkest(shut, 2, 520, 30, 170), 150) << "and the tab's caption shows at the left edge";
}
