/*
 * Maps the card kind to an enum, then weighs the bot's cash, its shares or the replies of other
 * listeners, and returns the word of the button to press. onRequest is the bus entry, which
 * unwraps the card for the static decide. Several branches change the bot or send messages before
 * they return, so decide is more than a query: asking twice about one card can repeat a sale or a
 * raise.
 */
#include "directors/MakeBotDecision.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "app/Vocab.h"
#include "models/MarketSale.h"
#include "models/Player.h"
#include "models/Property.h"
#include "zelvane/utils/zvNumbers.h"

ZV_REGISTER(MakeBotDecision, "directors", zv::IDirector)
void MakeBotDecision::bind(zv::Binder<MakeBotDecision>& b) { b.method<&MakeBotDecision::onRequest>("onRequest"); }

namespace {
const std::string kBuy = "buy", kSell = "sell", kPass = "pass";

// A null card, a missing field, a non-number and an infinite value all count 0, so a missing cost
// is within reach of any bot whose cash is not negative.
double amount(const zv::Record& card, std::string_view key) {
    if (!card) return 0;
    const zv::Value v = card.get(key);
    const double d = v.isNumber() ? v.toNumber() : 0;
    return std::isfinite(d) ? d : 0;
}

std::string text(const zv::Record& card, std::string_view key) {
    const zv::Value v = card ? card.get(key) : zv::Value();
    return v.isText() ? v.text() : std::string();
}

/// The first reply of a query to the turn engine, false when nobody answers.
bool ask(zv::Symbol query, const zv::Value& a, const zv::Value& b = zv::Value()) {
    // Only the first reply counts, even if several listeners answer.
    const zv::Values r = zvObject::shout(query, a, b);
    return !r.empty() && r[0].toBool();
}
}  // namespace

std::string MakeBotDecision::onRequest(zvObject*, const std::string& kind, Player* bot, zv::Value card) {
    if (!bot) {
        log("[MakeBotDecision] no bot to decide for", kind);
        return kPass;
    }
    return decide(kind, bot, card.asRecord());
}

void MakeBotDecision::raiseCashTo(Player* bot, double cost) {
    // Cash is never lowered: with a cost of 500, a bot holding 300 gets 500 and one holding 800
    // keeps 800. The payment itself is taken when the click is processed.
    if (bot->cash() < cost) bot->setCash(cost);
}

namespace {
enum class Kind { Deal, SmallDeal, StockBuy, StockSell, BigDeal, Doodad, Market, MustPay, Dream, OnlyButton, Other };

/// Card kind -> how a bot answers it; kinds of one button are pressed at once.
Kind kindOf(std::string_view kind) {
    // Names must match exactly; a kind that is not listed becomes Other, which passes.
    static constexpr std::pair<std::string_view, Kind> kKinds[] = {
        {"deal", Kind::Deal},
        {"smalldeal", Kind::SmallDeal},
        {"stockBuyCard", Kind::StockBuy},
        {"stockSellCard", Kind::StockSell},
        {"bigdeal", Kind::BigDeal},
        {"doodad", Kind::Doodad},
        {"market", Kind::Market},
        {"marketMustCard", Kind::MustPay},
        {"downsize", Kind::MustPay},
        {"dream", Kind::Dream},
        {"baby", Kind::OnlyButton},
        {"investmentRollWin", Kind::OnlyButton},
        {"divorce", Kind::OnlyButton},
        {"lawsuit", Kind::OnlyButton},
        {"tax", Kind::OnlyButton},
        {"fasttrack", Kind::OnlyButton},
        {"skip", Kind::OnlyButton},
        {"startturn", Kind::OnlyButton},
        {"startgame", Kind::OnlyButton},
        {"bankruptLoseCard", Kind::OnlyButton},
    };
    for (const auto& [name, k] : kKinds)
        if (name == kind) return k;
    return Kind::Other;
}
}  // namespace

std::string MakeBotDecision::decide(const std::string& kind, Player* bot, const zv::Record& card) {
    if (!bot) return kPass;
    const double cash = bot->cash();
    switch (kindOf(kind)) {
    case Kind::Deal:
        if (bot->fastTrack()) {
            // The cost is compared only after a listener has confirmed that the investment is
            // still available.
            return ask(ZV_MSG("IsInvestmentAvailable"), zv::Value(card)) && cash >= amount(card, "cost") ? kBuy
                                                                                                       : kPass;
        }
        // The limit itself goes to the big deal: 10000 passes, 9999 buys.
        return cash >= 10000 ? kPass : kBuy;  // pass picks the big deal, buy the small one
    case Kind::SmallDeal: {
        const std::string type = text(card, "type");
        if (type == "stock" || type == "anystock") {
            const int32_t cost = zv::realToInt32(amount(card, "cost"));
            if (cost < 0) return kPass;  // a split or a crash: nothing to choose
            // From a shared card only "anystock" may be bought, by a bot as by anyone.
            if (cost <= 20 && (!bot->inQueue() || type == "anystock")) return kBuy;
            // Reached when the price is above 20 or the queue forbids buying. At 21 a bot with
            // shares sells and one without passes; at 20, outside the queue, it buys more even if
            // it already holds some.
            return bot->StockAmount(text(card, "key")) != 0 ? kSell : kPass;
        }
        // The presence test matters, as amount() would turn a missing down payment into 0 and make
        // the deal look affordable.
        if (card && card.has("downpay")) return cash >= amount(card, "downpay") ? kBuy : kPass;
        return kPass;
    }
    case Kind::StockBuy:
        // The share count is sent ahead of the answer, so it is in place when the button is
        // pressed. It is a fixed number, whatever the price.
        zvObject::shout(ZV_MSG("BotInputAmount"), 120);
        return kBuy;
    case Kind::StockSell:
        // Sells the whole holding; the confirming button of this card also answers to "buy".
        zvObject::shout(ZV_MSG("BotInputAmount"), bot->StockAmount(text(card, "key")));
        return kBuy;
    case Kind::BigDeal:
        return cash >= amount(card, "downpay") ? kBuy : kPass;
    case Kind::Doodad:
        // A doodad meant for parents is passed before any cash is raised.
        if (text(card, "child") == "has" && bot->children() <= 0) return kPass;
        raiseCashTo(bot, amount(card, "cost"));
        return kBuy;
    case Kind::Market: {
        if (!ask(ZV_MSG("PlayerCanUseMarketOpportunity"), zv::Value(text(card, "key")), zv::Value(bot))) return kPass;
        const std::string type = text(card, "type");
        // These sales are booked right here, as ProcessCardClick::market changes nothing; other
        // market types only get their button pressed.
        if (type == "sell" || type == "selladd" || type == "brother") sellOnMarket(bot, card);
        return kBuy;
    }
    case Kind::MustPay:
        raiseCashTo(bot, amount(card, "cost"));
        return kBuy;
    case Kind::Dream:
        // Asked for its effect: the other owners of this dream get their price raised.
        zvObject::shout(ZV_MSG("IsPlayerDream"), zv::Value(card));
        return kPass;
    case Kind::OnlyButton:
        return kBuy;
    case Kind::Other:
        break;
    }
    return kPass;
}

void MakeBotDecision::sellOnMarket(Player* bot, const zv::Record& card) {
    const zv::List estate = bot->realestate();
    if (!estate) return;
    const bool brother = text(card, "type") == "brother";
    // Copied: a log line may lead a listener to touch the list.
    const std::vector<zv::Value> items = estate.items();
    for (const zv::Value& v : items) {
        auto* prop = dynamic_cast<Property*>(v.asObject());
        if (!prop || !MarketSale::reaches(card, *prop)) continue;
        if (brother) {
            // The property is kept but yields less: a flux of 500 with a card cost of 200 becomes
            // 300.
            prop->setMoneyFlux(static_cast<double>(prop->moneyFlux()) - amount(card, "cost"));
            zvObject::shout(ZV_MSG("LogAction"), bot->playerName() + Vocab::copy("soldpropbrother"));
            continue;
        }
        // Worked out while the property still has its quantity, which the sale then sets to 0. The
        // entry itself is not removed from the list here.
        const double gain = MarketSale::proceeds(card, *prop);
        bot->setCash(bot->cash() + gain);
        prop->setQuantity(0);
        zvObject::shout(ZV_MSG("LogAction"),
                        bot->playerName() + Vocab::copy("soldprop") + zvNumbers::formatNumber(gain) + ".");
    }
}
