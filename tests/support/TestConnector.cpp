#include "support/TestConnector.h"

ZV_REGISTER(TestConnector, "tests.support", zv::IListener)
void TestConnector::bind(zv::Binder<TestConnector>& b) {
    b.method<&TestConnector::onRequestNextPlayer>("onRequestNextPlayer")
        .method<&TestConnector::onPartyCreated>("onPartyCreated")
        .method<&TestConnector::shareCard>("shareCard")
        .method<&TestConnector::onNotifyRoll>("onNotifyRoll")
        .method<&TestConnector::onUpdateActivePlayerStats>("onUpdateActivePlayerStats")
        .method<&TestConnector::onBroadcastGameOver>("onBroadcastGameOver")
        .method<&TestConnector::onPlayerExitRatRace>("onPlayerExitRatRace");
}

void TestConnector::onRequestNextPlayer() {
    seen.push_back("RequestNextPlayer");
    shout(ZV_MSG("NextPlayer"));
}

void TestConnector::onPartyCreated(zv::List players) {
    seen.push_back("PartyCreated:" + std::to_string(players ? players.size() : 0));
    shout(ZV_MSG("FlowAlert"), "beginLocalGame");
    shout(ZV_MSG("BeginGame"), false);
}

void TestConnector::onUpdateActivePlayerStats(int32_t passive, int32_t expenses, int32_t bankrupt, int32_t downsize) {
    seen.push_back("UpdateActivePlayerStats:" + std::to_string(passive) + ":" + std::to_string(expenses) + ":" +
                   std::to_string(bankrupt) + ":" + std::to_string(downsize));
}

void TestConnector::shareCard(const std::string& kind, int32_t index) {
    shout(ZV_MSG("QueueCardHotSeat"), kind, index);
}
