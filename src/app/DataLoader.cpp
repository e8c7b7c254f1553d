/*
 * Runs a chain of file loads in which each stored file starts the next. onCreate settles the data
 * path and calls loadData, which registers the fonts, queues the steps and calls loadNext;
 * onJSONLoad checks the file that arrives, stores its entries as globals and calls loadNext again.
 * The last step reads no file but builds the dreams and sends DataLoaded. Any failure goes through
 * onError or refuse, which send DataLoadFailed and do not call loadNext, so the chain ends there.
 * pending_ and step_ tie an arriving file to the step that asked for it.
 */
#include "app/DataLoader.h"

#include <sstream>
#include <vector>

#include "gamedata/GameDataCheck.h"
#include "platform/gpu2d/Fonts.h"
#include "templates/Card.h"
#include "templates/GameScreen.h"
#include "templates/Header.h"
#include "templates/LobbyScreen.h"
#include "templates/ModeSelect.h"
#include "templates/PartySetup.h"
#include "templates/Splash.h"
#include "templates/StatementSheet.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvJSONT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/zv.h"

ZV_REGISTER(DataLoader, "", 0)

namespace {
// The order matters: "complete" names no file and must come last, because it reads the spaces that
// "fasttrack" stored.
const char* const kSteps[] = {"vocab", "careers", "bigdeal", "smalldeal", "market", "doodads", "fasttrack", "complete"};
const char* const kEmptyTemplate = "<template version=\"1\"/>";
const char* const kCannotLoad = "[DataLoader] cannot load";
/// Globals that the loader builds itself; no data file may set them.
const char* const kBuiltKeys[] = {"dreams"};
// A static inside a function is built at its first use, so the map is ready whichever file's
// statics are initialised first.
std::map<std::string, std::string>& registeredFonts() {
    static std::map<std::string, std::string> f;
    return f;
}
}  // namespace

std::string& DataLoader::path = zv::runtime().dataPath;
std::string DataLoader::SplashTemplate = templates::Splash;
std::string DataLoader::TitleTemplate = kEmptyTemplate;
std::string DataLoader::ModeSelectTemplate = templates::ModeSelect;
std::string DataLoader::PartySetupTemplate = templates::PartySetup;
std::string DataLoader::LobbyScreenTemplate = templates::LobbyScreen;
std::string DataLoader::GameScreenTemplate = templates::GameScreen;
std::string DataLoader::StatementSheetTemplate = templates::StatementSheet;
std::string DataLoader::CardTemplate = templates::Card;
std::string DataLoader::HeaderTemplate = templates::Header;
std::string DataLoader::DreamSelectorTemplate = kEmptyTemplate;
std::string DataLoader::EndGameTemplate = kEmptyTemplate;

void DataLoader::resetStatics() {
    path.clear();
    registeredFonts().clear();
}
namespace {
// The initialiser registers the hook before main uses the class; the constant itself is not read.
[[maybe_unused]] const bool resets = zv::addResetHook(&DataLoader::resetStatics);
}

void DataLoader::bind(zv::Binder<DataLoader>& b) {
    b.ZV_METHOD(DataLoader, onCreate)
        .ZV_METHOD(DataLoader, loadData)
        .ZV_METHOD(DataLoader, loadNext)
        .ZV_METHOD(DataLoader, onJSONLoad)
        .ZV_METHOD(DataLoader, onError)
        .ZV_METHOD(DataLoader, onAssetsLoaded);
}

const std::map<std::string, std::string>& DataLoader::fonts() { return registeredFonts(); }

// Gives an empty string for an unknown name, and for every name until loadData has filled the map.
std::string DataLoader::fontFile(const std::string& name) {
    auto it = registeredFonts().find(name);
    return it == registeredFonts().end() ? std::string() : it->second;
}

// The order of the tests picks the reason shown: "://" is looked for before a lone ':', so a web
// address is not reported as a drive, and a leading backslash counts as absolute before
// backslashes are refused in general. An empty path passes.
std::string DataLoader::pathProblem(const std::string& given) {
    if (given.find("://") != std::string::npos) return "a web address is no data folder";
    if (!given.empty() && (given[0] == '/' || given[0] == '\\'))
        return "an absolute path; give a folder inside the game's folder";
    if (given.find(':') != std::string::npos) return "':' has no place in a data folder (no drive, no scheme)";
    if (given.find('\\') != std::string::npos) return "folders are separated by '/', not '\\'";
    std::stringstream ss(given);
    std::string part;
    // Only a whole part equal to ".." is refused: "data/../x" fails, "data/a..b" passes.
    while (std::getline(ss, part, '/'))
        if (part == "..") return "'..' would leave the game's folder";
    return {};
}

bool DataLoader::acceptPath(const std::string& given, std::string& out) {
    out.clear();
    if (const std::string why = pathProblem(given); !why.empty()) {
        zv::log("[DataLoader] refused data path", given + ":", why);
        return false;
    }
    std::stringstream ss(given);
    std::string part;
    // Rebuilds the path without empty and "." parts and ends each kept part in '/': "./data//v2"
    // becomes "data/v2/", and "." becomes the empty prefix.
    while (std::getline(ss, part, '/'))
        if (!part.empty() && part != ".") out += part + "/";
    return true;
}

void DataLoader::onCreate() {
    const auto& params = zv::runtime().launchParams;
    if (auto it = params.find("path"); it != params.end()) {
        std::string safe;
        // A refused path leaves the earlier one in place, and loading goes on with that.
        if (acceptPath(it->second, safe)) path = safe;
    }
    loadData();
}

void DataLoader::loadData() {
    failed_ = false;
    // Owners are recorded by full file path, so entries kept from a run under another data path
    // would make the same keys look like conflicts.
    owners_.clear();
    auto& f = registeredFonts();
    for (const char* name : {"courier_regular", "grantAvenue_regular", "helvetica_regular", "helvetica_light",
                             "helvetica_bold"}) {
        f[name] = path + "./fonts/" + name + ".ttf";
        // Text fields name the font; the text engine reads it from the data folder.
        std::string file, error;
        // A font that cannot be resolved is only logged; it stays in the map and does not stop the
        // data files.
        if (zvURLLoader::resolvePath(f[name], file, error)) zvp::g2d::Fonts::shared().add(name, file);
        else log("[DataLoader] font", name, error);
    }
    for (const char* step : kSteps) queueState(step);
    loadNext();
}

void DataLoader::loadNext() {
    nextState();
    const std::string step = stateEntry().toString();
    if (step == "complete") {
        // With pending_ empty, onJSONLoad ignores an event that arrives after the chain has
        // finished.
        pending_.clear();
        zv::List dreams;
        const zv::List spaces = zv::Globals::get("fasttrack")["spaces"].asList();
        for (const zv::Value& s : spaces.items())
            if (s["type"].toString() == "dream") dreams.push(s);
        // Set only now, from the stored spaces, and before DataLoaded, so listeners find the list
        // in place.
        globals->set("dreams", dreams);
        shout(ZV_MSG("DataLoaded"));
        return;
    }
    step_ = step;
    // With the path "data/" the step "market" asks for "data/./gamedata/market.json"; only "vocab"
    // has a file name that differs from its step.
    pending_ = step == "vocab" ? path + "./gamedata/vocab_en_us.json" : path + "./gamedata/" + step + ".json";
    json()->load(pending_);
}

void DataLoader::onJSONLoad(const zv::Value& data, const zv::Value&) {
    if (pending_.empty()) return;
    const zv::Record r = data.asRecord();
    if (!r) {
        onError(zv::Value("not a JSON object"));
        return;
    }
    // The whole file is checked before any of it is stored: a refused file leaves nothing behind.
    if (auto problem = GameDataCheck::check(step_, r)) {
        refuse(problem->entry, problem->problem);
        return;
    }
    for (const auto& [key, value] : r.entries()) {
        for (const char* built : kBuiltKeys)
            if (key == built) {
                refuse(key, "is built by the loader, not read from a file");
                return;
            }
        // One file owns each entry: a key that another file or another part of the game set is
        // refused rather than silently overwritten.
        const auto owner = owners_.find(key);
        if (owner != owners_.end() && owner->second != pending_) {
            refuse(key, "also set by " + owner->second);
            return;
        }
        // Entries this loader set itself in an earlier run are let through, so loadData can run
        // again; owners_ is empty by then and cannot tell.
        if (owner == owners_.end() && zv::Globals::has(key) && zv::Globals::ownerOf(key) != globals) {
            refuse(key, "already set by the game");
            return;
        }
    }
    // A second pass, begun only when every key has passed, so that a conflict in the last key
    // still leaves the globals untouched.
    for (const auto& [key, value] : r.entries()) {
        owners_[key] = pending_;
        globals->set(key, value);
    }
    loadNext();
}

// Takes either a loader's event record or plain text, as onJSONLoad passes for a file that is not
// an object.
void DataLoader::onError(const zv::Value& event) {
    // The chain stops here; start-up hears of it instead of waiting for ever.
    failed_ = true;
    // The loaders' events carry their reason as text that ends with the URL, named here already.
    std::string reason = event.isRecord() ? event["text"].toString() : event.toString();
    const std::string url = ". URL: " + pending_;
    // Comparing sizes first keeps the unsigned subtraction from wrapping when the reason is
    // shorter than the suffix. "Not found. URL: " followed by the pending path is cut to "Not
    // found".
    if (reason.size() >= url.size() && reason.compare(reason.size() - url.size(), url.size(), url) == 0)
        reason.resize(reason.size() - url.size());
    if (reason.empty()) reason = "unknown reason";
    log(kCannotLoad, pending_ + ":", reason);
    shout(ZV_MSG("DataLoadFailed"), pending_, reason);
}

// For a file that was read but not accepted. It does not unwind the caller, which must return at
// once or the file would still be stored.
void DataLoader::refuse(const std::string& entry, const std::string& problem) {
    failed_ = true;
    log(kCannotLoad, pending_ + ":", entry + ":", problem);
    shout(ZV_MSG("DataLoadFailed"), pending_, entry + ": " + problem);
}
