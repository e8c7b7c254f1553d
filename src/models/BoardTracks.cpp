/*
 * Turns the entries of the game-screen template into two ordered tracks and answers what lies at a
 * position. read collects the entries of one slot, sorts them by the digits in their names and,
 * for the fast track, checks that each id equals its position. fromTemplate keeps both tracks or
 * neither, so valid() speaks for the whole board. At play time cardUnder finds the player's space,
 * and showCardUnder sends its kind on as a ShowCard request.
 */
#include "models/BoardTracks.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "app/DataLoader.h"
#include "models/Player.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/zv.h"

namespace {
/// The digits of a name read as one integer (0 without digits); false when they do not fit.
bool orderOf(std::string_view name, uint32_t& out) {
    // Digits from the whole name are joined, so "a1_b2" reads as 12. The limit is tested after
    // every digit, so the 64-bit value stays far from overflowing.
    uint64_t n = 0;
    for (const char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (n > std::numeric_limits<uint32_t>::max()) return false;
    }
    out = static_cast<uint32_t>(n);
    return true;
}

// Splits at each underscore: "ft_dream_22" gives "ft", "dream" and "22". Empty pieces are kept,
// and a name without an underscore comes back whole.
std::vector<std::string> fields(const std::string& name) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t cut; (cut = name.find('_', from)) != std::string::npos; from = cut + 1)
        out.push_back(name.substr(from, cut - from));
    out.push_back(name.substr(from));
    return out;
}
}  // namespace

bool BoardTracks::read(const tnTemplate& screen, const char* slot, bool fastTrack, std::vector<BoardSpace>& out) {
    struct Entry {
        uint32_t order;
        BoardSpace space;
    };
    std::vector<Entry> entries;
    for (const std::string& name : screen.elementsWith("asset", slot)) {
        const std::vector<std::string> f = fields(name);
        Entry e;
        // The second field is the card kind. One bad entry fails the whole track, because skipping
        // it would shift every later position.
        if (f.size() < 2 || f[1].empty() || !orderOf(name, e.order)) {
            zv::log("[Board] a space without a kind or order:", name);
            return false;
        }
        e.space = BoardSpace{name, f[1], -1, screen.number(name, "x"), screen.number(name, "y"),
                             paydayOf(f[1]).has_value()};
        entries.push_back(std::move(e));
    }
    // A stable sort keeps entries with equal order numbers in the order the template gave them.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
    out.clear();
    for (Entry& e : entries) {
        if (fastTrack) {
            // A fast-track id is its position: the records of dreams and investments are found by it.
            const std::vector<std::string> f = fields(e.space.name);
            // A name without a third field gets -1, which equals no position and so fails the test
            // below.
            const double id = f.size() > 2 ? tnTemplate::toNumber(f[2]) : -1;
            // out.size() is the position about to be filled: the third space must carry id 2.
            if (id != static_cast<double>(out.size())) {
                zv::log("[Board] fast-track space", e.space.name, "is not at its id; it stands at", out.size());
                return false;
            }
            e.space.id = static_cast<int32_t>(id);
        }
        out.push_back(std::move(e.space));
    }
    return true;
}

BoardTracks BoardTracks::fromTemplate(const tnTemplate& screen) {
    BoardTracks t;
    const bool complete = read(screen, kRatRaceSlot, false, t.ratRace_) && read(screen, kFastTrackSlot, true, t.fastTrack_);
    if (!complete || !t.valid()) {
        zv::log("[Board] the template lays out no board");
        // The first track may have been read in full before the second failed; clearing both
        // avoids half a board.
        t.ratRace_.clear();
        t.fastTrack_.clear();
    }
    return t;
}

BoardTracks BoardTracks::fromXml(std::string_view xml, const std::string& label) {
    const std::shared_ptr<tnTemplate> t = tnTemplate::parse(xml, label);
    return t ? fromTemplate(*t) : BoardTracks();
}

const BoardTracks& BoardTracks::game() {
    // A local static is initialised once, on the first call, so the template data has to be ready
    // by then. A failed read is kept too and not tried again.
    static const BoardTracks board = fromXml(DataLoader::GameScreenTemplate, "game screen");
    return board;
}

const BoardSpace* BoardTracks::spaceAt(bool fastTrack, uint32_t position) const {
    const auto& t = track(fastTrack);
    // The pointer leads into the track's own vector, so it is good only as long as this
    // BoardTracks lives unchanged.
    return position < t.size() ? &t[position] : nullptr;
}

bool BoardTracks::isStop(bool fastTrack, uint32_t position) const {
    const BoardSpace* s = spaceAt(fastTrack, position);
    return s && s->stop;
}

std::optional<SpaceCard> BoardTracks::cardUnder(const Player& player) const {
    const bool ft = player.fastTrack();
    const BoardSpace* s = spaceAt(ft, player.boardPosition());
    if (!s) {
        zv::log("[Board] no space under", player.playerName(), "at", player.boardPosition());
        return std::nullopt;
    }
    // On the rat race the id stays empty, which makes showCardUnder send ShowCard without a third
    // argument.
    return SpaceCard{s->kind, ft ? std::optional<int32_t>(s->id) : std::nullopt};
}

bool BoardTracks::showCardUnder(Player& player) const {
    const std::optional<SpaceCard> card = cardUnder(player);
    if (!card) return false;
    if (card->spaceId) zvObject::shout(ZV_MSG("ShowCard"), card->kind, &player, *card->spaceId);
    else zvObject::shout(ZV_MSG("ShowCard"), card->kind, &player);
    return true;
}

bool BoardTracks::payInsteadOfShowing(std::string_view kind) {
    const std::optional<bool> moneyflux = paydayOf(kind);
    if (moneyflux) zvObject::shout(ZV_MSG("ShowPayday"), *moneyflux);
    // Tests whether there is a value, not the value itself: "payday" yields false inside the
    // optional and still counts as paid.
    return moneyflux.has_value();
}

std::optional<bool> BoardTracks::paydayOf(std::string_view kind) {
    if (kind == "payday") return false;
    if (kind == "moneyfluxday") return true;
    return std::nullopt;
}

zv::Record BoardTracks::spaceRecord(int32_t id) {
    const zv::List spaces = zv::Globals::get("fasttrack")["spaces"].asList();
    if (!spaces) return zv::Record(nullptr);
    // The type is checked first, so a record without a numeric id is passed over; the first match
    // wins.
    for (const zv::Value& s : spaces.items())
        if (s["id"].isNumber() && s["id"].toNumber() == id) return s.asRecord();
    return zv::Record(nullptr);
}
