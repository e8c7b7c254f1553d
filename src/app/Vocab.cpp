#include "app/Vocab.h"

#include <set>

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
[[maybe_unused]] const bool resets = zv::addResetHook(&Vocab::resetStatics);
}  // namespace

void Vocab::resetStatics() {
    userID = "0123";
    gameHandle.clear();
    reported().clear();
}

void Vocab::bind(zv::Binder<Vocab>& b) {
    b.ZV_METHOD(Vocab, onCreate).method<&Vocab::copy>("copy", "copy");
}

std::string Vocab::copy(const std::string& group, const std::string& key) {
    const zv::Value g = zv::Globals::get("vocab")[group];
    const zv::Value t = g[key];
    if (t.isText()) return t.text();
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
