/*
 * On creation it reads the pipeline file and, once that parses with a `<pipeline>` root, registers
 * it in the texture library together with the embedded atlas list. Success runs from onCreate
 * through onXMLLoad to loadLibrary; failure sets pipelineFailed and announces DataLoadFailed. Both
 * paths end by asking for the report on "initial_assets", which start-up waits for. The shared
 * flag alive_ ties the pending read to the life of the element.
 */
#include "app/TextureLoader.h"

#include "app/DataLoader.h"

#include <pugixml.hpp>

#include "tarnelle/externals/gpu/tnFileReader.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvGlobals.h"

ZV_REGISTER(TextureLoader, "", 0)

void TextureLoader::bind(zv::Binder<TextureLoader>& b) { b.ZV_METHOD(TextureLoader, onCreate); }

std::string TextureLoader::dataPath;
bool TextureLoader::pipelineFailed = false;

// Every atlas names the "android" setting, which lists etc1 ahead of dxt and png. The two atlases
// with auto="true" belong to no group, the others to "menu" or "game".
const char* const TextureLoader::texturesXML = R"XML(<?xml version="1.0" encoding="utf-8"?>
<library>
  <setting id="standard">
    <file>dxt</file>
    <file>png</file>
    <size>sd</size>
    <size>hd</size>
  </setting>
  <setting id="android">
    <file>etc1</file>
    <file>dxt</file>
    <file>png</file>
    <size>sd</size>
    <size>hd</size>
  </setting>
  <atlas id="loadingscreen" auto="true" groups="" setting="android" compress="false"/>
  <atlas id="background_01" auto="true" groups="" setting="android" compress="false"/>
  <atlas id="ui" auto="false" groups="menu" setting="android" compress="false"/>
  <atlas id="ui2" auto="false" groups="menu" setting="android" compress="false"/>
  <atlas id="fasttrack" auto="false" groups="menu" setting="android" compress="false"/>
  <atlas id="board" auto="false" groups="game" setting="android" compress="false"/>
  <atlas id="chat" auto="false" groups="game" setting="android" compress="false"/>
  <atlas id="statement" auto="false" groups="game" setting="android" compress="false"/>
</library>
)XML";

TextureLoader::~TextureLoader() { *alive_ = false; }

// A released element may still be held by someone and so not yet destroyed; lowering the flag here
// already turns a late file reply away.
void TextureLoader::_release() {
    *alive_ = false;
    zvElement::_release();
}

namespace {
// The data loader's path unless a caller set one of its own.
std::string base() { return TextureLoader::dataPath.empty() ? DataLoader::path : TextureLoader::dataPath; }
}  // namespace

void TextureLoader::onCreate() {
    pipelineFailed = false;
    // The time in the query asks for a fresh copy where the file comes from a web server.
    const std::string path = base() + "./gamedata/pipeline.xml";
    // At clock time 5000 the request ends in "pipeline.xml?c=5000"; the plain path is kept for the
    // messages.
    const std::string request = path + "?c=" + std::to_string(static_cast<int64_t>(zv::clock().nowMs()));
    // The callback captures a bare `this`, so it must test this pointer before touching a member:
    // expired means destroyed, false means released.
    std::weak_ptr<bool> alive = alive_;
    tnGpuTextureLibrary::fileReader().read(request, [this, alive, path](tn::FileResult r) {
        if (alive.expired() || !*alive.lock()) return;
        pugi::xml_document doc;
        std::string error = r.error;
        if (r.ok) {
            const auto parsed = doc.load_buffer(r.bytes.data(), r.bytes.size());
            if (!parsed) error = std::string("malformed XML: ") + parsed.description();
            else if (!doc.child("pipeline")) error = "no <pipeline> root";
        }
        if (!error.empty()) {
            // Start-up goes on without textures rather than waiting for a report that cannot come;
            // it hears of the failure first, as of any other data file that did not load.
            pipelineFailed = true;
            log("[TextureLoader] pipeline load failed:", path, "-", error);
            shout(ZV_MSG("DataLoadFailed"), path, error);
            tnGpuTextureLibrary::reportOnComplete("initial_assets");
            return;
        }
        onXMLLoad(doc);
    });
}

void TextureLoader::onXMLLoad(const pugi::xml_document& pipeline) {
    log("[TextureLoader] pipeline loaded");
    loadLibrary(pipeline);
}

void TextureLoader::loadLibrary(const pugi::xml_document& pipeline) {
    // Set ahead of loadLibrary so that the base path is in place when the atlases are registered.
    tnGpuTextureLibrary::absolutePath = base();
    pugi::xml_document library;
    library.load_string(texturesXML);
    // Mouse input counts as desktop and selects "debug"; a device without it gets "android".
    const bool desktop = zv::Globals::get("MOUSE_INPUT").toBool();
    log(desktop ? "[Device] desktop" : "[Device] android");
    tnGpuTextureLibrary::loadLibrary(pipeline, library, desktop ? "debug" : "android");
    tnGpuTextureLibrary::reportOnComplete("initial_assets");
}
