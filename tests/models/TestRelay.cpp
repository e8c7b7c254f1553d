/*
 * Turns session shouts into named commands and keeps them in "sent", in order, for tests to read
 * or deliver. The handlers pack their arguments into a record and pass it to broadcast(), which
 * stores it, or to announce(), which stores it and then delivers it to this device through
 * "RemoteCommand". Parameters are copied by plain() both on storing and on delivery, so the two
 * sides share no records or lists. userId is read at the time of sending and has to be set before
 * the first shout.
 */
#include "models/TestRelay.h"

#include <cmath>

#include "models/Player.h"

ZV_REGISTER(TestRelay, "tests.models", zv::IListener)
void TestRelay::bind(zv::Binder<TestRelay>& b) {
    // A new handler needs a line here besides its declaration, or it cannot be reached by name.
    b.method<&TestRelay::onNotifyRoll>("onNotifyRoll")
        .method<&TestRelay::onNotifyRoll3D>("onNotifyRoll3D")
        .method<&TestRelay::onUpdateActivePlayerStats>("onUpdateActivePlayerStats")
        .method<&TestRelay::onPlayerExitRatRace>("onPlayerExitRatRace")
        .method<&TestRelay::onBroadcastGameOver>("onBroadcastGameOver")
        .method<&TestRelay::onRequestNextPlayer>("onRequestNextPlayer")
        .method<&TestRelay::onDreamUpdated>("onDreamUpdated")
        .method<&TestRelay::onUpdateDreamCount>("onUpdateDreamCount")
        .method<&TestRelay::onMarkInvestmentPurchased>("onMarkInvestmentPurchased")
        .method<&TestRelay::onPartyCreated>("onPartyCreated");
}

namespace {
zv::Value whole(double d) { return zv::Value(zv::realToInt32(d)); }

/// A plain copy of a player record: what survives serialisation (no object handles).
zv::Value plain(const zv::Value& v) {
    // Works down through records and lists and drops whatever comes back absent. A record loses
    // the key of an object, and a list closes up: [1, object, 2] becomes [1, 2]. A list of assets
    // thus arrives as an empty list.
    if (v.isRecord()) {
        zv::Record out;
        for (const auto& [k, e] : v.asRecord().entries()) {
            const zv::Value c = plain(e);
            if (!c.isAbsent()) out.set(k, c);
        }
        return zv::Value(out);
    }
    if (v.isList()) {
        zv::List out;
        for (const zv::Value& e : v.asList().items()) {
            const zv::Value c = plain(e);
            if (!c.isAbsent()) out.push(c);
        }
        return zv::Value(out);
    }
    if (v.isObject() || v.isClass()) return zv::Value();
    if (v.isText()) return zv::Value(v.text());
    return v;
}
}  // namespace

void TestRelay::broadcast(const std::string& command, zv::Record params) {
    // The copy freezes the parameters, so later changes to a player's record do not alter what was
    // sent.
    sent.push_back({userId, command, plain(zv::Value(params)).asRecord()});
}

void TestRelay::announce(const std::string& command, zv::Record params) {
    broadcast(command, params);
    // Must follow broadcast(), which has just put this command at the back.
    deliver(sent.back());
}

bool TestRelay::deliver(const RelayedCommand& c) {
    const zv::Values r = shout(ZV_MSG("RemoteCommand"), c.sender, c.command, zv::Value(plain(zv::Value(c.params))));
    // False when nobody answered or when the first answer was not true.
    return !r.empty() && r[0].toBool();
}

void TestRelay::onNotifyRoll(int32_t steps) { broadcast("applyRoll", zv::Record{{"steps", zv::Value(steps)}}); }

void TestRelay::onNotifyRoll3D(int32_t d1, int32_t d2, int32_t d3) {
    broadcast("applyRoll3D", zv::Record{{"die1", zv::Value(d1)}, {"die2", zv::Value(d2)}, {"die3", zv::Value(d3)}});
}

void TestRelay::onUpdateActivePlayerStats(double passive, double expenses, double bankrupt, double downsize) {
    broadcast("updateActivePlayer", zv::Record{{"passiveIncome", whole(passive)},
                                               {"totalExpenses", whole(expenses)},
                                               {"bankruptCount", whole(bankrupt)},
                                               {"downsizeCount", whole(downsize)}});
}

void TestRelay::onPlayerExitRatRace() { broadcast("removeFromRatRace", zv::Record()); }

void TestRelay::onBroadcastGameOver(bool dreamWin) {
    broadcast("endGame", zv::Record{{"dreamWin", zv::Value(dreamWin)}});
}

void TestRelay::onRequestNextPlayer() { announce("nextTurn", zv::Record()); }

void TestRelay::onDreamUpdated(Player* p, bool local) {
    // A change not flagged local, or one without a player, sends nothing.
    if (local && p) broadcast("playerDreamUpdate", zv::Record{{"dreamId", zv::Value(p->dreamId())}});
}

void TestRelay::onUpdateDreamCount(const std::string& dream, int32_t multiplier, bool local, zv::Value playerId) {
    if (!local) return;
    broadcast("dreamCountChange", zv::Record{{"dream", zv::Value(dream)},
                                             {"playerId", zv::Value(playerId.toInt())},
                                             {"multiplier", zv::Value(multiplier)}});
}

void TestRelay::onMarkInvestmentPurchased(int32_t id) {
    broadcast("markInvestmentPurchased", zv::Record{{"spaceId", zv::Value(id)}});
}

void TestRelay::onPartyCreated(zv::List players) {
    zv::Record list;
    for (const zv::Value& v : players.items()) {
        auto* p = v.as<Player>();
        if (!p) continue;
        // A bot can share the remote id of its host, so its name is added to keep the keys apart:
        // "7" for the human, "7:Red Bot" for the bot. Bots under one id need different names, or
        // the later one replaces the earlier.
        const std::string key = p->isAIPlayer() ? zv::numberToString(p->remoteId()) + ":" + p->playerName()
                                                : zv::numberToString(p->remoteId());
        list.set(key, plain(zv::Value(p->blob())));
    }
    announce("startGame", zv::Record{{"players", zv::Value(list)}});
}
