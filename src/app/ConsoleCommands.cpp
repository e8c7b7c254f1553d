/*
 * Adds one command, test, to the console at creation; the right code then registers each row of
 * the developer table as a further command. Those commands hold no game logic: they send messages
 * over the bus, and a call made during network play gets a refusal instead. The touch handlers
 * work apart from this and share touchCount, codeList and openFlag: each finger down raises the
 * count, the first finger lifted turns it into one entry of the tap code, and a full match sends
 * OpenConsole.
 */
#include "app/ConsoleCommands.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Stage.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvSettings.h"
#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/tools/helpers/zvTouchable.h"
#include "zelvane/tools/zvTouchT.h"
#include "zelvane/zv.h"

ZV_REGISTER(ConsoleCommands, "", 0)

namespace {

constexpr const char* kTag = "[ConsoleCommands]";
constexpr const char* kUnlocked = "--test mode on--";
constexpr const char* kRefused = "password incorrect";
constexpr const char* kNetworkPlay = "developer commands are off during network play";
constexpr const char* kNoAmount = "setCash needs an amount, a number";

/// Compares without stopping at the first difference, so the time taken tells nothing of the code.
bool sameCode(const std::string& a, const std::string& b) {
    // The length difference is noted first, so an entry that merely begins with the stored code
    // still fails.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    // An empty stored code matches nothing, not even an empty entry.
    return diff == 0 && !a.empty();
}

/// A game played with other devices takes no developer command: the others would not follow.
bool networkPlay() {
    // The first answer is true for a local game. With no answer at all the game counts as not
    // networked, and the commands run.
    const zv::Values local = zvObject::shout(ZV_MSG("GetGameType"));
    return !local.empty() && !local[0].toBool();
}

using Run = std::string (*)(const zv::Record& args);

struct Developer {
    const char* name;
    const char* parameter;  // "" for none
    zvParamType type;
    const char* man;
    Run run;
};

std::string roll(const zv::Record& args) {
    // A missing or non-numeric count arrives as no entry or 0: a roll of 0.
    zvObject::shout(ZV_MSG("ConsoleRoll"), args.get("spaces").toInt());
    return {};
}

std::string setCash(const zv::Record& args) {
    // Text, NaN and infinity get the reply and send nothing; zero and negative amounts pass.
    const zv::Value amount = args.get("amount");
    if (!amount.isNumber() || !std::isfinite(amount.toNumber())) return kNoAmount;
    zvObject::shout(ZV_MSG("SetCash"), amount.toNumber());
    return {};
}

const Developer kDeveloper[] = {
    {"testConnection", "", zvParamType::Text, "sends ConnectLobby",
     [](const zv::Record&) {
         zvObject::shout(ZV_MSG("ConnectLobby"));
         return std::string();
     }},
    {"testExtension", "", zvParamType::Text, "sends TestExtension",
     [](const zv::Record&) {
         zvObject::shout(ZV_MSG("TestExtension"));
         return std::string();
     }},
    {"roll", "spaces", zvParamType::Int, "moves the active player that many spaces, without dice", &roll},
    {"ft", "", zvParamType::Text, "clears the expenses, sets the cash to 100000 and moves 2 spaces",
     [](const zv::Record&) {
         zvObject::shout(ZV_MSG("ClearExpenses"));
         zvObject::shout(ZV_MSG("SetCash"), 100000.0);
         zvObject::shout(ZV_MSG("ConsoleRoll"), int32_t{2});
         return std::string();
     }},
    {"setCash", "amount", zvParamType::Real, "sets every player's cash to the amount", &setCash},
    {"clearExpenses", "", zvParamType::Text, "clears every player's debts and expense lines",
     [](const zv::Record&) {
         zvObject::shout(ZV_MSG("ClearExpenses"));
         return std::string();
     }},
};

}  // namespace

void ConsoleCommands::bind(zv::Binder<ConsoleCommands>& b) {
    b.ZV_METHOD(ConsoleCommands, onCreate)
        .ZV_METHOD(ConsoleCommands, onTouchBegin)
        .ZV_METHOD(ConsoleCommands, onTouchEnd)
        .field<&ConsoleCommands::cheat>("cheat");
}

void ConsoleCommands::onCreate() {
    // The command reaches this instance through a checked handle: nothing once it is released.
    const zv::Value self(static_cast<zvObject*>(this));
    zvCommandManager::add("test", [self](const zv::Record& args) {
        ConsoleCommands* c = self.as<ConsoleCommands>();
        return c ? c->test(args) : std::string(kRefused);
    }).addParameter("code", zvParamType::Text, true);

    // The test command is registered before this return, so it also exists where there is no touch
    // input.
    if (!zv::Globals::get("TOUCH_INPUT").toBool()) return;
    tapCode_ = readTapCode(zvSettings::get(kTapCodeSetting, kDefaultTapCode));
    if (tapCode_.empty()) log(kTag, "the tap code setting is no code of", static_cast<int32_t>(kTapCodeLength), "finger counts: the console opens by key only");
    if (zvTouchable* t = touch()->add(tnScene::stage().shared_from_this(), "stage")) t->touch();
}

std::string ConsoleCommands::test(const zv::Record& args) {
    const zv::Value code = args.get("code");
    // Once cheat is set even the right code is refused, so repeating it cannot register the
    // commands twice.
    if (cheat || !code.isText() || !sameCode(zvSettings::get(kAccessCodeSetting, kDefaultAccessCode), code.text())) return kRefused;
    unlock();
    return kUnlocked;
}

void ConsoleCommands::unlock() {
    cheat = true;
    for (const Developer& d : kDeveloper) {
        const Run run = d.run;
        zvCommand& c = zvCommandManager::add(d.name, [run](const zv::Record& args) {
            // Asked at each call rather than at unlock, so a network game begun later is covered
            // too.
            return networkPlay() ? std::string(kNetworkPlay) : run(args);
        });
        if (*d.parameter) c.addParameter(d.parameter, d.type);
        c.addMan(d.man);
    }
}

void ConsoleCommands::onTouchBegin(zvTouchable*, const zv::Value&) {
    ++touchCount;
    // Testing for equality closes the console on the fifth finger, and only if a tap code opened
    // it.
    if (touchCount == kCloseFingers && openFlag) {
        openFlag = false;
        shout(ZV_MSG("CloseConsole"));
    }
}

// Three fingers down make touchCount 3; the first one lifted stores 3 and resets the count, and
// the other two lifts find 0 and add nothing.
void ConsoleCommands::onTouchEnd(zvTouchable*, const zv::Value&) {
    // A later finger of a tap already counted.
    if (touchCount == 0) return;
    codeList.push_back(touchCount);
    touchCount = 0;
    // Dropping the oldest count lets a code follow stray taps: for the code 1, 2, 3, 4 the taps 3,
    // 1, 2, 3, 4 still match on the last one.
    if (codeList.size() > kTapCodeLength) codeList.pop_front();
    // Equal sizes are required before std::equal, which would otherwise read past the end of
    // tapCode_.
    if (openFlag || tapCode_.empty() || codeList.size() != tapCode_.size()) return;
    if (!std::equal(codeList.begin(), codeList.end(), tapCode_.begin())) return;
    openFlag = true;
    shout(ZV_MSG("OpenConsole"));
}

std::vector<int32_t> ConsoleCommands::readTapCode(const std::string& text) {
    std::vector<int32_t> code;
    for (const std::string& piece : zvCommandManager::split(text)) {
        if (piece.empty()) continue;
        if (piece.size() > 2) return {};
        for (char ch : piece)
            if (ch < '0' || ch > '9') return {};
        // At most two characters, all digits, have got this far, so stoi can neither throw nor
        // overflow. "07" counts as 7, while "0" and "11" fail the range below.
        const int32_t n = std::stoi(piece);
        if (n < 1 || n > 10) return {};
        code.push_back(n);
    }
    if (code.size() != kTapCodeLength) return {};
    return code;
}
