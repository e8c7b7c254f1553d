/*
 * Keeps the process-wide tables of GPU textures and atlases, from registered paths or embedded
 * sources to the textures held. `loadTexture` builds embedded pictures at once and gives
 * file-based ones to loaders, which come back through `createAtlasFromLoader` or
 * `createTextureFromLoader`; these hold the result and check whether a pending report is due.
 * Counters, queue and tables share one state behind `S()`. Sources must be registered before they
 * are loaded, and `reportOnComplete` comes after the loads it covers, because new loads are
 * refused while a report is pending.
 */
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/IRuntime.h"
#include "platform/Image.h"
#include "platform/Screenshot.h"
#include "platform/display/DisplayObject.h"
#include "platform/gpu2d/ClassicDrawer.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Fonts.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuSceneNode.h"
#include "tarnelle/tnSceneNode.h"
#include "tarnelle/externals/gpu/tnFileReader.h"
#include "tarnelle/externals/gpu/tnTextureUploader.h"
#include "tarnelle/tools/helpers/zvTextureAtlasLoader.h"
#include "tarnelle/tools/helpers/zvTextureLoader.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/zv.h"
#include "zelvane/zvApp.h"

#include "zelvane/zv.h"

namespace {
// Outside the state, so that a reset moves it on instead of starting it again.
uint64_t g_heldGeneration = 1;
// The variable exists for the side effect of its initialiser, which registers the library's reset
// at static initialisation.
[[maybe_unused]] const bool resetsWithTheFramework = zv::addResetHook(&tnGpuTextureLibrary::resetForTests);
}

namespace {

// Log texts.
constexpr const char* kTag = "[Tarnelle]";
constexpr const char* kLoadAfterReport = "attempting to load a texture:";
constexpr const char* kAfterReport = "after complete report requested:";
constexpr const char* kAlreadyRequested = "is already requested so you cannot request";
constexpr const char* kNotFound = "Texture not found";
constexpr const char* kGroupNotFound = "[tnGpuTextureLibrary] group not found:";
constexpr const char* kAtfError = "ATF Texture Error";
constexpr const char* kNonPowerOfTwo = "[Tarnelle] Non power of 2 texture found:";
// The runtime's application-storage location, used by pipeline paths marked bundle="true".
constexpr const char* kAppStorage = "app-storage:/";
// Pixels kept beyond the last picture of a trimmed page: the packer's padding and edge extrusion,
// which bilinear sampling at a picture's edge reads.
constexpr int kPagePadding = 2;

// One held entry. `atlas` is null for plain textures and drawings; the GPU resource is disposed
// through `texture.handle`.
struct Held {
    tn::Texture texture;
    std::shared_ptr<const tn::TextureAtlas> atlas;
};

// Frame lists of one atlas by name prefix, filled on demand by `getAnimationSequence`;
// `animationNames` lists the prefixes in the order they were first found.
struct AnimationCache {
    std::map<std::string, std::shared_ptr<const tn::SubTextureList>> sequences;
    std::vector<std::string> animationNames;
};

struct State {
    std::string completeReportID;
    // Loads begun and not yet arrived, atlases in the waiting queue included. A pending report
    // goes out when this is zero.
    int64_t loadingTexturesCount = 0;
    // Kept equal to the number of entries in `loadedTextures`.
    int64_t loadedTexturesCount = 0;
    // Atlas loaders at work. Plain textures are not counted here, so `queueLoadTextureLimit` does
    // not hold them back.
    int64_t activeLoadingTexturesCount = 0;
    std::vector<std::string> activeLoadingTextures;  // waiting for a free loader, first in first out
    // The running sum of `loadedTextureMB`; `hold` and `unloadTexture` must change the two
    // together.
    double loadedTexturesMB = 0;
    std::map<std::string, double> loadedTextureMB;
    // Ids on their way. An unload takes an id out early while `loadingTexturesCount` still waits
    // for the loader, so the two can differ.
    std::set<std::string> loadingTextures;
    // Extensions, scales and smoothing are keyed by id alone and shared by atlas paths and texture
    // paths.
    std::map<std::string, std::string> atlasPaths, texturePaths, textureExtensions;
    std::map<std::string, double> textureScales;
    std::map<std::string, bool> textureSmoothing;
    std::map<std::string, tnGpuTextureLibrary::ImageSource> bitmapAssets;
    std::map<std::string, tnGpuTextureLibrary::TextSource> xmlAssets;
    std::map<std::string, std::vector<std::string>> textureGroups;
    std::map<std::string, Held> loadedTextures;
    std::map<std::string, AnimationCache> cachedAnimations;
    std::map<int32_t, std::pair<int64_t, int64_t>> loadingFiles;  // loader number -> loaded, total bytes
    // Uploader and reader are borrowed, not owned. Null selects the built-in ones.
    tn::ITextureUploader* uploader = nullptr;
    tn::IFileReader* reader = nullptr;
};

// A function-local static is built on first use, so code running during static initialisation
// finds it ready.
State& S() {
    static State s;
    return s;
}

tn::MemoryTextureUploader& memoryUploader() {
    static tn::MemoryTextureUploader u;
    return u;
}

tn::LocalFileReader& localReader() {
    static tn::LocalFileReader r;
    return r;
}

// A missing attribute gives an empty string, as pugixml does for a null attribute.
std::string attr(const pugi::xml_node& n, const char* name) { return n.attribute(name).as_string(); }

// A path taken from the pipeline or library files must stay below the data folder: relative, no
// ".." step, no empty step, no scheme or drive, no backslash.
bool safeRelativePath(const std::string& p) {
    if (p.empty() || p.front() == '/') return false;
    // The explicit length 3 keeps the zero character in the search set; without it the string
    // would end before that character.
    if (p.find_first_of(std::string("\\:\0", 3)) != std::string::npos) return false;
    size_t start = 0;
    // For "a/b" the pieces start at 0 and 2; after the last one `start` is 4, past the size of 3,
    // and the loop ends. With `<=` the empty piece after a closing slash is looked at too, and
    // accepted.
    while (start <= p.size()) {
        const size_t end = std::min(p.find('/', start), p.size());
        const size_t len = end - start;
        // The whole piece must be "..", so "a..b" passes. A single "." passes as well, which the
        // default asset directory relies on.
        if (len == 2 && p.compare(start, 2, "..") == 0) return false;
        if (len == 0 && end < p.size()) return false;  // "a//b": an absolute piece was joined in
        start = end + 1;
    }
    return true;
}

// Registers under one of the two path tables; the first registration of an id wins.
void registerPath(std::map<std::string, std::string>& table, const std::string& path, const std::string& id,
                  const std::string& directory, const std::string& extension, double scale, bool smoothing) {
    auto& s = S();
    std::string dir = directory.empty() ? tnGpuTextureLibrary::_assetDirectory : directory;
    // Searching backwards from position 0 can match at the start alone, so this is a starts-with
    // test.
    const bool storage = dir.rfind(kAppStorage, 0) == 0;
    // The storage prefix is cut off before the path check, which would refuse its colon, and is
    // put back when the path is stored. Directory "app-storage:/" with path "ui/menu" is checked
    // as "ui/menu" and stored as "app-storage:/ui/menu".
    std::string relative = storage ? dir.substr(std::string(kAppStorage).size()) : dir;
    if (!relative.empty() && relative.back() != '/') relative += '/';
    relative += path;
    if (id.empty() || !safeRelativePath(relative) || (storage && relative.empty())) {
        zv::log(kTag, "texture path refused:", id, dir, path);
        return;
    }
    // Leaving here also protects the extension, scale and smoothing of the first registration.
    if (table.count(id)) return;
    // The data path goes in front; the application storage stands in its place.
    table[id] = (storage ? std::string(kAppStorage) : tnGpuTextureLibrary::absolutePath) + relative;
    s.textureExtensions[id] = extension;
    // Zero or less means that no scale was given; with no entry stored, `scaleOf` falls back to
    // the scene's factor.
    if (scale > 0) s.textureScales[id] = scale;
    s.textureSmoothing[id] = smoothing;
}

// Asked when the texture is made, so a scene factor changed between registration and loading still
// counts.
double scaleOf(const std::string& id) {
    auto it = S().textureScales.find(id);
    // Textures without a scale of their own take the GPU scene's texture scale factor.
    return it != S().textureScales.end() ? it->second : tnGpuScene::textureScaleFactor();
}

// Also logs sizes that are not powers of two: 300x256 is logged because 300 rounds up to 512, and
// is then estimated as 512x256.
double imageEstimate(const std::string& id, int w, int h) {
    if (tnGpuTextureLibrary::getNextPowerOfTwo(w) != w || tnGpuTextureLibrary::getNextPowerOfTwo(h) != h)
        zv::log(kNonPowerOfTwo, id, "-", std::to_string(w) + "x" + std::to_string(h));
    return tnGpuTextureLibrary::estimateMB(w, h);
}

// The cached frames belong to the texture held until now. Kept after a replacement or an unload,
// they would be handed out for a disposed texture.
void dropSequences(const std::string& id) {
    auto& c = S().cachedAnimations;
    auto it = c.find(id);
    if (it == c.end()) return;
    it->second.sequences.clear();
    it->second.animationNames.clear();
    c.erase(it);
}

// Decided by how the id was registered, not by what is held, so it also answers for an id that is
// still loading.
bool isAtlas(const std::string& id) { return S().xmlAssets.count(id) || S().atlasPaths.count(id); }

// Holds what arrived under the id. A second arrival for the same id (an unload and a new load while
// the first was still on its way) replaces the first: the replaced texture is disposed and the id
// counted once.
void hold(const std::string& id, Held held, double mb) {
    auto& s = S();
    // Raised for a replacement too, so whoever compares `heldGeneration` notices that the id now
    // stands for another texture.
    ++g_heldGeneration;
    auto it = s.loadedTextures.find(id);
    if (it != s.loadedTextures.end()) {
        // The old handle must be disposed before the entry is overwritten below, since the entry
        // is where it is kept.
        tnGpuTextureLibrary::uploader().dispose(it->second.texture.handle);
        // The old share leaves the sum before the new one joins it: with 10 MB held, replacing 1.5
        // by 6 gives 14.5.
        s.loadedTexturesMB -= s.loadedTextureMB[id];
        dropSequences(id);
        it->second = std::move(held);
    } else {
        s.loadedTextures.emplace(id, std::move(held));
        ++s.loadedTexturesCount;
    }
    s.loadedTextureMB[id] = mb;
    s.loadedTexturesMB += mb;
}

// `fromWaiting` marks an id taken from the queue, which was counted when it was first asked for.
// Counting it twice would keep the loading count above zero and hold the report back for good.
void startAtlasLoad(const std::string& id, bool fromWaiting) {
    auto& s = S();
    if (!fromWaiting) {
        ++s.loadingTexturesCount;
        s.loadingTextures.insert(id);
    }
    // With a limit of 10 the eleventh atlas is queued: counted as loading but not as active, until
    // `createAtlasFromLoader` frees a slot and starts it.
    if (s.activeLoadingTexturesCount < tnGpuTextureLibrary::queueLoadTextureLimit) {
        ++s.activeLoadingTexturesCount;
        auto* loader = zvApp::create<zvTextureAtlasLoader>();
        if (!loader) {
            zv::log(kTag, "no atlas loader could be made for", id);
            // Takes back the counts made for this id, now or when it was queued; no arrival will
            // come to lower them.
            --s.activeLoadingTexturesCount;
            --s.loadingTexturesCount;
            s.loadingTextures.erase(id);
            return;
        }
        // The counts are raised before this call, so an arrival during `setup` would already find
        // them in place.
        loader->setup(id, s.atlasPaths[id], s.textureExtensions[id]);
    } else {
        s.activeLoadingTextures.push_back(id);
    }
}

// Makes a texture (and an atlas when a description is given) from decoded pixels.
bool makeFromImage(const std::string& id, const zvp::Image& image, const std::string* description, Held& out,
                   std::string& error) {
    // A null `description` makes a plain texture. On failure `out` stays untouched and `error`
    // tells why.
    tn::SubTextureList subs;
    if (description) {
        std::vector<std::string> problems;
        // Parsed before the upload, so a description that fails costs no GPU texture, and measured
        // against the full page, not the trimmed one. Entries in `problems` are logged and do not
        // stop the atlas.
        if (!tn::TextureAtlas::parseDescription(*description, image.width, image.height, subs, error, &problems))
            return false;
        for (const auto& p : problems) zv::log(kTag, "atlas", id, p);
    }
    // A page larger than its pictures goes up only as far as they reach: the rest would hold
    // nothing but transparent pixels.
    int w = image.width, h = image.height;
    // With no pictures the reach would be 0 and the page would shrink to 2x2, so such a page keeps
    // its size.
    if (description && !subs.empty()) {
        int right = 0, bottom = 0;
        for (const auto& sub : subs) {
            right = std::max(right, sub.region.x + sub.region.width);
            bottom = std::max(bottom, sub.region.y + sub.region.height);
        }
        // Pictures reaching to 700 on a page 1024 wide upload 702 columns; reaching to 1023 they
        // would ask for 1025, and the minimum keeps it at 1024.
        w = std::min(w, right + kPagePadding);
        h = std::min(h, bottom + kPagePadding);
    }
    const bool smooth = tnGpuTextureLibrary::shouldSmooth(id);
    // `image.width` goes along because the pixel rows still lie that far apart in memory when `w`
    // has been trimmed.
    const auto handle = tnGpuTextureLibrary::uploader().upload(w, h, image.rgba.data(), smooth, image.width);
    if (!handle) {
        error = "the GPU refused a " + std::to_string(w) + "x" + std::to_string(h) + " texture";
        return false;
    }
    // The texture records the uploaded size, while the callers estimate memory from the full
    // picture.
    out.texture = {handle, w, h, scaleOf(id), smooth};
    if (description) out.atlas = std::make_shared<tn::TextureAtlas>(out.texture, std::move(subs));
    return true;
}

}  // namespace

// Joined to the relative path as it stands, with no slash put between them, so a folder given here
// must end with its own.
std::string tnGpuTextureLibrary::absolutePath;
// Stands in when a registration names no directory.
std::string tnGpuTextureLibrary::_assetDirectory = ".";
int32_t tnGpuTextureLibrary::queueLoadTextureLimit = 10;

// ---- registration

void tnGpuTextureLibrary::loadLibrary(const pugi::xml_node& pipeline, const pugi::xml_node& library,
                                      const std::string& platformID, bool test) {
    // Takes either the document or the element itself: when there is no child of that name, the
    // given node is used as the root.
    const auto pipe = pipeline.child("pipeline") ? pipeline.child("pipeline") : pipeline;
    const auto lib = library.child("library") ? library.child("library") : library;
    const auto platform = pipe.find_child_by_attribute("platform", "id", platformID.c_str());
    // A null platform has no children, so no path is registered below, but the groups are still
    // filled.
    if (!platform) zv::log(kTag, "texture platform not in the pipeline:", platformID);

    for (const auto& atlas : lib.children("atlas")) {
        const std::string id = attr(atlas, "id");
        // Allowed kinds: the atlas's own and those of its setting.
        std::set<std::string> files, sizes;
        for (const auto& f : atlas.children("file")) files.insert(f.text().as_string());
        for (const auto& z : atlas.children("size")) sizes.insert(z.text().as_string());
        if (const auto setting = lib.find_child_by_attribute("setting", "id", attr(atlas, "setting").c_str())) {
            for (const auto& f : setting.children("file")) files.insert(f.text().as_string());
            for (const auto& z : setting.children("size")) sizes.insert(z.text().as_string());
        }
        // The platform's first file kind that has an allowed size kind, with its first allowed size kind.
        std::string fileKind, sizeKind;
        bool smooth = false;
        // The platform's order decides, not the atlas's. With platform files A, B and sizes 1, 2,
        // an atlas allowing B and 2 skips A, then takes B with 2.
        for (const auto& f : platform.children("file")) {
            if (!files.count(f.text().as_string())) continue;
            for (const auto& z : platform.children("size")) {
                if (!sizes.count(z.text().as_string())) continue;
                fileKind = f.text().as_string();
                sizeKind = z.text().as_string();
                // Smoothing comes from the platform's own size entry, not from the atlas or the
                // pipeline's size element.
                smooth = attr(z, "smooth") == "true";
                break;
            }
            if (!fileKind.empty()) break;
        }
        if (fileKind.empty()) {
            if (platform) zv::log(kTag, "no texture kind of platform", platformID, "fits atlas", id);
        } else {
            const auto file = pipe.find_child_by_attribute("file", "type", fileKind.c_str());
            const auto size = pipe.find_child_by_attribute("size", "type", sizeKind.c_str());
            // The name grows from the inside out: path "menu", atlas folder "ui" and size folder
            // "hd" give "hd/ui/menu". The file suffix follows, then the size suffix.
            std::string name = atlas.attribute("path") ? attr(atlas, "path") : id;
            if (!attr(atlas, "folder").empty()) name = attr(atlas, "folder") + "/" + name;
            if (!attr(size, "folder").empty()) name = attr(size, "folder") + "/" + name;
            const auto path = platform.child("path");
            const std::string directory = attr(path, "bundle") == "true" ? kAppStorage : path.text().as_string();
            // A size without a scale passes -1, which registration treats as not given.
            addTextureAtlasPath(name + attr(file, "suffix") + attr(size, "suffix"), id, directory,
                                attr(file, "extension"), size.attribute("scale").as_double(-1), smooth);
            // Must follow the registration above, because `loadTexture` looks the path up. With
            // `test` set, atlases load whether or not they are marked auto.
            if (test || attr(atlas, "auto") == "true") loadTexture(id);
        }
        // Group membership does not depend on the platform.
        const std::string groups = attr(atlas, "groups");
        size_t start = 0;
        // Splits at commas and keeps blanks: "hud, menu" gives "hud" and " menu". The last piece
        // has no comma after it, which ends the loop.
        while (true) {
            const size_t comma = groups.find(',', start);
            addTextureToGroup(id, groups.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
}

void tnGpuTextureLibrary::addTextureAtlasPath(const std::string& path, const std::string& id,
                                              const std::string& directory, const std::string& extension, double scale,
                                              bool smoothing) {
    registerPath(S().atlasPaths, path, id, directory, extension, scale, smoothing);
}

void tnGpuTextureLibrary::addTexturePath(const std::string& path, const std::string& id, const std::string& directory,
                                         const std::string& extension, double scale, bool smoothing) {
    registerPath(S().texturePaths, path, id, directory, extension, scale, smoothing);
}

// Stores the function, not the picture: it is called when the id is loaded. A later registration
// replaces the earlier one, unlike with paths.
void tnGpuTextureLibrary::addEmbededTexture(ImageSource image, const std::string& id) {
    S().bitmapAssets[id] = std::move(image);
}

void tnGpuTextureLibrary::addEmbededTextureAtlas(ImageSource image, TextSource description, const std::string& id,
                                                 double scale, bool smoothing) {
    auto& s = S();
    s.bitmapAssets[id] = std::move(image);
    s.xmlAssets[id] = std::move(description);
    // Zero or less leaves a scale registered earlier for this id in place.
    if (scale > 0) s.textureScales[id] = scale;
    s.textureSmoothing[id] = smoothing;
}

// The id need not be registered yet, and adding it twice lists it twice; loading it the second
// time does nothing if it is already held or on its way.
void tnGpuTextureLibrary::addTextureToGroup(const std::string& id, const std::string& group) {
    S().textureGroups[group].push_back(id);
}

// ---- loading

void tnGpuTextureLibrary::loadTexture(const std::string& id) {
    auto& s = S();
    // Loads are refused from the request of a report until it goes out; otherwise later loads
    // could keep the count from reaching zero.
    if (!s.completeReportID.empty()) {
        zv::log(kLoadAfterReport, id, kAfterReport, s.completeReportID);
        return;
    }
    // Already held or on its way, so asking repeatedly costs nothing and starts no second loader.
    if (s.loadedTextures.count(id) || s.loadingTextures.count(id)) return;
    // Embedded sources go before paths and are finished within this call, so they touch neither
    // the loading counts nor the completion check.
    if (auto it = s.bitmapAssets.find(id); it != s.bitmapAssets.end()) {
        const zvp::Image image = it->second ? it->second() : zvp::Image{};
        std::string description, error;
        auto xit = s.xmlAssets.find(id);
        if (xit != s.xmlAssets.end() && xit->second) description = xit->second();
        Held held;
        if (image.empty() ||
            !makeFromImage(id, image, xit != s.xmlAssets.end() ? &description : nullptr, held, error)) {
            zv::log(kTag, "embedded texture failed:", id, error.empty() ? "no picture" : error);
            return;
        }
        hold(id, std::move(held), imageEstimate(id, image.width, image.height));
        return;
    }
    // An id found in both path tables loads as an atlas.
    if (s.atlasPaths.count(id)) {
        startAtlasLoad(id, false);
    } else if (auto tp = s.texturePaths.find(id); tp != s.texturePaths.end()) {
        // Plain textures start at once without a slot, but they count as loading, so a pending
        // report waits for them too.
        ++s.loadingTexturesCount;
        s.loadingTextures.insert(id);
        auto* loader = zvApp::create<zvTextureLoader>();
        if (!loader) {
            // Without a loader no arrival will lower the count, so it is taken back here.
            --s.loadingTexturesCount;
            s.loadingTextures.erase(id);
            return;
        }
        loader->setup(id, tp->second, s.textureExtensions[id]);
    } else {
        zv::log(kNotFound, id);
    }
}

void tnGpuTextureLibrary::loadTextureGroup(const std::string& group) {
    auto it = S().textureGroups.find(group);
    if (it == S().textureGroups.end()) {
        zv::log(kGroupNotFound, group);
        return;
    }
    const auto members = it->second;  // a load may register more members
    for (const auto& id : members) loadTexture(id);
    // Says that the group's loads have been asked for. File-based ones may still be on their way;
    // their end is told by TextureCreationConfirmed.
    zv::shout(ZV_MSG("TextureGroupLoaded"), group);
}

void tnGpuTextureLibrary::unloadTexture(const std::string& id) {
    auto& s = S();
    if (auto it = s.loadedTextures.find(id); it != s.loadedTextures.end()) {
        ++g_heldGeneration;
        // Frames cut from this texture must go with it.
        if (isAtlas(id)) dropSequences(id);
        --s.loadedTexturesCount;
        // Subtracted before the entry is erased; looked up afterwards, `[]` would give 0 and the
        // sum would stay too high.
        s.loadedTexturesMB -= s.loadedTextureMB[id];
        s.loadedTextureMB.erase(id);
        // The handle is read through the iterator, so it is disposed before the erase makes the
        // iterator invalid.
        uploader().dispose(it->second.texture.handle);
        s.loadedTextures.erase(it);
    }
    // The loader is not stopped. Forgetting the id lets it be asked for again, while
    // `loadingTexturesCount` is left alone because the arrival still lowers it.
    if (s.loadingTextures.count(id)) {
        if (isAtlas(id)) dropSequences(id);
        s.loadingTextures.erase(id);
    }
}

void tnGpuTextureLibrary::unloadTextureGroup(const std::string& group) {
    auto it = S().textureGroups.find(group);
    if (it == S().textureGroups.end()) {
        zv::log(kGroupNotFound, group);
        return;
    }
    const auto members = it->second;
    for (const auto& id : members) unloadTexture(id);
}

void tnGpuTextureLibrary::reportOnComplete(const std::string& reportID) {
    auto& s = S();
    // One report can be pending at a time: a second request is logged and dropped, and the first
    // id stays.
    if (s.completeReportID.empty()) {
        // Byte counts of earlier loads would distort the share that `onFileProgress` announces for
        // this report.
        s.loadingFiles.clear();
        s.completeReportID = reportID;
    } else {
        zv::log(s.completeReportID, kAlreadyRequested, reportID);
    }
    // When nothing is loading, the report goes out within this call.
    checkCreationComplete();
}

void tnGpuTextureLibrary::checkCreationComplete() {
    auto& s = S();
    // Queued atlases are part of this count, so zero means that none is running or waiting.
    if (s.loadingTexturesCount != 0 || s.completeReportID.empty()) return;
    s.activeLoadingTextures.clear();
    s.activeLoadingTexturesCount = 0;
    // A copy, because the member is cleared before the shout needs the id.
    const std::string id = s.completeReportID;
    s.completeReportID.clear();  // before the shout: its handlers may load and ask the next report
    // The decoded pages are gone once their loaders are: their heap goes back to the system.
    zv::MainLoop::post([] { zvp::returnFreeMemory(); });
    zv::shout(ZV_MSG("TextureCreationConfirmed"), id);
}

namespace {
// Logged, and announced so that start-up can say which picture is missing and why.
void textureFailed(const std::string& id, const std::string& path, const std::string& error) {
    zv::log(kTag, "texture load failed:", id, path, "-", error);
    zv::shout(ZV_MSG("TextureLoadFailed"), id, path, error);
}
}  // namespace

// ---- arrivals

void tnGpuTextureLibrary::createAtlasFromLoader(zvTextureAtlasLoader* loader) {
    auto& s = S();
    const std::string id = loader->textureID;
    // Taken out before a failure is shouted, so a handler that asks for the same id again is not
    // turned away as already loading.
    s.loadingTextures.erase(id);
    Held held;
    double mb = 0;
    bool ok = false;
    std::string error = loader->failure;
    if (!error.empty()) {
        // Nothing arrives: counted as arrived with nothing held, so the loader's slot and any
        // pending report go on.
    } else if (loader->compressed) {
        // Estimated from the bytes delivered, with the same factor 1.5 as `estimateMB`: 2 MB of
        // data count as 3.
        mb = double(loader->bytes) / 1024.0 / 1024.0 * 1.5;
        int w = 0, h = 0;
        // The uploader fills in `w` and `h`, which the description is then checked against.
        const auto handle = uploader().uploadCompressed(loader->atf, w, h, error);
        if (!handle) {
            zv::log(kAtfError, id, error);
            // The refusal has been logged above; with the error cleared, TextureLoadFailed is not
            // shouted for it.
            error.clear();
        } else {
            tn::SubTextureList subs;
            std::vector<std::string> problems;
            if (tn::TextureAtlas::parseDescription(loader->xml, w, h, subs, error, &problems)) {
                for (const auto& p : problems) zv::log(kTag, "atlas", id, p);
                held.texture = {handle, w, h, scaleOf(id), shouldSmooth(id)};
                held.atlas = std::make_shared<tn::TextureAtlas>(held.texture, std::move(subs));
                ok = true;
            } else {
                // The upload went through but no atlas will be held, so the handle is given back
                // here before it is lost.
                uploader().dispose(handle);
            }
        }
    } else {
        ok = makeFromImage(id, loader->bitmap, &loader->xml, held, error);
        if (ok) mb = imageEstimate(id, loader->bitmap.width, loader->bitmap.height);
    }
    if (!error.empty()) textureFailed(id, loader->path, error);

    // Lowered after a failure as well, otherwise the report would wait for good and the slot would
    // stay taken.
    --s.loadingTexturesCount;
    --s.activeLoadingTexturesCount;
    if (ok) hold(id, std::move(held), mb);
    if (!s.activeLoadingTextures.empty()) {
        // Copied out first, since the erase destroys the front element. The oldest waiting atlas
        // gets the free slot.
        const std::string next = s.activeLoadingTextures.front();
        s.activeLoadingTextures.erase(s.activeLoadingTextures.begin());
        startAtlasLoad(next, true);
    }
    // Comes last, so that a handler of the report finds this texture already held.
    checkCreationComplete();
}

// The arrival of a plain texture: no loader slot to free and no queue to serve, but a failure is
// counted off in the same way so that a pending report can go out.
void tnGpuTextureLibrary::createTextureFromLoader(zvTextureLoader* loader) {
    auto& s = S();
    const std::string id = loader->textureID;
    s.loadingTextures.erase(id);
    Held held;
    std::string error = loader->failure;
    bool ok = false;
    if (error.empty()) ok = makeFromImage(id, loader->bitmap, nullptr, held, error);
    if (!error.empty()) textureFailed(id, loader->path, error);
    --s.loadingTexturesCount;
    if (ok) hold(id, std::move(held), imageEstimate(id, loader->bitmap.width, loader->bitmap.height));
    checkCreationComplete();
}

// A loader's newest numbers replace its earlier ones, and the share is taken over the sums: 50 of
// 100 and 100 of 300 bytes give 150/400 = 0.375. The share can fall when another loader joins and
// raises the total.
void tnGpuTextureLibrary::onFileProgress(int32_t loaderNumber, int64_t loadedBytes, int64_t totalBytes) {
    auto& s = S();
    s.loadingFiles[loaderNumber] = {loadedBytes, totalBytes};
    int64_t loaded = 0, total = 0;
    for (const auto& [n, p] : s.loadingFiles) {
        loaded += p.first;
        total += p.second;
    }
    if (total <= 0) return;  // nothing to divide by yet
    zv::shout(ZV_MSG("TextureCreationProgress"), double(loaded) / double(total));
}

// ---- what is held

const tn::Texture* tnGpuTextureLibrary::getTexture(const std::string& id) {
    // The pointer leads into the table: it is valid until the id is unloaded or the library reset,
    // and after a replacement it shows the new texture.
    auto it = S().loadedTextures.find(id);
    return it == S().loadedTextures.end() ? nullptr : &it->second.texture;
}

// Null for a plain texture as well as for an id not held. The shared pointer keeps the atlas
// object alive after an unload, but not the GPU texture behind it.
std::shared_ptr<const tn::TextureAtlas> tnGpuTextureLibrary::getTextureAtlas(const std::string& id) {
    auto it = S().loadedTextures.find(id);
    return it == S().loadedTextures.end() ? nullptr : it->second.atlas;
}

bool tnGpuTextureLibrary::isLoaded(const std::string& id) { return S().loadedTextures.count(id) != 0; }

// Changes when a texture arrives, is replaced or is unloaded, and at a reset, so an equal number
// means that looked-up textures are still current.
uint64_t tnGpuTextureLibrary::heldGeneration() { return g_heldGeneration; }

// An id without a registered setting is not smoothed.
bool tnGpuTextureLibrary::shouldSmooth(const std::string& id) {
    auto it = S().textureSmoothing.find(id);
    return it != S().textureSmoothing.end() && it->second;
}

// A prefix is collected from the atlas once and then served from the cache. A miss is logged but
// not cached, so a prefix asked for before its atlas arrives can be found later.
std::shared_ptr<const tn::SubTextureList> tnGpuTextureLibrary::getAnimationSequence(const std::string& atlasID,
                                                                                     const std::string& prefix) {
    auto& cache = S().cachedAnimations[atlasID];
    if (auto it = cache.sequences.find(prefix); it != cache.sequences.end()) return it->second;
    const auto atlas = getTextureAtlas(atlasID);
    tn::SubTextureList frames;
    if (atlas) frames = atlas->withPrefix(prefix);
    if (frames.empty()) {
        zv::log("animation", prefix, "not found in", atlasID);
        return nullptr;
    }
    auto list = std::make_shared<const tn::SubTextureList>(std::move(frames));
    cache.sequences[prefix] = list;
    cache.animationNames.push_back(prefix);
    return list;
}

// The overloads for display objects end here with their pixels. Unlike `loadTexture`, this
// replaces a texture already held under the id.
void tnGpuTextureLibrary::createTextureFromDrawable(const zvp::Image& drawing, const std::string& id, bool smooth,
                                                    double scale) {
    if (drawing.empty()) {
        zv::log(kTag, "nothing drawn for texture", id);
        return;
    }
    // -1 asks for the scene's factor; a scale registered for the id overrides that and an explicit
    // value alike.
    double sc = scale == -1 ? tnGpuScene::textureScaleFactor() : scale;
    if (auto it = S().textureScales.find(id); it != S().textureScales.end()) sc = it->second;
    const auto handle = uploader().upload(drawing.width, drawing.height, drawing.rgba.data(), smooth);
    if (!handle) {
        zv::log(kTag, "texture load failed:", id, "-", "the GPU refused the drawing");
        return;
    }
    hold(id, Held{{handle, drawing.width, drawing.height, sc, smooth}, nullptr},
         imageEstimate(id, drawing.width, drawing.height));
}

namespace {
// A drawing of w x h pixels made by `paint` into a transparent offscreen target; without a GL
// renderer (headless) the picture stays transparent, so sizes still hold.
zvp::Image drawOffscreen(int w, int h, const std::function<void(zvp::Renderer2D&, const zvp::Matrix&)>& paint,
                         const zvp::Matrix& toOrigin) {
    zvp::g2d::Framework* fw = tnGpuScene::framework();
    zvp::Renderer2D* r = fw ? fw->renderer() : nullptr;
    // Without a ready renderer, or when no target can be made, control falls through to the
    // transparent picture below.
    if (r && r->ready()) {
        const zvp::RenderTargetId target = r->createRenderTarget(w, h);
        if (target) {
            r->restoreState();
            r->pushTarget(target);
            r->clear({0, 0, 0, 0});
            paint(*r, toOrigin);
            // Sends out what `paint` has batched, so that the capture on the next line finds it in
            // the target.
            r->flush();
            zvp::Image img = zvp::captureImage(*r, 0, 0, w, h);
            // The target is taken off before it is destroyed, so the renderer does not go on
            // drawing into it.
            r->popTarget();
            r->destroyRenderTarget(target);
            return img;
        }
    }
    zvp::Image img;
    img.width = w;
    img.height = h;
    // The cast comes first so that the product is computed in `size_t`; 100x50 pixels take 20000
    // bytes.
    img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    return img;
}

// The drawable's own space, its bounds moved to the picture's top-left corner: its own position,
// scale and rotation play no part, as in a drawing of the object by itself.
template <class Rect>
bool pictureSpace(const Rect& local, const zvp::Matrix& own, int& w, int& h, zvp::Matrix& toOrigin) {
    // Rounded up so that a part-covered last pixel is kept: a width of 10.2 gives 11.
    w = static_cast<int>(std::ceil(local.width));
    h = static_cast<int>(std::ceil(local.height));
    if (w <= 0 || h <= 0) return false;
    zvp::Matrix shift;
    shift.tx = -local.x;
    shift.ty = -local.y;
    // The inverse cancels the object's own matrix when drawing applies it, which leaves the shift:
    // bounds starting at (-5, 3) move by (5, -3) to (0, 0).
    toOrigin = shift * own.inverted();
    return true;
}
}  // namespace

void tnGpuTextureLibrary::createTextureFromDrawable(const std::shared_ptr<zvp::DisplayObject>& d, const std::string& id,
                                                    bool smooth, double scale) {
    int w = 0, h = 0;
    zvp::Matrix toOrigin;
    if (!d || !pictureSpace(d->localBounds(), d->localMatrix(), w, h, toOrigin)) {
        zv::log(kTag, "nothing drawn for texture", id);
        return;
    }
    // The lambda captures locals by reference, which works because `drawOffscreen` calls it before
    // returning.
    const zvp::Image img = drawOffscreen(
        w, h, [&](zvp::Renderer2D& r, const zvp::Matrix& m) { zvp::g2d::drawClassicObject(r, *d, m, w, h); }, toOrigin);
    createTextureFromDrawable(img, id, smooth, scale);
}

void tnGpuTextureLibrary::createTextureFromDrawable(const std::shared_ptr<zvp::g2d::Node>& n, const std::string& id,
                                                    bool smooth, double scale) {
    int w = 0, h = 0;
    zvp::Matrix toOrigin;
    // Tested apart from the empty-bounds case, since the bounds are read from the node itself.
    if (!n) {
        zv::log(kTag, "nothing drawn for texture", id);
        return;
    }
    const zvp::RectF lb = n->localBounds();
    if (!pictureSpace(lb, n->localMatrix(), w, h, toOrigin)) {
        zv::log(kTag, "nothing drawn for texture", id);
        return;
    }
    const zvp::Image img = drawOffscreen(
        w, h,
        [&](zvp::Renderer2D& r, const zvp::Matrix& m) {
            zvp::g2d::Painter p{&r, &zvp::g2d::Fonts::shared(), w, h};
            n->render(p, m, 1, zvp::BlendMode::Normal);
        },
        toOrigin);
    createTextureFromDrawable(img, id, smooth, scale);
}

// GPU nodes give their GPU content, other nodes their classic content. A null node or missing
// content is passed on as a null pointer, which the overloads log as nothing drawn.
void tnGpuTextureLibrary::createTextureFromDrawable(tnSceneNode* node, const std::string& id, bool smooth, double scale) {
    if (auto* g = dynamic_cast<tnGpuSceneNode*>(node)) return createTextureFromDrawable(g->gpuContent(), id, smooth, scale);
    createTextureFromDrawable(node ? node->content() : nullptr, id, smooth, scale);
}

// Rounded to the nearest whole MB: 2.4 gives 2 and 2.5 gives 3.
double tnGpuTextureLibrary::vram() { return std::floor(S().loadedTexturesMB + 0.5); }

// Doubles from 2 until n is reached: 300 gives 512, while 256 stays 256. Zero and negative sizes
// give 1.
int32_t tnGpuTextureLibrary::getNextPowerOfTwo(int32_t n) {
    constexpr int32_t kLargest = int32_t(1) << 30;  // the largest power of two a 32-bit signed number holds
    if (n <= 1) return 1;
    // Tested before the loop: for a larger n the doubling would overflow without ever reaching it.
    if (n >= kLargest) return kLargest;
    int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Both sides are rounded up to a power of two first: 1024x1024 gives 2 * 2 * 1.5 = 6, and 300x256
// gives 1 * 0.5 * 1.5 = 0.75.
double tnGpuTextureLibrary::estimateMB(int width, int height) {
    return getNextPowerOfTwo(width) / 512.0 * (getNextPowerOfTwo(height) / 512.0) * 1.5;
}

// ---- wiring and state

void tnGpuTextureLibrary::setUploader(tn::ITextureUploader* u) { S().uploader = u; }
// Handles are disposed through the uploader in place at that moment, not the one that made them,
// so change it while nothing is held.
tn::ITextureUploader& tnGpuTextureLibrary::uploader() { return S().uploader ? *S().uploader : memoryUploader(); }
void tnGpuTextureLibrary::setFileReader(tn::IFileReader* r) { S().reader = r; }
tn::IFileReader& tnGpuTextureLibrary::fileReader() { return S().reader ? *S().reader : localReader(); }

int64_t tnGpuTextureLibrary::loadingCount() { return S().loadingTexturesCount; }
int64_t tnGpuTextureLibrary::loadedCount() { return S().loadedTexturesCount; }
int64_t tnGpuTextureLibrary::activeLoaderCount() { return S().activeLoadingTexturesCount; }
size_t tnGpuTextureLibrary::waitingCount() { return S().activeLoadingTextures.size(); }
// Empty when no report is pending.
const std::string& tnGpuTextureLibrary::pendingReport() { return S().completeReportID; }

std::string tnGpuTextureLibrary::atlasPath(const std::string& id) {
    auto it = S().atlasPaths.find(id);
    return it == S().atlasPaths.end() ? "" : it->second;
}
std::string tnGpuTextureLibrary::texturePath(const std::string& id) {
    auto it = S().texturePaths.find(id);
    return it == S().texturePaths.end() ? "" : it->second;
}
std::string tnGpuTextureLibrary::textureExtension(const std::string& id) {
    auto it = S().textureExtensions.find(id);
    return it == S().textureExtensions.end() ? "" : it->second;
}
// 0 means that the id has no scale of its own; its texture is then made with the scene's factor.
double tnGpuTextureLibrary::textureScale(const std::string& id) {
    auto it = S().textureScales.find(id);
    return it == S().textureScales.end() ? 0 : it->second;
}
double tnGpuTextureLibrary::textureMB(const std::string& id) {
    auto it = S().loadedTextureMB.find(id);
    return it == S().loadedTextureMB.end() ? 0 : it->second;
}
double tnGpuTextureLibrary::loadedTexturesMB() { return S().loadedTexturesMB; }
bool tnGpuTextureLibrary::hasGroup(const std::string& group) { return S().textureGroups.count(group) != 0; }
std::vector<std::string> tnGpuTextureLibrary::groupMembers(const std::string& group) {
    auto it = S().textureGroups.find(group);
    return it == S().textureGroups.end() ? std::vector<std::string>{} : it->second;
}

void tnGpuTextureLibrary::resetForTests() {
    // Replaces the whole state at once, including the uploader and reader set from outside, so the
    // built-in ones serve until others are set again.
    S() = State{};
    ++g_heldGeneration;
    memoryUploader() = tn::MemoryTextureUploader{};
    absolutePath.clear();
    _assetDirectory = ".";
    queueLoadTextureLimit = 10;
}
