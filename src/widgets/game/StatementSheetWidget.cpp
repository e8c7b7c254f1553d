/*
 * Fills and shows the pull-out financial statement. onCreate makes the nodes of both tracks and
 * four scroll lists; later updates change texts, places, attachment and rows. An update goes from
 * the player's colour to emptied lists and then to ratRaceFill or fastTrackFill, which place the
 * nodes before anything is measured or added. Open and closed share one state group, while
 * bankrupt sits in a group of its own and decides which messages a picked row sends. Lists are
 * found by the ids in kLists, which also name their template boxes and their pick handlers.
 */
#include "widgets/game/StatementSheetWidget.h"

#include <algorithm>
#include <iterator>
#include <numbers>

#include "app/DataLoader.h"
#include "app/Vocab.h"
#include "models/IFinancialAsset.h"
#include "models/IPlayer.h"
#include "models/Investment.h"
#include "models/Property.h"
#include "models/Stocks.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "views/ScrollableView.h"
#include "views/StatementListItem.h"
#include "views/StatementListItem2.h"
#include "views/StatementListItem3.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/helpers/zvTouchable.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/tools/zvMouseT.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/tools/zvTouchT.h"
#include "zelvane/utils/zvNumbers.h"

ZV_REGISTER(StatementSheetWidget, "widgets.game", zv::IGUIWidget)

double StatementSheetWidget::progressBarWidth = 196;

namespace {
// One id does several jobs: link name of the view, key of its box in the template and tail of the
// callback name, as in onItemSelected_assetList. Renaming one means changing the template and the
// handler with it.
const char* const kLists[] = {"incomeList", "expensesList", "assetList", "liabilitiesList"};
// The same words that ratRaceFill writes into the target of the debt rows. The repay and
// bankruptcy modes ask for check boxes key by key from this list, so a new debt needs its key in
// both places.
const char* const kLiabilityKeys[] = {"home", "school", "car", "credit", "retail", "boat", "loan"};
const char* const kFastTrack = "fasttrack";
const char* const kSound = "financial_statments_in";

/// The dream icons the symbol can show, one animation each.
const char* const kDreamIcons[] = {"7_wonders_of_the_world",
                                   "a_kids_library",
                                   "african_photo_safari",
                                   "ancient_asian_cities",
                                   "be_a__jet_setter_",
                                   "buy_a_forest",
                                   "cannes_film_festival",
                                   "capitalists'_peace_corps",
                                   "cruise_the_mediterranean",
                                   "dinner_with_the_president",
                                   "gift_of_faith",
                                   "golf_around_the_world",
                                   "heli_ski_the_swiss_alps",
                                   "mini_farm_in_the_city",
                                   "park_named_after_you",
                                   "private_fishing_cabin_on_a_montana_lake",
                                   "pro_team_box_seats",
                                   "research_center_for_cancer_and_aids",
                                   "run_for_mayor",
                                   "save_the_ocean_mammals",
                                   "south_sea_island_fantasy",
                                   "stock_market_for_kids",
                                   "yacht_racing"};

// Nodes shown on both tracks, only on the rat race, only on the fast track (in attach order:
// bands before their titles).
const char* const kBothTracks[] = {"incomeHeader",  "incomeHeaderTitle",     "passiveIncomeBar", "totalExpensesBar",
                                   "progressBarBackground", "progressWhite", "progressBar",      "progressArrow"};
const char* const kRatRaceOnly[] = {"expensesHeader",          "assetHeader",          "liabilitiesHeader",
                                    "expensesHeaderTitle",     "assetHeaderTitle",     "liabilitiesHeaderTitle",
                                    "totalIncomeHeaderTitle",  "totalExpensesHeaderTitle", "totalIncomeAmount",
                                    "totalExpensesAmount",     "moneyfluxAmount",      "cashHeaderTitle",
                                    "cashAmount",              "paydayTitle",          "line",
                                    "goalText"};
const char* const kFastTrackOnly[] = {"moneyfluxHeaderTitle", "dreamBuy", "moneyfluxText",
                                      "orText",               "fasttrackCash", "cardSymbol"};

std::string W(const char* key) { return Vocab::copy("statementWidget", key); }
std::string L(const char* key) { return Vocab::copy("statementList", key); }
std::string dollar() { return Vocab::copy("dollar"); }
std::string money(double v) { return zvNumbers::formatNumber(v); }

zv::Value objectValue(const zvObject* o) { return zv::Value(o); }

/// A row's record: the title and the amount (a whole number as text).
zv::Record amountRow(const std::string& title, double amount) {
    return zv::Record{{"title", title}, {"amount", std::to_string(zv::realToInt32(amount))}};
}
zv::Record header(const std::string& title, const std::string& right, bool skipLine2 = false) {
    zv::Record r{{"title", title}, {"title2", right}};
    if (skipLine2) r.set("skipLine2", true);
    return r;
}

std::string lotTitle(const Stocks& s) {
    // No blank is put between the parts, so the vocabulary text has to bring its own. Quantity 1
    // uses the shareof text, 5 uses sharesof.
    return std::to_string(s.quantity()) + L(s.quantity() == 1 ? "shareof" : "sharesof") + s.key();
}

// The first rule that fits wins, and a statement text comes before the rest. PLEX with 2 units
// gives the duplex text and with 4 units gives 4PLEX; the Russian apartment key with 12 units
// gives the number, a blank, the key and the units text. Anything else shows its bare key.
std::string propertyLabel(const Property& p) {
    if (!p.statement().empty()) return p.statement();
    if (p.key() == "PLEX") return p.units() == 2 ? L("duplex") : std::to_string(p.units()) + p.key();
    if (p.key() == "квартирный") return std::to_string(p.units()) + " " + p.key() + L("units");
    return p.key();
}

// Picks the assets of one class out of a mixed list and keeps their order. Entries of another
// class or without an object drop out, so the fills need no null checks.
template <class T>
std::vector<T*> held(const zv::List& assets) {
    std::vector<T*> out;
    for (const zv::Value& v : assets.items())
        if (T* a = dynamic_cast<T*>(v.asObject())) out.push_back(a);
    return out;
}
}  // namespace

void StatementSheetWidget::bind(zv::Binder<StatementSheetWidget>& b) {
    b.ZV_METHOD(StatementSheetWidget, onCreate)
        .ZV_METHOD(StatementSheetWidget, onEnable)
        .ZV_METHOD(StatementSheetWidget, onDisable)
        .ZV_METHOD(StatementSheetWidget, onShowSheet)
        .ZV_METHOD(StatementSheetWidget, onHideSheet)
        .ZV_METHOD(StatementSheetWidget, onActivateStatement)
        .ZV_METHOD(StatementSheetWidget, onDeactivateStatement)
        .ZV_METHOD(StatementSheetWidget, onUpdateStatementSheet)
        .ZV_METHOD(StatementSheetWidget, onInitializePlayerStatement)
        .ZV_METHOD(StatementSheetWidget, onRepayOnStatement)
        .ZV_METHOD(StatementSheetWidget, onShowMarketOnStatement)
        .ZV_METHOD(StatementSheetWidget, onShowBankruptOnStatement)
        .ZV_METHOD(StatementSheetWidget, onSheetReset)
        .ZV_METHOD(StatementSheetWidget, onExitBankrupt)
        .ZV_METHOD(StatementSheetWidget, onGameOver)
        .ZV_METHOD(StatementSheetWidget, onClick)
        .ZV_METHOD(StatementSheetWidget, onTouchBegin)
        .ZV_METHOD(StatementSheetWidget, onItemSelected_assetList)
        .ZV_METHOD(StatementSheetWidget, onItemSelected_liabilitiesList)
        .method<&StatementSheetWidget::openedEnter>("$opened_onEnter")
        .method<&StatementSheetWidget::closedEnter>("$closed_onEnter")
        .ZV_METHOD(StatementSheetWidget, showSheet)
        .ZV_METHOD(StatementSheetWidget, hideSheet)
        .ZV_METHOD(StatementSheetWidget, toggleSheet)
        .ZV_METHOD(StatementSheetWidget, resetLists)
        .ZV_METHOD(StatementSheetWidget, setupScrollList)
        .method<&StatementSheetWidget::refreshScrollTransform>("refreshScrollTransform", "")
        .raw("updateStatementSheet",
             [](StatementSheetWidget& w, zv::Args a) {
                 if (auto* p = a.empty() ? nullptr : IPlayer::of(a[0].asObject())) w.updateStatementSheet(p);
                 return zv::Value();
             })
        .raw("updatePlayerColor", [](StatementSheetWidget& w, zv::Args a) {
            if (auto* p = a.empty() ? nullptr : IPlayer::of(a[0].asObject())) w.updatePlayerColor(p);
            return zv::Value();
        });
}

void StatementSheetWidget::onCreate() {
    scene->defaultTemplate = tnTemplate::parse(DataLoader::StatementSheetTemplate, "statement sheet");
    tnSceneNode* transform = scene->createGpuTransformNode("transform")->attach("gpuUI2");
    tnSceneNode* itransform = scene->createTransformNode("itransform")->attach("input");
    scene->defaultInputTransform = zvSceneT::Parent::of(itransform);
    auto* open = scene->createShapeNode("openHit");
    open->fromTemplate();
    const tnTemplate* t = scene->defaultTemplate.get();
    open->clear()->asRect(t ? t->number("openHit", "width") : 0, t ? t->number("openHit", "height") : 0, 0xFFFFFF, 0);
    open->attach(itransform);
    // One kind of input is wired, and the mouse wins when both are set: a press reported as click
    // and as touch would toggle the sheet twice and leave it as it was.
    if (zv::Globals::get("MOUSE_INPUT").toBool()) mouse()->add(open->content(), "openHit")->click()->hover(true);
    else if (zv::Globals::get("TOUCH_INPUT").toBool()) touch()->add(open->content(), "openHit")->touch();
    scene->defaultTransform = zvSceneT::Parent::of(transform);
    // The hit boxes have a transform apart from the pictures, so a move has to go to both, here
    // and in the two state hooks.
    transform->setY(56);
    itransform->setY(56);

    auto* bg = scene->createGpuSpriteNode("background")->usingTextureFromLibraryAtlas("statement", "sheet_bk");
    bg->fromTemplate();
    bg->setAlpha(0.9);
    auto text = [this](const char* id) { return static_cast<tnGpuTextNode*>(scene->createGpuTextNode(id)->fromTemplate()); };
    auto quad = [this](const char* id, uint32_t color) {
        auto* q = scene->createGpuQuadNode(id);
        q->fromTemplate();
        q->setColor(color);
        return q;
    };
    text("financialStatementLabel")->setRotation(std::numbers::pi / 2);
    quad("progressBarBackground", 0x000000);
    quad("progressWhite", 0xFFFFFF);
    quad("progressBar", 0x808080)->setAlpha(0.5);
    auto* arrow = scene->createGpuSpriteNode("progressArrow")->usingTextureFromLibraryAtlas("ui", "play_whiteUP");
    arrow->setScale(0.8);
    arrow->smooth();
    arrow->fromTemplate();
    text("passiveIncomeBar")->setText(Vocab::copy("header", "passive"));
    text("dreamBuy")->setText(W("dreambuy"));
    text("orText")->setText(W("or"));
    text("fasttrackCash");
    text("moneyfluxText")->setText(W("moneyfluxwin"));
    text("goalText")->setText(W("goal"));
    for (const char* id : {"totalIncomeAmount", "totalExpensesAmount", "moneyfluxAmount", "cashAmount"}) text(id);
    quad("line", 0x000000);
    for (const char* id : {"incomeHeader", "expensesHeader", "assetHeader", "liabilitiesHeader"})
        quad(id, 0x000000)->setAlpha(0.8);
    for (const char* id : {"incomeHeaderTitle", "expensesHeaderTitle", "assetHeaderTitle", "liabilitiesHeaderTitle",
                           "paydayTitle", "cashHeaderTitle", "moneyfluxHeaderTitle", "totalIncomeHeaderTitle",
                           "totalExpensesHeaderTitle"})
        text(id);
    text("totalExpensesBar")->setText(W("totalexpenses"));
    auto* symbol = scene->createGpuAnimatedSpriteNode("cardSymbol");
    // The texture's name doubles as the animation's name, which lets showDream pick the frame
    // straight from a dream's icon text.
    for (const char* icon : kDreamIcons) symbol->addAnimationUsingTexturesFromLibraryAtlas("fasttrack", icon, icon);
    symbol->showFrame(kDreamIcons[0]);
    symbol->fromTemplate();
    // Taken while the bar still has its full width. placeBar narrows the bar itself, so later the
    // node could no longer tell what a full bar measures.
    if (tnSceneNode* bar = scene->node("progressBar")) progressBarWidth = bar->width();

    for (const char* id : kLists) setupScrollList(id);
    // opened and closed share a group, so entering one leaves the other; bankrupt has its own, so
    // the sheet can open and close during a bankruptcy.
    groupState("opened", "sheet");
    groupState("closed", "sheet");
    groupState("bankrupt", "bankrupt");
    transform->setX(kClosedX);
    itransform->setX(kClosedX);
}

// The view is linked under the list's id, where list finds it afterwards. Its place comes from the
// template and goes in apart from the frame, whose own corner stays at 0, 0. Without a template
// the numbers fall to 0 and the list has no area.
void StatementSheetWidget::setupScrollList(const std::string& id) {
    auto* view = create<ScrollableView>();
    link->add(view, id);
    view->setParentTransform(scene->node("transform"), scene->node("itransform"));
    const tnTemplate* t = scene->defaultTemplate.get();
    const double x = t ? t->number(id, "x") : 0, y = t ? t->number(id, "y") : 0;
    const ScrollableView::Frame frame{0, 0, t ? t->number(id, "width") : 0, t ? t->number(id, "height") : 0};
    view->ConfigureScrollView(zv::Value(), &StatementListItem::staticClass(), zv::realToInt32(x), zv::realToInt32(y),
                              frame, "onItemSelected_" + id);
}

ScrollableView* StatementSheetWidget::list(const std::string& id) const {
    return dynamic_cast<ScrollableView*>(link->target(id));
}

void StatementSheetWidget::refreshScrollTransform(const std::string& id, const std::string& variant) {
    ScrollableView* view = list(id);
    const tnTemplate* t = scene->defaultTemplate.get();
    if (!view || !t) return;
    const std::string key = t->key(id, variant);
    view->updateFrame(t->number(key, "x"), t->number(key, "y"),
                      ScrollableView::Frame{0, 0, t->number(key, "width"), t->number(key, "height")});
}

void StatementSheetWidget::refreshLists() {
    for (const char* id : kLists)
        if (ScrollableView* v = list(id)) v->refreshTransform();
}

// ---- opening and closing

bool StatementSheetWidget::isActive(const char* s) const {
    // With no state tool yet the answer is false for any state, so toggleSheet takes the sheet as
    // not open and opens it. The static_cast relies on the name state belonging to a zvStatesT.
    zvTool* states = toolAt("state");
    return states && static_cast<zvStatesT*>(states)->isActive(s);
}
bool StatementSheetWidget::opened() const { return isActive("opened"); }
bool StatementSheetWidget::closed() const { return isActive("closed"); }
bool StatementSheetWidget::bankrupt() const { return isActive("bankrupt"); }

// After onDeactivateStatement the flag holds the sheet shut, against a press on the tab as well,
// since toggleSheet opens through here. Closing is not barred.
void StatementSheetWidget::showSheet() {
    if (!_deactivateTab) activateState("opened");
}

void StatementSheetWidget::hideSheet() { activateState("closed"); }

void StatementSheetWidget::toggleSheet() {
    if (!opened()) showSheet();
    else hideSheet();
}

// Pictures and hit boxes jump to the open place together, and the lists are refreshed after that
// because they hang under the moved transforms. With the sound and the blur in the hook, they come
// with the state, whichever caller opened the sheet.
void StatementSheetWidget::openedEnter() {
    shout(ZV_MSG("PlaySound"), kSound);
    for (const char* id : {"transform", "itransform"})
        if (tnSceneNode* n = scene->node(id)) n->setX(kOpenX);
    shout(ZV_MSG("Blur"), true);
    refreshLists();
}

void StatementSheetWidget::closedEnter() {
    for (const char* id : {"transform", "itransform"})
        if (tnSceneNode* n = scene->node(id)) n->setX(kClosedX);
    shout(ZV_MSG("Blur"), false);
    refreshLists();
}

void StatementSheetWidget::onDeactivateStatement() {
    _deactivateTab = true;
    hideSheet();
}

void StatementSheetWidget::onClick(zvObject* node, const zv::Value&) {
    if (node && node->name == "openHit") toggleSheet();
}

void StatementSheetWidget::onTouchBegin(zvObject* node, const zv::Value& event) {
    // An event that does not say whether it is the primary touch counts as primary. A second
    // finger is ignored, as it would toggle the sheet back.
    const zv::Value primary = event["isPrimaryTouchPoint"];
    if (node && node->name == "openHit" && (primary.isNothing() || primary.toBool())) toggleSheet();
}

// ---- the fill

void StatementSheetWidget::onUpdateStatementSheet(zvObject* player) {
    if (auto* p = IPlayer::of(player)) updateStatementSheet(p);
    else log("[Statement] no player to show");
}

namespace {
// The nodes in the player's colour: these take it as their tint, the last two on their picture.
constexpr const char* kColored[] = {"progressBarBackground", "progressBar",      "incomeHeader",
                                    "expensesHeader",        "assetHeader",      "liabilitiesHeader",
                                    "financialStatementLabel", "progressArrow", "cardSymbol"};
// How many leading names in kColored take the colour with setColor. The arrow and the card symbol
// behind them are reached as kTinted and kTinted + 1, so a new tinted name goes in front of them
// and raises this count; the static_assert in coloredNode ties the length to colored_.
constexpr size_t kTinted = 7;
}  // namespace

// Keeps the node of place i, so that recolouring need not look it up by name again. If the kept
// node has gone, or none was found last time, the scene is asked once more, and a node made anew
// under the same name is picked up.
tnSceneNode* StatementSheetWidget::coloredNode(size_t i) {
    static_assert(std::size(kColored) == std::tuple_size_v<decltype(colored_)>);
    KeptNode& k = colored_[i];
    // A handle resolves only while its object lives this life.
    if (k.node && zv::ObjectTable::resolve(k.handle)) return k.node;
    k.node = scene->node(kColored[i]);
    k.handle = k.node ? zv::ObjectTable::handleOf(k.node) : zv::Handle{};
    return k.node;
}

void StatementSheetWidget::updatePlayerColor(IPlayer* p) {
    const uint32_t c = p->color();
    for (size_t i = 0; i < kTinted; ++i)
        if (tnSceneNode* n = coloredNode(i)) n->setColor(c);
    if (auto* arrow = zv::objectAs<tnGpuSpriteNode>(coloredNode(kTinted)); arrow && arrow->image()) arrow->image()->color = c;
    if (auto* symbol = zv::objectAs<tnGpuAnimatedSpriteNode>(coloredNode(kTinted + 1)); symbol && symbol->image())
        symbol->image()->color = c;
}

// The colour changes for any player, but for a computer player the sheet is then closed and the
// rows stay as the last fill left them. Otherwise the lists are emptied first, since the fills
// only add rows.
void StatementSheetWidget::updateStatementSheet(IPlayer* p) {
    updatePlayerColor(p);
    if (p->isAIPlayer()) {
        hideSheet();
        return;
    }
    for (const char* id : kLists)
        if (ScrollableView* v = list(id)) v->clearList();
    // The lists take their frames before their rows, and each row is laid out as it is added, so
    // the fill leaves every list laid out.
    if (p->fastTrack()) fastTrackFill(*p);
    else ratRaceFill(*p);
}

void StatementSheetWidget::setText(const std::string& id, const std::string& text) {
    if (auto* n = scene->get<tnGpuTextNode>(id)) n->setText(text);
}

void StatementSheetWidget::showTrack(bool fastTrack) {
    auto show = [this](const char* id, bool on) {
        auto* n = dynamic_cast<tnGpuSceneNode*>(scene->node(id));
        if (!n) return;
        const bool attached = n->gpuParent() != nullptr;
        // Only nodes that come back are attached: attaching brings a node to the top.
        if (on && !attached) n->attach();
        else if (!on && attached) n->detach();
    };
    for (const char* id : kBothTracks) show(id, true);
    for (const char* id : kRatRaceOnly) show(id, !fastTrack);
    for (const char* id : kFastTrackOnly) show(id, fastTrack);
}

void StatementSheetWidget::placeBar(double fill) {
    // A fill outside 0 to 1 is cut before use: a passive income of three times the expenses gives
    // a full bar, not one three times as long.
    barFill_ = std::clamp(fill, 0.0, 1.0);
    auto* bar = scene->get<tnGpuQuadNode>("progressBar");
    if (!bar || !bar->quad()) return;
    // With a full width of 196 and a fill of 0.25 the bar becomes 49 wide. The height is the
    // quad's own times its scale, so that only the width changes.
    bar->setQuadSize(progressBarWidth * barFill_, bar->quad()->quadHeight * bar->scaleY());
    const double end = bar->x() + progressBarWidth * barFill_;
    tnSceneNode* arrow = scene->node("progressArrow");
    if (!arrow) return;
    // Half the arrow's width is taken off to put its middle, not its left edge, at the bar's end;
    // the caption is then centred on the arrow.
    arrow->setX(end - arrow->width() / 2);
    if (tnSceneNode* text = scene->node("passiveIncomeBar")) text->setX(arrow->x() + arrow->width() / 2 - text->width() / 2);
}

void StatementSheetWidget::placeNodes(const std::string& variant) {
    scene->gotoTemplate(variant, true);
    // The tab's caption is turned a quarter: sizing it by its template box would stretch it.
    if (tnSceneNode* caption = scene->node("financialStatementLabel")) caption->setScale(1);
}

// Placing comes first, as placeBar goes by the bar's x. Holdings with a quantity of 0 get no row
// in any list and keep their highlight as it is.
void StatementSheetWidget::ratRaceFill(IPlayer& p) {
    placeNodes("");
    showTrack(false);
    // A salary of 3000, a passive income of 200 and expenses of 2500 show a total income of 3200,
    // a cash flow of 700 and a bar filled to 200 / 2500 = 0.08.
    const double passive = p.passiveIncome();
    const double expenses = p.totalExpenses();
    const double salary = p.salary();
    const std::string usd = dollar();
    setText("totalExpensesBar", W("totalexpenses") + " " + usd + money(expenses));
    // Set before placeBar, which centres this caption by its width.
    setText("passiveIncomeBar", Vocab::copy("header", "passive") + "\n" + usd + money(passive));
    setText("totalIncomeHeaderTitle", W("totalincome"));
    setText("totalExpensesHeaderTitle", W("totalexpenses"));
    setText("totalIncomeAmount", usd + money(salary + passive));
    setText("totalExpensesAmount", usd + "-" + money(expenses));
    setText("moneyfluxAmount", usd + zvNumbers::formatInt(zv::realToInt32(salary + passive - expenses)));
    setText("cashHeaderTitle", W("cashnosign"));
    setText("paydayTitle", W("payday"));
    setText("cashAmount", usd + money(p.cash()));
    // With no expenses at all the ratio has no value: any passive income then covers them.
    placeBar(expenses > 0 ? passive / expenses : passive > 0 ? 1 : 0);

    // Every list takes its frame before its rows, so the rows are as wide as the frame they show in.
    for (const char* id : kLists) refreshScrollTransform(id);
    const zv::ClassInfo* plain = &StatementListItem::staticClass();
    const zv::ClassInfo* liability = &StatementListItem2::staticClass();
    const zv::ClassInfo* head = &StatementListItem3::staticClass();
    const std::vector<Stocks*> lots = held<Stocks>(p.stocks());
    const std::vector<Property*> properties = held<Property>(p.realestate());
    auto withAsset = [](zv::Record r, const zvObject* asset) {
        r.set("property", objectValue(asset));
        return r;
    };

    if (ScrollableView* income = list("incomeList")) {
        income->addCustomRow(head, header("", L("moneyflux"), true));
        income->addCustomRow(plain, amountRow(p.career() + L("salary"), salary));
        income->addCustomRow(head, header(L("interests"), ""));
        // Shares that pay nothing are left out of the income, though the asset list still shows
        // them; properties are listed even with a cash flow of 0.
        for (Stocks* s : lots)
            if (s->quantity() > 0 && s->moneyFlux() != 0)
                income->addCustomRow(plain, withAsset(amountRow(lotTitle(*s), s->moneyFlux()), s));
        income->autoFill(plain, 4);
        income->addCustomRow(head, header(L("realestate"), ""));
        for (Property* r : properties)
            if (r->quantity() > 0) income->addCustomRow(plain, withAsset(amountRow(propertyLabel(*r), r->moneyFlux()), r));
        income->autoFill(plain, 8);
    }

    // One entry feeds two lists: the expenses take payment and monthly, the liabilities take title
    // and liability. A boat debt of 17000 with 340 a month gives a row of 340 in the one and of
    // 17000 in the other. Both test liability, so a paid-off debt leaves both lists together.
    struct Debt {
        const char* title;
        const char* payment;
        double liability, monthly;
        const char* key;
        bool flash;
    };
    const Debt debts[] = {
        {"homemortgage", "homepayment", double(p.mortgageLiability()), double(p.mortgagePayment()), "home", false},
        {"schoolloan", "schoolpayment", double(p.schoolLoanLiability()), double(p.schoolLoanPayment()), "school", false},
        {"car", "carpayment", double(p.carLoanLiability()), double(p.carLoanPayment()), "car", false},
        {"credit", "creditpayment", double(p.creditCardLiability()), double(p.creditCardPayment()), "credit",
         p.creditCardHighlight()},
        {"retail", "retailpayment", double(p.retailDebtLiability()), double(p.retailPayment()), "retail", false},
        {"boat", "boatpayment", double(p.boatLiability()), double(p.boatPayment()), "boat", p.boatHighlight()},
        {"loan", "loanpayment", double(p.loan()), double(p.loanPayment()), "loan", p.loanHighlight()},
    };
    auto flashing = [](zv::Record r, bool on) {
        if (on) r.set("highlight", true);
        return r;
    };

    if (ScrollableView* out = list("expensesList")) {
        // Taxes and other expenses have a row even at 0, while debts and children appear only when
        // there are some.
        out->addCustomRow(plain, amountRow(L("taxes"), p.taxes()));
        for (const Debt& d : debts)
            if (d.liability > 0) out->addCustomRow(plain, flashing(amountRow(L(d.payment), d.monthly), d.flash));
        out->addCustomRow(plain, amountRow(L("otherexpenses"), p.otherExpenses()));
        // Three children at 200 each give one row of 600 with the number 3 in its title.
        if (const int32_t kids = p.children(); kids > 0)
            out->addCustomRow(plain, amountRow(L("childexpenses") + std::to_string(kids) +
                                                   (kids == 1 ? " ребёнок):" : " ребёнка):"),
                                               double(kids) * p.childPerExpense()));
        out->autoFill(plain, 8);
    }

    if (ScrollableView* assets = list("assetList")) {
        assets->addCustomRow(head, header(L("stocks"), L("costshare"), true));
        for (Stocks* s : lots)
            if (s->quantity() > 0) assets->addCustomRow(plain, withAsset(amountRow(lotTitle(*s), s->cost()), s));
        assets->autoFill(plain, 4);
        assets->addCustomRow(head, header(L("realestate"), L("cost")));
        for (Property* r : properties)
            if (r->quantity() > 0) {
                zv::Record row = withAsset(amountRow(propertyLabel(*r), r->cost()), r);
                // The key as target is what lets a pick go through: onItemSelected_assetList drops
                // rows without one, which goes for the share rows above.
                row.set("target", r->key());
                assets->addCustomRow(plain, row);
            }
        assets->autoFill(plain, 8);
    }

    if (ScrollableView* debtsList = list("liabilitiesList")) {
        for (const Debt& d : debts)
            if (d.liability > 0) {
                zv::Record row = flashing(amountRow(L(d.title), d.liability), d.flash);
                // The key goes out again with ShowCard when the row is picked. The mortgage rows
                // below get no target, so a pick there sends nothing.
                row.set("target", d.key);
                debtsList->addCustomRow(liability, row);
            }
        debtsList->addCustomRow(head, header(L("realestate"), L("liability")));
        for (Property* r : properties)
            if (r->quantity() > 0)
                debtsList->addCustomRow(plain, withAsset(amountRow(propertyLabel(*r), r->mortgage()), r));
        debtsList->autoFill(plain, 8);
    }
    // A new asset flashes in the first fill after its purchase only.
    for (Stocks* s : lots)
        if (s->quantity() > 0) s->setHighlight(false);
    // Comes after the last list, as the same property has rows in three of them; cleared sooner,
    // the later rows would not see the flag.
    for (Property* r : properties)
        if (r->quantity() > 0) r->setHighlight(false);

    // Written on each fill, because fastTrackFill puts another text into the same
    // incomeHeaderTitle node.
    setText("incomeHeaderTitle", W("income"));
    setText("expensesHeaderTitle", W("expenses"));
}

// Only the income list gets rows. The caller has emptied the others, and they still take their
// fast-track frames.
void StatementSheetWidget::fastTrackFill(IPlayer& p) {
    placeNodes(kFastTrack);
    showTrack(true);
    for (const char* id : kLists) refreshScrollTransform(id, kFastTrack);
    if (ScrollableView* income = list("incomeList")) {
        for (Investment* i : held<Investment>(p.investments())) {
            zv::Record row = amountRow(i->title(), i->moneyFlux());
            row.set("property", objectValue(i));
            income->addCustomRow(&StatementListItem::staticClass(), row);
            i->setHighlight(false);
        }
        income->autoFill(&StatementListItem::staticClass(), 20);
    }
    const double passive = p.passiveIncome();
    // With a goal of 150000 the bar starts at 100000; a passive income of 125000 fills 25000 /
    // 50000, which is half.
    const double goal = p.winPassiveIncome();
    setText("passiveIncomeBar", Vocab::copy("header", "passive") + "\n" + money(passive));
    setText("totalExpensesBar", W("incomegoal") + money(goal));
    setText("fasttrackCash", W("cash") + money(p.cash()));
    setText("moneyfluxHeaderTitle", W("qzincome") + money(passive));
    setText("incomeHeaderTitle", W("qzincomerecord"));
    // Empty at the passive income the player entered with, full 50,000 above it.
    placeBar((passive - (goal - 50000)) / 50000);
    // Comes after showTrack, as it may detach the card symbol that showTrack has just attached.
    showDream(p);
}

// dreamId is a place in the dreams global. When it fits none, the symbol is detached and stays off
// until a later fast-track fill, where showTrack attaches it again.
void StatementSheetWidget::showDream(IPlayer& p) {
    auto* symbol = scene->get<tnGpuAnimatedSpriteNode>("cardSymbol");
    if (!symbol) return;
    const zv::List dreams = zv::Globals::get("dreams").asList();
    const int32_t index = p.dreamId();
    if (index < 0 || static_cast<size_t>(index) >= dreams.size()) {
        // A dream index from another device or a stale record: no dream rather than another's.
        log("[Statement] no dream at index", index, "of", static_cast<int32_t>(dreams.size()), "dreams");
        symbol->detach();
        return;
    }
    // The icon text has to be one of kDreamIcons, the names onCreate gave the animations.
    symbol->showFrame(dreams[static_cast<size_t>(index)]["icon"].toString());
}

// ---- selection modes

void StatementSheetWidget::resetLists() {
    // The checks are taken back by message before the boxes are hidden, so that no row stays
    // picked behind a hidden box.
    shout(ZV_MSG("UncheckListItems"));
    for (const char* id : kLists)
        if (ScrollableView* v = list(id))
            for (ListItem* r : v->listVector)
                if (auto* row = dynamic_cast<StatementListItem*>(r)) row->hideCheckBox();
}

void StatementSheetWidget::checkRows(const std::string& listId, const std::string& key) {
    if (ScrollableView* v = list(listId))
        for (ListItem* r : v->listVector)
            if (auto* row = dynamic_cast<StatementListItem*>(r)) row->showCheckBoxWithKey(key);
}

// Tests the state first, so the selection modes and the end of the game may call it whether or not
// a bankruptcy is on.
void StatementSheetWidget::endBankrupt() {
    if (bankrupt()) deactivateState("bankrupt");
}

void StatementSheetWidget::onRepayOnStatement() {
    // Has to come before a debt is picked: while bankrupt is active,
    // onItemSelected_liabilitiesList would send bankruptpay instead of payoff.
    endBankrupt();
    resetLists();
    shout(ZV_MSG("UnhighlightListItems"));
    for (const char* key : kLiabilityKeys) checkRows("liabilitiesList", key);
}

void StatementSheetWidget::onShowMarketOnStatement(const std::string& key) {
    log("show market op");
    endBankrupt();
    resetLists();
    checkRows("assetList", key);
    shout(ZV_MSG("UncheckListItems"));
}

void StatementSheetWidget::onShowBankruptOnStatement() {
    activateState("bankrupt");
    resetLists();
    // The asset side is asked with * instead of one market key; the debts go key by key.
    checkRows("assetList", "*");
    for (const char* key : kLiabilityKeys) checkRows("liabilitiesList", key);
}

void StatementSheetWidget::onExitBankrupt() { endBankrupt(); }

void StatementSheetWidget::onGameOver() {
    // Losing ends a bankruptcy too: the next player's picks must not go the bankruptcy way.
    endBankrupt();
}

// A null row means that nothing is picked, which brings back the card of the running mode. A
// picked row is passed on as its record, to the sale in a bankruptcy and to the market card
// otherwise.
void StatementSheetWidget::onItemSelected_assetList(zvObject* row) {
    if (!row) {
        if (bankrupt()) shout(ZV_MSG("ShowCard"), "bankrupt");
        else shout(ZV_MSG("ReturnToMarketCard"));
        return;
    }
    auto* r = dynamic_cast<StatementListItem*>(row);
    // Empty when the row is no StatementListItem, so the test below covers a foreign row and a
    // record without a target together.
    const zv::Record item = r ? r->Asset().asRecord() : zv::Record(nullptr);
    if (!item || item.get("target").isNothing()) return;
    if (bankrupt()) shout(ZV_MSG("UpdateBankruptSellCard"), r->Asset());
    else shout(ZV_MSG("UpdateMarketCard"), r->Asset());
}

void StatementSheetWidget::onItemSelected_liabilitiesList(zvObject* row) {
    if (!row) {
        shout(ZV_MSG("ShowCard"), bankrupt() ? "bankrupt" : "payoff");
        return;
    }
    auto* r = dynamic_cast<StatementListItem*>(row);
    const zv::Record item = r ? r->Asset().asRecord() : zv::Record(nullptr);
    if (!item || item.get("target").isNothing()) return;
    // Picking the car debt outside a bankruptcy sends payoff with car as the last argument, and
    // during one bankruptpay with car. With no pick, payoff goes out without a target.
    shout(ZV_MSG("ShowCard"), bankrupt() ? "bankruptpay" : "payoff", zv::Value(nullptr), item.get("target"));
}
