#pragma once
// The card dialog: the panel at the right edge of the game screen on which every card is shown and
// answered. One instance while it is shown, released when hidden. Released dialogs are recycled:
// one keeps the nodes it built from its screen template (with their input registrations) and, when
// it is created again, puts them back as they were built and starts from the initial fields, so a
// new dialog costs no building (it is built again when the amount mode, template, atlases, width
// or texts it was built for changed); its state, action, tag, link and globals tools stay too,
// each emptied as a new one would be. It has one state per card kind (cards/CardFaces.h); a state's
// face draws the card and answers its presses, the frame here gives them the nodes, the three
// option buttons, the amount fields and stepper, the amount dialog, the shared-opportunity banner,
// the layout of the three texts and the CardClick answer. `setupCard` turns a card kind into a state.
//
// Invariants: at most one state is active; at most one bot decision is pending (a delayed call of
// this dialog, so it dies with it); presses reach a face only while the dialog is clickable, and a
// human's press only through an input rectangle that is visible and on the stage.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "zelvane/zvElement.h"

class Player;
class AmountDialog;
class tnSceneNode;
class tnGpuSpriteNode;
class tnGpuTextNode;
class tnGpuAnimatedSpriteNode;
class tnGpuSceneNode;
struct CardKind;
namespace zvp::g2d {
class Container;
}
class tnNodeSnapshot;

class CardWidget : public zvElement {
    ZV_CLASS(CardWidget, zvElement)
public:
    // ---- fields
    /// The card record shown: a deck card, a fast-track space, {key} or {cost}.
    zv::Record cardData;
    /// The amount offered by the loan card.
    int32_t loan = 0;
    /// The kind shown again after the loan, borrow and payoff cards.
    std::string lastCard;
    /// The card is shown to a viewer who may not act.
    bool spectate = false;
    /// The statement row picked for a market or bankruptcy sale ({property, title}).
    zv::Record statementSelectionData;
    /// The kind sent as the first value of CardClick.
    std::string displayedType;
    /// Share count or amount of the last purchase or borrowing sent.
    int32_t inputAmount = 0;
    /// Clicks and touches reach the card logic.
    bool cardClickable = false;
    /// Amounts are entered through the amount dialog instead of typed fields.
    bool useNativeDialog = false;
    /// The amount being typed in the amount dialog.
    double _amount = 0;
    /// The winner's name (from Winner).
    std::string winner;

    /// Where the dialog's left edge lies on the 1024-unit design width.
    static constexpr double kLeft = 596;
    static constexpr double kTop = 60;
    static constexpr double kBotDelayS = 1;
    static constexpr double kSheetDelayMS = 500;

    /// The amount dialog decides itself on touch devices; a test or a setting may choose the path.
    static void setAmountDialogSupport(int support);  // -1 by the device, 0 off, 1 on
    /// The wait before a bot's press, 1 s in play; soak runs and benchmarks set 0 (the press then
    /// comes on the next tick, so one card never answers inside another's showing).
    static void setBotDelayMS(double ms);
    static double botDelayMS();

    CardWidget();
    ~CardWidget() override;

    // ---- lifecycle
    void onCreate();
    void onEnable();
    void onDisable();
    void onRelease();
    /// Released when hidden: what onRelease does, and the built nodes leave the stage.
    void onRecycle();

    // ---- entry (the routing of the game screen)
    /// Turns a card kind into the dialog's state; false (and a log line) when nothing is shown.
    bool setupCard(const std::string& spaceType, zv::Value player, zv::Value target, int32_t cardID = -1);
    bool spectateSetupCard(const std::string& spaceType, zv::Value player, zv::Value target, int32_t cardID = -1);

    // ---- the bound player and the acting device
    Player* player() const;
    /// This device answers the card: the player is a human here, or a bot and this device has control.
    bool acting() const;
    bool botPlayer() const;

    // ---- buttons and presses
    void enableButton(const std::string& button);
    void disableButton(const std::string& button);
    void onSetCardClickable(bool clickable);
    void onClick(zvObject* target, zv::Value event);
    void onTouchBegin(zvObject* target, zv::Value event);
    /// The card logic of the active state; false when a human's press was refused.
    bool buttonPressed(const std::string& name);
    /// Whether a human may press the node: its input rectangle is visible and on the stage.
    bool pressable(const std::string& name) const;
    /// CardClick(displayedType, button, cardData).
    void cardClick(const std::string& button);

    // ---- typed amounts and the amount dialog
    void onChange(zvObject* node, zv::Value event);
    void showTextInput();
    /// The amount dialog's events (called by the dialog).
    void amountTyped(const std::string& text);
    void amountConfirmed();
    void amountCancelled();
    AmountDialog* dialog() const;

    // ---- banner and updates sent into the shown card
    void onShowQueueCardMessage();
    void onShowQueueTop();
    void onHideQueueTop();
    void onUpdateDreamCard(const std::string& icon, const std::string& dreamTitle, const std::string& dreamText);
    void onReturnToMarketCard();
    void onUpdateMarketCard(zv::Value target);
    void onUpdateBankruptSellCard(zv::Value target);
    void onChanceRollResults(int32_t result);
    /// The bot director's share count, written into the count box unchecked.
    void onBotInputAmount(int32_t amount);
    void onWinner(const std::string& name);

    // ---- other operations
    void optimizeLayout();
    void showSheet();
    void makeBotDecision(const std::string& kind);

    // ---- what faces use
    tnGpuTextNode* text(std::string_view id) const;
    tnGpuSpriteNode* sprite(std::string_view id) const;
    tnGpuAnimatedSpriteNode* icon() const;
    void setTitle(const std::string& s);
    void setDescription(const std::string& s);
    void setInformation(const std::string& s);
    /// The label of an option button ("buy", "sell", "pass").
    void setLabel(const std::string& button, const std::string& s);
    /// The icon frame; a name the icon does not hold leaves the icon as it is.
    void showIcon(const std::string& frame);
    /// Icon, drop-down, title and the three button labels in that colour.
    void tintFace(uint32_t color);
    /// The same in the bound player's colour.
    void tintFace();
    /// The amount nodes that other faces may have left: share count and its title, cost title and
    /// amount, the thousands field and its zeros, their outlines and the amount dialog's hit box.
    void removeAmountNodes();
    /// The share count box (with its outline and title text) standing at `count`.
    void showShareCount(const std::string& title, int32_t count);
    /// The thousands field with its "000" (with its outline and title text) standing at `thousands`.
    void showThousands(const std::string& title, int32_t thousands);
    /// The price line under the share count.
    void showCost(const std::string& title, const std::string& amount);
    void showStepper();
    void hideStepper();
    void showBankButtons();
    void hideBankButtons();
    void showArrows();
    void hideArrows();
    /// The text of an amount node ("buySharesAmount", "borrowAmount", "borrowAmountZeros").
    std::string amountText(const std::string& id) const;
    void setAmountText(const std::string& id, const std::string& text);
    /// The amount node's text as a whole number (0 when empty or not a number).
    int32_t amountValue(const std::string& id) const;
    /// The active card state ("" before the first).
    std::string activeState() const;
    bool in(const char* state) const;
    /// Enters a state as setupCard does (a state already active is left first when `again`).
    void enter(const std::string& state, bool again = false);

    /// Hooks of the card states, bound by name for every state; they run the state's face.
    void runEnter(size_t state);
    void runExit(size_t state);

protected:
    /// The scene tool and the input tools, which hold the built nodes, stay for the next life.
    bool keepsToolOnRecycle(const zvTool* t) const override;
    void _flush() override;
    /// The "player" link is a hard one: it keeps the bound player at hand and clears it when undone.
    bool setLinkedField(const std::string& name, const zv::Value& v) override;

private:
    /// A button's picture and label on the card or off it, its input rectangle visible or not.
    void showButton(const std::string& button, bool shown);
    /// Every field back to its value in a new dialog.
    void resetFields();
    /// The state tool's entry of the active card state.
    zv::Value stateEntry() const;
    /// What the built nodes depend on besides the template's nodes themselves.
    struct BuildKey {
        bool amountDialog = false, touch = false, ui = false, fastTrack = false;
        const void* cardTemplate = nullptr;
        double shift = 0;
        zv::Value vocab, spaces;  // the vocabulary and the fast-track spaces (records and lists compare by identity)
        bool operator==(const BuildKey&) const = default;
    };
    BuildKey buildKey() const;
    /// Releases the built nodes with their input registrations.
    void dropBuiltNodes();
    void buildNodes();
    tnSceneNode* node(std::string_view id) const;
    void hideNode(std::string_view id);
    void attachNode(std::string_view id, tnSceneNode* parent = nullptr);
    void detachNode(std::string_view id);
    /// The card record of a deck kind: the target when given, else drawn (avoiding the player's
    /// dropped queue entries for market and small-deal cards); false when none could be had.
    bool deckCard(const std::string& kind, const zv::Value& target, int32_t cardID, zv::Record& out, int32_t& index);
    zv::Record drawCard(const std::string& kind, int32_t cardID, int32_t& index) const;
    /// Sets the card record, reports it and enters the state; false when a deck had no card to give.
    bool chooseAndEnter(const CardKind& row, const std::string& kind, Player* p, const zv::Value& target,
                        int32_t cardID);
    void report(const std::string& kind, int32_t id = -1);
    void armBotDecision(const std::string& kind);
    /// Drops the armed bot decision, if any.
    void cancelBotDecision();
    /// The typed-amount rules of the active state, run on the field's text.
    void correctAmount();
    bool amountDialogSupported() const;

    /// Closes an open amount dialog.
    void closeAmountDialog();
    /// The nodes looked up by id since the last build, so that the dialog's many lookups stay cheap
    /// (open addressing on the id's hash; the dialog looks up a few dozen ids). Holds only nodes the
    /// dialog built; emptied when they go (a new build, a release for good).
    struct NodeCacheEntry {
        uint64_t id[3] = {};  // the id's bytes, zero after its end, compared a word at a time
        uint8_t length = 0;
        bool known = false;  // a lookup of this id was made (a node the build left out reads null)
        tnSceneNode* node = nullptr;
    };
    mutable std::array<NodeCacheEntry, 128> nodeCache_{};
    /// The nodes every face uses (texts, icon, option buttons, amounts, bank buttons), each looked
    /// up once per build by its place in a fixed list of ids (CardWidget.cpp).
    static constexpr size_t kFaceNodes = 32;
    mutable std::array<tnSceneNode*, kFaceNodes> faceNodes_{};
    /// The same nodes as GPU nodes (null for the others), so that attaching skips what moves nothing;
    /// a place's entry is that of the node its last faceNode() gave.
    mutable std::array<tnGpuSceneNode*, kFaceNodes> faceGpuNodes_{};
    mutable uint64_t faceNodesKnown_ = 0;
    tnSceneNode* faceNode(size_t place) const {
        return place < kFaceNodes && (faceNodesKnown_ >> place & 1) ? faceNodes_[place] : lookUpFaceNode(place);
    }
    tnSceneNode* lookUpFaceNode(size_t place) const;
    /// The container attach() puts a GPU node in (the default transform), or null.
    zvp::g2d::Container* defaultGpuParent() const;
    /// A face node attached as attach() does, or detached; neither touches a node already where it
    /// would end up (the top child of `top`, or off any parent).
    void attachFace(size_t place, const zvp::g2d::Container* top);
    void detachFace(size_t place);
    /// One of the three option buttons (by the place of its picture) on the card or off it.
    void showOption(size_t place, bool shown);
    /// The icon's height, as its content measures it: the last one measured is kept with all it
    /// was measured from (the frame's bounds and the transform), and measured again on any change.
    double iconHeight() const;
    struct MeasuredIcon {
        const void* content = nullptr;
        float bounds[4] = {}, transform[7] = {};
        double height = 0;
    };
    mutable MeasuredIcon measuredIcon_;
    void forgetNodes() {
        nodeCache_.fill(NodeCacheEntry{});
        faceNodesKnown_ = 0;
        lifeNodes_.fill(nullptr);
    }
    /// The three containers and the three typed fields, which every life puts on the stage and
    /// takes off it, as built (null before a build and after the nodes go).
    std::array<tnSceneNode*, 6> lifeNodes_{};
    /// The icon frame last asked for in this life, so that a face showing the same again costs
    /// nothing (every new life starts from the icon as built).
    std::string shownIcon_;
    /// A bot decision is waiting on the action tool (armed and neither run nor cancelled).
    bool botDecisionPending_ = false;
    /// The target of the hard "player" link, set and cleared by the link itself.
    Player* linkedPlayer_ = nullptr;

    zv::Value dialog_;  // the open amount dialog (a checked handle)
    std::unique_ptr<tnNodeSnapshot> built_;  // the nodes as built, once they are
    BuildKey builtFor_;                      // what they were built for
    static int support_;
    static double botDelayMS_;
};
