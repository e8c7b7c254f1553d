/*
 * Maps short effect names to registered sounds and plays them on a single layer. Loading runs at
 * creation and again when assets arrive, and registers just the ids that are still absent, so
 * repeating it is harmless. Playing and loading share one table, which makes a new effect a matter
 * of one new row. The mute flag is kept here and pushed to the layer whenever it changes.
 */
#include "app/SoundLibrary.h"

#include <filesystem>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/DataLoader.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvSoundT.h"

ZV_REGISTER(SoundLibrary, "", zv::ISingleton)

namespace {
// Views, so the search by name compares lengths first instead of measuring every entry.
struct Effect {
    // The three may differ: "click" plays the id "button_click", and the id "dice_roll_single" is
    // read from the asset "dice_roll_single_rev".
    std::string_view name;   // what PlaySound names
    std::string_view id;     // the registered sound
    std::string_view asset;  // the embedded file
};
// In registration order.
constexpr Effect kEffects[] = {
    {"click", "button_click", "button_click"},
    {"click2", "button_selection", "button_selection"},
    {"bad", "bad_v1_rev", "bad_v1_rev"},
    {"baby", "baby_land", "baby_land"},
    {"bigdeal_smalldeal", "bigdeal_smalldeal", "bigdeal_smalldeal"},
    {"payday_land", "payday_land", "payday_land"},
    {"charity_land", "charity_land_rev", "charity_land_rev"},
    {"dice_roll", "dice_roll", "dice_roll"},
    {"dice_roll_single", "dice_roll_single", "dice_roll_single_rev"},
    {"divorce_land", "divorce_land", "divorce_land"},
    {"lawsuit_land", "lawsuit_land", "lawsuit_land"},
    {"tax_land", "tax_land", "tax_land"},
    {"doodad_land", "doodad_land", "doodad_land"},
    {"downsized_land", "downsized_land", "downsized_land"},
    {"market_land", "market_land", "market_land"},
    {"open_to_human", "open_to_human_v1", "open_to_human_v1"},
    {"press_to_begin", "press_to_begin", "press_to_begin"},
    {"moneyflux_day_land_v1", "moneyflux_day_land_v1", "moneyflux_day_land_v1"},
    {"next_player", "next_player", "next_player"},
    {"piece_movement_v1", "piece_movement_v1", "piece_movement_v1"},
    {"piece_movement_v2", "piece_movement_v2", "piece_movement_v2"},
    {"piece_movement_v3", "piece_movement_v3", "piece_movement_v3"},
    {"financial_statments_in", "financial_statments_in_rev", "financial_statments_in_rev"},
    {"financial_statments_out", "financial_statments_out_rev", "financial_statments_out_rev"},
};
constexpr const char* kLayer = "fx";

/// The registered id of a PlaySound name, made once, or null for a name outside the table.
const std::string* idFor(std::string_view name) {
    // Filled in table order, so an index into kEffects is also an index here. The list never
    // changes afterwards, which keeps the returned pointers valid for later calls.
    static const auto ids = [] {
        std::vector<std::string> v;
        for (const Effect& e : kEffects) v.emplace_back(e.id);
        return v;
    }();
    for (size_t i = 0; i < std::size(kEffects); ++i)
        if (name == kEffects[i].name) return &ids[i];
    return nullptr;
}
}  // namespace

void SoundLibrary::bind(zv::Binder<SoundLibrary>& b) {
    b.ZV_METHOD(SoundLibrary, onCreate)
        .ZV_METHOD(SoundLibrary, loadLibrary)
        .ZV_METHOD(SoundLibrary, onAssetsLoaded)
        .ZV_METHOD(SoundLibrary, onPlaySound)
        .ZV_METHOD(SoundLibrary, mute)
        .ZV_METHOD(SoundLibrary, setMute)
        .ZV_METHOD(SoundLibrary, refreshSoundLayers);
}

std::string SoundLibrary::soundFor(const std::string& name) {
    const std::string* id = idFor(name);
    return id ? *id : std::string();
}

// Searches by id, not by PlaySound name. An id outside the table is returned unchanged, as its own
// asset name.
std::string SoundLibrary::assetFor(const std::string& id) {
    for (const Effect& e : kEffects)
        if (id == e.id) return std::string(e.asset);
    return id;
}

void SoundLibrary::onCreate() {
    globals->set("sounds", zv::Value(static_cast<zvObject*>(this)));
    loadLibrary();
}

void SoundLibrary::loadLibrary() {
    // One line for a data folder without sounds, rather than one per sound.
    const std::string folder = DataLoader::path + "./sounds/";
    std::string file, error;
    std::error_code ec;
    // Stops only when the path resolves and is no directory; an unresolved path goes on to the
    // clip loads. The error code overload does not throw, and a failed query counts as no
    // directory.
    if (zvURLLoader::resolvePath(folder, file, error) && !std::filesystem::is_directory(file, ec)) {
        log("[SoundLibrary] no sounds: there is no folder", folder);
        return;
    }
    // Ids already registered are skipped. A clip that does not load stays unregistered, so the
    // next call tries it again.
    for (const Effect& e : kEffects)
        if (const std::string id(e.id); !zvSoundT::registered(id))
            if (auto clip = zvSoundT::loadClip(DataLoader::path + "./sounds/" + std::string(e.asset) + ".ogg")) zvSoundT::add(clip, id);
    // A silent first play wakes the audio output, so the first real effect is not late.
    if (zvSound* s = sound()->play("button_click", false, kLayer)) s->setVolume(0);
}

void SoundLibrary::onPlaySound(const zv::Value& name, const zv::Value& volume) {
    static const std::string layer = kLayer;
    // The converted text may be a temporary, which is fine because the result points into the
    // static id list and not into the name.
    const std::string* id = name.isText() ? idFor(name.text()) : idFor(zv::ValueCast<std::string>::from(name));
    if (!id) return;
    zvSound* s = sound()->play(*id, false, layer);
    // A message without a volume plays at full level, while an explicit 0 is kept and plays
    // silently.
    const double v = volume.isNothing() ? 1.0 : volume.toNumber();
    if (s && v != 1.0) s->setVolume(v);
}

void SoundLibrary::setMute(bool on) {
    // The flag is stored first because refreshSoundLayers reads it; calling that method alone
    // applies the same state to the layer again.
    muted_ = on;
    refreshSoundLayers();
}

void SoundLibrary::refreshSoundLayers() {
    if (muted_) zvSoundT::layer(kLayer).mute();
    else zvSoundT::layer(kLayer).unMute();
}
