#include "support/ScriptedContent.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "zelvane/core/zvGlobals.h"

namespace scripted {
namespace {
using Fields = std::initializer_list<std::pair<std::string_view, zv::Value>>;

zv::Value deck(std::initializer_list<Fields> cards) {
    zv::List l;
    for (const Fields& c : cards) l.push(zv::Value(zv::Record(c)));
    return zv::Value(zv::Record{{"cards", zv::Value(l)}});
}
}  // namespace

void loadContent(const void* owner) {
    auto set = [owner](const char* key, const zv::Value& v) { zv::Globals::set(key, v, owner); };
    set("smalldealDeck",
        deck({{{"type", "stock"}, {"key", "ON2U"}, {"cost", 5.0}},
              {{"type", "anystock"}, {"key", "OK4U"}, {"cost", 20.0}},
              {{"type", "property"}, {"key", "ДОМ 3/2"}, {"cost", 50000.0}, {"downpay", 3000.0}, {"moneyflux", 500.0}},
              {{"type", "property"}, {"key", "KBAPT.2/1"}, {"cost", 40000.0}, {"downpay", 4000.0}, {"moneyflux", 600.0}},
              {{"type", "startup"}, {"key", "widget"}, {"cost", 5000.0}, {"downpay", 5000.0}, {"moneyflux", 0.0}}}));
    set("bigdealDeck", deck({{{"type", "property"}, {"key", "PLEX"}, {"cost", 160000.0}, {"downpay", 20000.0},
                              {"moneyflux", 2400.0}, {"units", 8.0}}}));
    set("marketDeck", deck({{{"type", "sell"}, {"key", "ДОМ 3/2"}, {"cost", 65000.0}},
                            {{"type", "startup"}, {"key", "400"}},
                            {{"type", "fee"}, {"key", "rental"}, {"cost", 500.0}},
                            {{"type", "sellmultiply"}, {"key", "KBAPT.2/1"}, {"cost", 2.0}},
                            {{"type", "startup"}, {"key", "widget"}, {"cost", 50000.0}},
                            {{"type", "fee"}, {"key", "8PLEX"}, {"cost", 1000.0}},
                            {{"type", "lose"}, {"key", "PLEX"}}}));
    set("doodadDeck", deck({{{"title", "Lunch"}, {"cost", 50.0}},
                            {{"title", "Shoes"}, {"cost", 120.0}},
                            {{"title", "Phone"}, {"cost", 300.0}}}));
    // Investments on deal spaces of the board, dreams on its dream spaces.
    struct Space {
        double id, cost, flux;
        const char* type;
        const char* title;
    };
    zv::List spaces, dreams;
    for (const Space& s : {Space{22, 300000, 0, "dream", "Yacht"}, Space{10, 500000, 0, "dream", "Island"},
                           Space{18, 200000, 0, "dream", "Museum"}, Space{2, 100000, 20000, "investment", "Car wash"},
                           Space{4, 150000, 30000, "investment", "Bakery"}, Space{7, 200000, 40000, "investment", "Mall"},
                           Space{27, 100000, 25000, "investment", "Laundry"},
                           Space{33, 120000, 20000, "investment", "Marina"},
                           Space{39, 180000, 35000, "investment", "Hotel"},
                           Space{45, 90000, 15000, "investment", "Vineyard"}}) {
        const zv::Value v(zv::Record{{"id", s.id}, {"type", s.type}, {"title", s.title}, {"key", "inv"},
                                     {"cost", s.cost}, {"moneyflux", s.flux}});
        spaces.push(v);
        if (std::string(s.type) == "dream") dreams.push(v);
    }
    set("fasttrack", zv::Value(zv::Record{{"spaces", zv::Value(spaces)}}));
    set("dreams", zv::Value(dreams));
}

}  // namespace scripted
