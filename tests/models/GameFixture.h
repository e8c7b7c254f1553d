#pragma once
// A booted root with small game data in the globals, the turn engine, the party, and the headless
// table and connector listening.
#include <memory>
#include <string>
#include <vector>

#include "models/GameSession.h"
#include "models/Player.h"
#include "models/PlayerFactory.h"
#include "support/TestConnector.h"
#include "support/TestTable.h"
#include "zelvane/FrameworkTest.h"
#include "zelvane/core/zvMainLoop.h"

class GameFixture : public FrameworkTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The career with salary 3000 whose total expenses are 1880 and starting cash 1640.
    static zv::Record teacher();
    static zv::Record card(std::initializer_list<std::pair<std::string_view, zv::Value>> fields) {
        return zv::Record(fields);
    }
    void setData(const std::string& key, const zv::Value& v);
    /// Seats in order ("player", "bot", "remote", "empty", "closed"); builds the party through the bus.
    void party(const std::vector<std::string>& seats, bool begin = false);
    Player* player(size_t i) const { return factory()->playerAt(i); }
    PlayerFactory* factory() const { return PlayerFactory::current(); }
    GameSession* session() const;
    void advance(double ms) { zv::MainLoop::advance(clock, ms); }

    std::unique_ptr<zvApp> root;
    TestTable* table = nullptr;
    TestConnector* connector = nullptr;
};
