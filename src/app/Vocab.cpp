#include "app/Vocab.h"

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zelvane/core/TextHash.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/zv.h"

ZV_REGISTER(Vocab, "", zv::ISingleton)

std::string Vocab::userID = "0123";
std::string Vocab::gameHandle;

namespace {
std::set<std::string>& reported() {
    static std::set<std::string> r;
    return r;
}
// Texts already found, by group. The vocabulary is a shared record that may be replaced or changed
// in place, so a group's texts are kept under the stamps of the vocabulary and of the group record
// they came from, and looked up again once either has moved. Missing texts are never kept: they
// take the logging path every time.
struct GroupTexts {
    zv::Record group;  // held, so that its stamp stays the one the texts were read with
    uint64_t stamp = 0;
    std::vector<std::pair<std::string, std::string>> texts;
};
struct Found {
    // The vocabulary as the globals held it at `globals` (their stamp moves when it is set again).
    uint64_t globals = 0;
    zv::Record vocab = nullptr;
    uint64_t vocabStamp = 0;
    std::unordered_map<std::string, GroupTexts, zv::TextHash, std::equal_to<>> groups;
    // The group asked for last (one of `groups`): a card asks for its texts one after another.
    std::string lastName;
    GroupTexts* last = nullptr;
};
Found& found() {
    static Found f;
    return f;
}
[[maybe_unused]] const bool resets = zv::addResetHook(&Vocab::resetStatics);
}  // namespace

void Vocab::resetStatics() {
    userID = "0123";
    gameHandle.clear();
    reported().clear();
    found() = Found{};
}

void Vocab::bind(zv::Binder<Vocab>& b) {
    b.ZV_METHOD(Vocab, onCreate).method<&Vocab::copy>("copy", "copy");
}

std::string Vocab::copy(const std::string& group, const std::string& key) {
    Found& f = found();
    if (!f.vocab || f.globals != zv::Globals::stamp()) {
        f.vocab = zv::Globals::get("vocab").asRecord();
        f.globals = zv::Globals::stamp();
    }
    const zv::Record& vocab = f.vocab;
    const uint64_t stamp = vocab.stamp();
    if (stamp != f.vocabStamp) {
        f.groups.clear();
        f.last = nullptr;
        f.vocabStamp = stamp;
    }
    GroupTexts* kept = nullptr;
    if (stamp) {
        if (f.last && f.lastName == group) {
            kept = f.last;
        } else if (auto it = f.groups.find(std::string_view(group)); it != f.groups.end()) {
            kept = f.last = &it->second;
            f.lastName = group;
        }
    }
    if (kept && kept->group.stamp() == kept->stamp)
        for (const auto& [k, text] : kept->texts)
            if (k == key) return text;
    const zv::Value g = vocab.get(group);
    const zv::Value t = g[key];
    if (t.isText()) {
        if (const zv::Record r = g.asRecord(); stamp && r) {
            if (!kept) {
                kept = f.last = &f.groups.emplace(group, GroupTexts{}).first->second;
                f.lastName = group;
            }
            if (!kept->group.sameAs(r) || kept->stamp != r.stamp()) *kept = GroupTexts{r, r.stamp(), {}};
            kept->texts.emplace_back(key, t.text());
        }
        return t.text();
    }
    const std::string name = group + "." + key;
    if (reported().insert(name).second) zv::log(g.isRecord() ? "[Vocab] missing key" : "[Vocab] missing group", name);
    return "[" + name + "]";
}

void Vocab::onCreate() {
    const auto& params = zv::runtime().launchParams;
    if (auto it = params.find("userID"); it != params.end()) userID = it->second;
    if (auto it = params.find("gameHandle"); it != params.end()) gameHandle = it->second;
    // Cut to 8 characters, not bytes, so a name in any script stays whole letters.
    size_t chars = 0, cut = gameHandle.size();
    for (size_t i = 0; i < gameHandle.size(); ++i)
        if ((static_cast<unsigned char>(gameHandle[i]) & 0xC0) != 0x80 && chars++ == 8) {
            cut = i;
            break;
        }
    gameHandle.resize(cut);
    if (gameHandle.empty()) gameHandle = "Player";
    log("Game Handle:", gameHandle);
    log("User ID:", userID);
}
