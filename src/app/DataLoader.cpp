#include "app/DataLoader.h"

#include <sstream>
#include <vector>

#include "platform/gpu2d/Fonts.h"
#include "templates/GameScreen.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvJSONT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/zv.h"

ZV_REGISTER(DataLoader, "", 0)

namespace {
const char* const kSteps[] = {"vocab", "careers", "bigdeal", "smalldeal", "market", "doodads", "fasttrack", "complete"};
const char* const kEmptyTemplate = "<template version=\"1\"/>";
std::map<std::string, std::string>& registeredFonts() {
    static std::map<std::string, std::string> f;
    return f;
}
}  // namespace

std::string DataLoader::path;
std::string DataLoader::SplashTemplate = kEmptyTemplate;
std::string DataLoader::TitleTemplate = kEmptyTemplate;
std::string DataLoader::ModeSelectTemplate = kEmptyTemplate;
std::string DataLoader::PartySetupTemplate = kEmptyTemplate;
std::string DataLoader::LobbyScreenTemplate = kEmptyTemplate;
std::string DataLoader::GameScreenTemplate = templates::GameScreen;
std::string DataLoader::StatementSheetTemplate = kEmptyTemplate;
std::string DataLoader::CardTemplate = kEmptyTemplate;
std::string DataLoader::HeaderTemplate = kEmptyTemplate;
std::string DataLoader::DreamSelectorTemplate = kEmptyTemplate;
std::string DataLoader::EndGameTemplate = kEmptyTemplate;

void DataLoader::resetStatics() {
    path.clear();
    registeredFonts().clear();
}
namespace {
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

std::string DataLoader::fontFile(const std::string& name) {
    auto it = registeredFonts().find(name);
    return it == registeredFonts().end() ? std::string() : it->second;
}

bool DataLoader::acceptPath(const std::string& given, std::string& out) {
    out.clear();
    if (given.empty()) return true;
    if (given.find("://") != std::string::npos || given.find(':') != std::string::npos || given[0] == '/' ||
        given[0] == '\\') {
        zv::log("[DataLoader] refused data path", given);
        return false;
    }
    std::vector<std::string> parts;
    std::stringstream ss(given);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            zv::log("[DataLoader] refused data path", given);
            return false;
        }
        parts.push_back(part);
    }
    for (const std::string& p : parts) out += p + "/";
    return true;
}

void DataLoader::onCreate() {
    const auto& params = zv::runtime().launchParams;
    if (auto it = params.find("path"); it != params.end()) {
        std::string safe;
        if (acceptPath(it->second, safe)) path = safe;
    }
    loadData();
}

void DataLoader::loadData() {
    failed_ = false;
    auto& f = registeredFonts();
    for (const char* name : {"courier_regular", "grantAvenue_regular", "helvetica_regular", "helvetica_light",
                             "helvetica_bold"}) {
        f[name] = path + "./fonts/" + name + ".ttf";
        // Text fields name the font; the text engine reads it from the data folder.
        std::string file, error;
        if (zvURLLoader::resolvePath(f[name], file, error)) zvp::g2d::Fonts::shared().add(name, file);
        else log("[DataLoader] font", name, error);
    }
    for (const char* step : kSteps) $queue(step);
    loadNext();
}

void DataLoader::loadNext() {
    $next();
    const std::string step = $().toString();
    if (step == "complete") {
        pending_.clear();
        zv::List dreams;
        const zv::Value spaces = zv::Globals::get("fasttrack")["spaces"];
        for (const zv::Value& s : spaces.asList().items())
            if (s["type"].toString() == "dream") dreams.push(s);
        globals->set("dreams", dreams);
        shout(ZV_MSG("DataLoaded"));
        return;
    }
    pending_ = step == "vocab" ? path + "./gamedata/vocab_en_us.json" : path + "./gamedata/" + step + ".json";
    json()->load(pending_);
}

void DataLoader::onJSONLoad(const zv::Value& data, const zv::Value&) {
    const zv::Record r = data.asRecord();
    if (!r) {
        onError(zv::Value("not a JSON object"));
        return;
    }
    for (const auto& [key, value] : r.entries()) globals->set(key, value);
    loadNext();
}

void DataLoader::onError(const zv::Value& event) {
    // The chain stops here; start-up hears of it instead of waiting for ever.
    failed_ = true;
    log("[DataLoader] cannot load", pending_, event);
    shout(ZV_MSG("DataLoadFailed"), pending_);
}
