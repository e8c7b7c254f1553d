#include "directors/MakeBotDecision.h"

#include <cmath>

#include "app/Vocab.h"
#include "models/MarketSale.h"
#include "models/Player.h"
#include "models/Property.h"
#include "zelvane/utils/zvNumbers.h"

ZV_REGISTER(MakeBotDecision, "directors", zv::IDirector)
void MakeBotDecision::bind(zv::Binder<MakeBotDecision>& b) { b.method<&MakeBotDecision::onRequest>("onRequest"); }

namespace {
const std::string kBuy = "buy", kSell = "sell", kPass = "pass";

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
    if (bot->cash() < cost) bot->setCash(cost);
}

std::string MakeBotDecision::decide(const std::string& kind, Player* bot, const zv::Record& card) {
    if (!bot) return kPass;
    const double cash = bot->cash();
    if (kind == "deal") {
        if (bot->fastTrack()) {
            return ask(ZV_MSG("IsInvestmentAvailable"), zv::Value(card)) && cash >= amount(card, "cost") ? kBuy
                                                                                                       : kPass;
        }
        return cash >= 10000 ? kPass : kBuy;  // pass picks the big deal, buy the small one
    }
    if (kind == "smalldeal") {
        const std::string type = text(card, "type");
        if (type == "stock" || type == "anystock") {
            const int32_t cost = zv::realToInt32(amount(card, "cost"));
            if (cost < 0) return kPass;  // a split or a crash: nothing to choose
            // From a shared card only "anystock" may be bought, by a bot as by anyone.
            if (cost <= 20 && (!bot->inQueue() || type == "anystock")) return kBuy;
            return bot->StockAmount(text(card, "key")) != 0 ? kSell : kPass;
        }
        if (card && card.has("downpay")) return cash >= amount(card, "downpay") ? kBuy : kPass;
        return kPass;
    }
    if (kind == "stockBuyCard") {
        zvObject::shout(ZV_MSG("BotInputAmount"), 120);
        return kBuy;
    }
    if (kind == "stockSellCard") {
        zvObject::shout(ZV_MSG("BotInputAmount"), bot->StockAmount(text(card, "key")));
        return kBuy;
    }
    if (kind == "bigdeal") return cash >= amount(card, "downpay") ? kBuy : kPass;
    if (kind == "doodad") {
        if (text(card, "child") == "has" && bot->children() <= 0) return kPass;
        raiseCashTo(bot, amount(card, "cost"));
        return kBuy;
    }
    if (kind == "market") {
        if (!ask(ZV_MSG("PlayerCanUseMarketOpportunity"), zv::Value(text(card, "key")), zv::Value(bot))) return kPass;
        const std::string type = text(card, "type");
        if (type == "sell" || type == "selladd" || type == "brother") sellOnMarket(bot, card);
        return kBuy;
    }
    if (kind == "marketMustCard" || kind == "downsize") {
        raiseCashTo(bot, amount(card, "cost"));
        return kBuy;
    }
    if (kind == "dream") {
        // Asked for its effect: the other owners of this dream get their price raised.
        zvObject::shout(ZV_MSG("IsPlayerDream"), zv::Value(card));
        return kPass;
    }
    static const char* const kOnlyButton[] = {"baby",     "investmentRollWin", "divorce",   "lawsuit",
                                              "tax",      "fasttrack",         "skip",      "startturn",
                                              "startgame", "bankruptLoseCard"};
    for (const char* k : kOnlyButton)
        if (kind == k) return kBuy;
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
            prop->setMoneyFlux(static_cast<double>(prop->moneyFlux()) - amount(card, "cost"));
            zvObject::shout(ZV_MSG("LogAction"), bot->playerName() + Vocab::copy("soldpropbrother"));
            continue;
        }
        const double gain = MarketSale::proceeds(card, *prop);
        bot->setCash(bot->cash() + gain);
        prop->setQuantity(0);
        zvObject::shout(ZV_MSG("LogAction"),
                        bot->playerName() + Vocab::copy("soldprop") + zvNumbers::formatNumber(gain) + ".");
    }
}
