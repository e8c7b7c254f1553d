/*
 * Answers cards for an AI player over the message bus. onShowCard filters what is shown, finds the
 * card record and hands both to later, which asks at once or after waitMS. ask fetches a decision
 * from MakeBotDecision and press turns it into game messages; some answers lead back into ask or
 * later with a follow-up kind, so one shown card can take several decisions. The player and the
 * last card other than a loan are kept between calls, because a refused loan shows that card
 * again.
 */
#include "support/BotDialog.h"

#include "directors/MakeBotDecision.h"
#include "models/BoardTracks.h"
#include "models/DiceThrow.h"
#include "models/Player.h"
#include "zelvane/tools/zvActionT.h"

ZV_REGISTER(BotDialog, "tests.support", zv::IListener)
void BotDialog::bind(zv::Binder<BotDialog>& b) {
    // decideLater is bound along with the listeners because later schedules it by name.
    b.method<&BotDialog::onShowCard>("onShowCard")
        .method<&BotDialog::onHideCard>("onHideCard")
        .method<&BotDialog::decideLater>("decideLater")
        .method<&BotDialog::onCleanupGame>("onCleanupGame");
}

namespace {
const char* const kMustTypes[] = {"startup", "lose", "sellmultiply", "fee"};

// An empty reply, when nobody answers the shout, counts as not having control.
bool controls() {
    const zv::Values r = zvObject::shout(ZV_MSG("GetController"));
    return !r.empty() && r[0].toBool();
}

std::string text(const zv::Record& r, std::string_view k) {
    const zv::Value v = r ? r.get(k) : zv::Value();
    return v.isText() ? v.text() : std::string();
}

}  // namespace

// Drops an answer still waiting, so the bot does not press a button on a card that is gone.
void BotDialog::onHideCard() { action()->cancel("decideLater"); }

zv::Record BotDialog::drawn(const std::string& deck) {
    const zv::Values r = shout(ZV_MSG("GetCard"), deck);
    return r.empty() ? zv::Record(nullptr) : r[0]["card"].asRecord();
}

void BotDialog::onShowCard(const std::string& kind, zv::Value player, zv::Value target) {
    if (kind == "payday" || kind == "moneyfluxday") return;
    // A null player leaves player_ as it was; the ShowCard sent after a refused loan relies on
    // this.
    if (auto* p = player.as<Player>()) player_ = p;
    if (kind == "dreamwin" || kind == "passivewin" || kind == "gameover") {
        gameEnd = kind;
        return;
    }
    // A loan card is not remembered, so lastKind_ and lastTarget_ still name the card that needed
    // the money.
    if (kind != "loan") {
        lastKind_ = kind;
        lastTarget_ = target;
    }
    if (!player_ || !player_->isAIPlayer() || !controls()) return;
    // The card record the dialog shows with this kind.
    zv::Record card(nullptr);
    std::string asked = kind;
    if (kind == "doodad" || kind == "market") {
        card = drawn(kind);
    } else if (kind == "cardQueue" && target.isText()) {
        const std::string entry = target.text();
        // An entry is deck, underscore, index: "market_12" asks as "market" and fetches card "12".
        // Without an underscore cut is npos and cut + 1 wraps to 0, so the whole entry serves as
        // both.
        const size_t cut = entry.find('_');
        asked = entry.substr(0, cut);
        const zv::Values r = shout(ZV_MSG("GetCard"), asked, entry.substr(cut + 1));
        card = r.empty() ? zv::Record(nullptr) : r[0]["card"].asRecord();
    } else if (player_->fastTrack() && (kind == "deal" || kind == "dream") && target.isNumber()) {
        // On the fast track the target is a space number. In the rat race a deal keeps a null card
        // here, since press draws it once the deck is chosen.
        card = BoardTracks::spaceRecord(target.toInt());
    } else if (kind == "downsize") {
        card = zv::Record{{"cost", zv::Value(static_cast<double>(player_->totalExpenses()))}};
    }
    // One answer at most may be waiting; a newer card replaces the older one's.
    action()->cancel("decideLater");
    later(asked, card);
}

void BotDialog::later(const std::string& kind, const zv::Record& card) {
    if (waitMS <= 0 && kind != "endcard" && kind != "startturn" && kind != "startgame" && kind != "skip") {
        ask(kind, card);
        return;
    }
    action()->delayMSWith(waitMS, "decideLater", kind, card ? zv::Value(card) : zv::Value());
}

void BotDialog::decideLater(const std::string& kind, zv::Value card) { ask(kind, card.asRecord()); }

void BotDialog::ask(const std::string& kind, const zv::Record& card) {
    Player* bot = player_;
    if (!bot) return;
    // A reply that is not text becomes an empty answer: it is recorded as "kind=" but nothing is
    // pressed.
    const zv::Value r = request(MakeBotDecision::staticClass(), kind, bot, card ? zv::Value(card) : zv::Value());
    const std::string answer = r.isText() ? r.text() : std::string();
    decisions.push_back(kind + "=" + answer);
    if (!answer.empty()) press(kind, answer, card);
}

void BotDialog::press(const std::string& kind, const std::string& answer, const zv::Record& card) {
    const std::string button = answer == "buy" ? "buyBtn" : answer == "sell" ? "sellBtn" : "passBtn";
    const zv::Value c = card ? zv::Value(card) : zv::Value();
    if (kind == "deal" && !player_->fastTrack()) {
        // Rat race: the left button picks a small deal, the right one a big deal.
        const std::string deck = answer == "buy" ? "smalldeal" : "bigdeal";
        const zv::Record next = drawn(deck);
        // The drawn card goes through later under its deck's name, so it gets its own wait and its
        // own decision.
        later(deck, next);
        return;
    }
    if (kind == "deal") {  // a fast-track investment
        if (answer != "buy") {
            shout(ZV_MSG("CardClick"), "investment", "passBtn", c);
            return;
        }
        // With a rollmin of 5, a throw of 5 wins and 4 loses. The result only selects the next
        // kind to ask about; the purchase waits for that second answer. Without a rollmin the deal
        // is bought directly.
        const int32_t rollmin = card ? card.get("rollmin").toInt() : 0;
        if (rollmin > 0) {
            const bool won = DiceThrow::draw(1).sum() >= rollmin;
            ask(won ? "investmentRollWin" : "investmentRollLose", card);
            return;
        }
        shout(ZV_MSG("PurchaseInvestment"), c);
        shout(ZV_MSG("AttemptDealPurchase"), c, 1);
        return;
    }
    if (kind == "investmentRollWin" || kind == "investmentRollLose") {
        if (answer == "buy") {
            shout(ZV_MSG("PurchaseInvestment"), c);
            shout(ZV_MSG("AttemptDealPurchase"), c, 1);
        } else {
            shout(ZV_MSG("CardClick"), "investment", "passBtn", c);
        }
        return;
    }
    if (kind == "smalldeal") {
        const std::string type = text(card, "type");
        const bool shares = type == "stock" || type == "anystock";
        // A negative cost marks a share event: it is applied and then passed, whatever the answer
        // was.
        if (shares && card && card.get("cost").toInt() < 0) {
            shout(ZV_MSG("SpecialStockEvent"), c);
            shout(ZV_MSG("CardClick"), kind, "passBtn", c);
        } else if (shares && answer != "pass") {
            ask(answer == "buy" ? "stockBuyCard" : "stockSellCard", card);
        } else if (answer == "buy") {
            shout(ZV_MSG("AttemptDealPurchase"), c, 1);
        } else {
            shout(ZV_MSG("CardClick"), kind, "passBtn", c);
        }
        return;
    }
    if (kind == "stockBuyCard" || kind == "stockSellCard") {
        // Buying takes a fixed 120 shares. Selling takes the whole holding under the card's key,
        // sent as a negative count: 50 held shares go out as -50.
        const int32_t n = kind == "stockBuyCard" ? 120 : player_->StockAmount(text(card, "key"));
        shout(ZV_MSG("AttemptDealPurchase"), c, kind == "stockBuyCard" ? n : -n);
        return;
    }
    if (kind == "bigdeal") {
        if (answer == "buy") shout(ZV_MSG("AttemptDealPurchase"), c, 1);
        else shout(ZV_MSG("CardClick"), kind, "passBtn", c);
        return;
    }
    if (kind == "market") {
        bool must = false;
        for (const char* t : kMustTypes) must = must || text(card, "type") == t;
        // A card that must be paid needs a second decision, and its click then goes out as
        // "marketmust" instead of "market".
        if (must && answer == "buy") {
            ask("marketMustCard", card);
            return;
        }
        shout(ZV_MSG("CardClick"), kind, button, c);
        return;
    }
    if (kind == "marketMustCard") {
        shout(ZV_MSG("CardClick"), "marketmust", button, c);
        return;
    }
    if (kind == "dream") {
        // The bot passes on a dream whatever the decision says.
        shout(ZV_MSG("CardClick"), kind, "passBtn", c);
        return;
    }
    if (kind == "endcard") {
        shout(ZV_MSG("EndTurn"));
        return;
    }
    if (kind == "loan") {
        // Refused: the card that asked for it comes back.
        shout(ZV_MSG("ShowCard"), lastKind_, nullptr, lastTarget_);
        return;
    }
    if (kind == "bankruptLoseCard") {
        shout(ZV_MSG("GameOver"));
        return;
    }
    // These kinds are recorded as decisions but send no message.
    if (kind == "bankrupt" || kind == "bankruptCompleteCard" || kind == "bankruptHalveCard") return;
    shout(ZV_MSG("CardClick"), kind, button, c);
}
