/*
 * Builds the small world that the model tests run in. Set-up seeds the random source, boots the
 * root, puts small game data into the globals and then creates the session, the player factory and
 * the headless table and connector. Tests then seat players by sending a PartySet message over the
 * bus, as opposed to building them by hand. The card order, space ids and dream order chosen here
 * are figures that tests refer to by number, so changing them changes what those tests expect.
 */
#include "models/GameFixture.h"

#include "models/PlayerSlot.h"
#include "gamedata/Constants.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/core/zvTime.h"

namespace {
// Its address marks who put the data into the globals; the value 0 is not used.
const int kDataOwner = 0;

zv::Record vocab() {
    auto group = [](std::initializer_list<std::pair<std::string_view, zv::Value>> e) { return zv::Value(zv::Record(e)); };
    return zv::Record{
        {"rolled", group({{"copy", " rolled "}})},
        {"receivedpayday", group({{"copy", " got paid"}})},
        {"isbankrupt", group({{"copy", " went bankrupt"}})},
        {"hadmoneyflux", group({{"copy", " had a MONEYFLUX day"}})},
        {"takeLoan", group({{"copy1", " borrowed $"}, {"copy2", " from the bank"}})},
        {"earndeal", group({{"copy1", " sold for $"}, {"copy2", "."}, {"copy3", " paid $"}})},
        {"botColor", group({{"copy1", "Purple"}, {"copy2", "Green"}, {"copy3", "Orange"}, {"copy4", "Blue"},
                            {"copy5", "Red"}, {"copy6", "Grey"}})},
    };
}
}  // namespace

// Taxes, mortgage, car, card, retail and other expenses add up to 580 + 400 + 100 + 60 + 50 + 690
// = 1880. That leaves 1120 of the salary, and with savings of 520 the starting cash is 1640. The
// cost per child is not in the total, as a new player has none.
zv::Record GameFixture::teacher() {
    return zv::Record{{"title", "Teacher"},         {"salary", 3000.0},          {"taxes", 580.0},
                      {"mortgagePayment", 400.0},   {"schoolLoanPayment", 0.0},  {"carLoanPayment", 100.0},
                      {"creditCardPayment", 60.0},  {"retailPayment", 50.0},     {"otherExpenses", 690.0},
                      {"savings", 520.0},           {"childPerExpense", 160.0},  {"mortgageLiability", 46000.0},
                      {"schoolLoanLiability", 0.0}, {"carLoanLiability", 5000.0}, {"creditCardLiability", 2000.0},
                      {"retailDebtLiability", 1000.0}};
}

void GameFixture::setData(const std::string& key, const zv::Value& v) { zv::Globals::set(key, v, &kDataOwner); }

void GameFixture::SetUp() {
    FrameworkTest::SetUp();
    // A fixed seed makes shuffles and throws the same in each run. Tests that need another
    // sequence seed again themselves.
    zv::Random::seed(42);
    root = std::make_unique<zvApp>();
    zvTime::start();
    setData("vocab", zv::Value(vocab()));
    setData("careers", zv::Value(zv::Record{{"careerData", zv::Value(zv::List{zv::Value(teacher())})}}));
    // Wraps a card list in a record under "cards", the form in which each of the four decks is
    // stored.
    auto deck = [](zv::List cards) { return zv::Value(zv::Record{{"cards", zv::Value(cards)}}); };
    setData("smalldealDeck",
            deck(zv::List{zv::Value(card({{"type", "stock"}, {"key", "ON2U"}, {"cost", 5.0}, {"queue", "true"}})),
                          zv::Value(card({{"type", "anystock"}, {"key", "OK4U"}, {"cost", 20.0}})),
                          zv::Value(card({{"type", "property"}, {"key", "ДОМ 3/2"}, {"cost", 50000.0},
                                          {"downpay", 5000.0}, {"moneyflux", 200.0}, {"mortgage", 45000.0}})),
                          zv::Value(card({{"type", "startup"}, {"key", "widget"}, {"cost", 5000.0},
                                          {"downpay", 5000.0}, {"moneyflux", 0.0}}))}));
    setData("bigdealDeck", deck(zv::List{zv::Value(card({{"type", "property"}, {"key", "PLEX"}, {"cost", 160000.0},
                                                          {"downpay", 32000.0}, {"moneyflux", 1800.0},
                                                          {"units", 8.0}}))}));
    // A card's place in its list is the id that GetCard returns and accepts, so the market deck
    // has the valid indexes 0 and 1.
    setData("marketDeck", deck(zv::List{zv::Value(card({{"type", "sell"}, {"key", "ДОМ 3/2"}, {"cost", 65000.0}})),
                                        zv::Value(card({{"type", "startup"}, {"key", "400"}, {"cost", 0.0}}))}));
    setData("doodadDeck", deck(zv::List{zv::Value(card({{"title", "Lunch"}, {"cost", 50.0}})),
                                        zv::Value(card({{"title", "Shoes"}, {"cost", 120.0}})),
                                        zv::Value(card({{"title", "Phone"}, {"cost", 300.0}}))}));
    zv::List spaces{
        zv::Value(card({{"id", 1.0}, {"type", "investment"}, {"title", "Car wash"}, {"cost", 100000.0},
                        {"moneyflux", 8000.0}})),
        zv::Value(card({{"id", 2.0}, {"type", "dream"}, {"title", "Yacht"}, {"icon", "yacht"}, {"copy1", "Sail"},
                        {"cost", 300000.0}})),
        zv::Value(card({{"id", 10.0}, {"type", "dream"}, {"title", "Island"}, {"icon", "island"}, {"cost", 500000.0}})),
        zv::Value(card({{"id", 18.0}, {"type", "dream"}, {"title", "Museum"}, {"icon", "museum"}, {"cost", 200000.0}})),
    };
    setData("fasttrack", zv::Value(zv::Record{{"spaces", zv::Value(spaces)}}));
    // The dreams are the same entries as on the fast track, without the investment. A dream index
    // counts in this list while the dream itself is named by its space id: index 0 is space 2, 1
    // is space 10 and 2 is space 18.
    setData("dreams", zv::Value(zv::List{spaces[1], spaces[2], spaces[3]}));
    zvApp::create<GameSession>();
    zvApp::create<PlayerFactory>();
    table = zvApp::create<TestTable>();
    connector = zvApp::create<TestConnector>();
    // The table is filled before any party is built, so a test can seat players straight away.
    table->populate();
}

void GameFixture::TearDown() {
    // The root goes first, while what the base class set up is still there; this is the reverse of
    // the order in SetUp.
    root.reset();
    FrameworkTest::TearDown();
}

GameSession* GameFixture::session() const {
    // The session is looked up through its class on each call, so no pointer is kept from one root
    // to the next. Without a session the result is null.
    return dynamic_cast<GameSession*>(GameSession::staticClass().singleton);
}

void GameFixture::party(const std::vector<std::string>& seats, bool begin) {
    zv::List list;
    for (size_t i = 0; i < seats.size(); ++i) {
        PlayerSlot s;
        s.slotStatus = seats[i];
        // There are six colours, so a seventh seat would start again with the first.
        s.color = static_cast<int32_t>(Constants::COLORARRAY[i % 6]);
        s.slotIndex = static_cast<int32_t>(i);
        // Seat 0 gets player id 100, seat 1 gets 101 and so on. The online tests use these numbers
        // as user ids.
        s.playerId = 100 + static_cast<int32_t>(i);
        // The index and the space id must name the same dream; entry 0 of the dreams list is space
        // 2. All seats therefore start out sharing one dream.
        s.dreamId = 0;
        s.dream = "2";
        s.playerName = "P" + std::to_string(i + 1);
        list.push(zv::Value(s.toRecord()));
    }
    // Unless begin is set, the connector does not hear PartySet, so the seats are built without
    // its reaction. It listens again right after, for the messages the test sends itself.
    if (!begin) connector->stopListening();
    zv::shout(ZV_MSG("PartySet"), list);
    if (!begin) connector->listen();
}
