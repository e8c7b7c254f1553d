/*
 * Starts two file reads, one for the page and one for the XML description, and waits until both
 * have reported, in whichever order. Each callback stores its data or a failure text, marks its
 * part as arrived and calls finishIfDone(). The second arrival passes the loader to the texture
 * library and then releases it. A shared flag lets callbacks notice that the loader has gone.
 */
#include "tarnelle/tools/helpers/zvTextureAtlasLoader.h"

#include "tarnelle/externals/gpu/tnFileReader.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"

ZV_REGISTER(zvTextureAtlasLoader, "zelvane.tools.helpers", 0)

void zvTextureAtlasLoader::bind(zv::Binder<zvTextureAtlasLoader>&) {}

zvTextureAtlasLoader::~zvTextureAtlasLoader() { *alive_ = false; }

void zvTextureAtlasLoader::setup(const std::string& id, const std::string& filePath, const std::string& extension) {
    textureID = id;
    path = filePath;
    compressed = extension == "atf";
    // The weak pointer covers a destroyed loader, the flag inside it one that is released but
    // still in memory. Both are tested before any member is touched.
    std::weak_ptr<bool> alive = alive_;
    auto& reader = tnGpuTextureLibrary::fileReader();
    reader.read(filePath + "." + extension, [this, alive](tn::FileResult r) {
        if (alive.expired() || !*alive.lock()) return;
        if (!r.ok) {
            failure = r.error;
            if (!compressed) log("ioError on loading asset -> " + r.error);
        } else if (compressed) {
            // The size is noted before the move, which leaves r.bytes without its contents.
            bytes = static_cast<int64_t>(r.bytes.size());
            atf = std::move(r.bytes);
        } else {
            const auto total = static_cast<int64_t>(r.bytes.size());
            std::string error;
            bitmap = zvp::loadImageFromMemory(r.bytes.data(), r.bytes.size(), &error);
            if (bitmap.empty()) {
                failure = "cannot decode " + path + "." + "png: " + error;
                log("ioError on loading asset -> " + failure);
            } else {
                tnGpuTextureLibrary::onFileProgress(static_cast<int32_t>(uid()), total, total);
            }
        }
        // Set after a failure too, otherwise the loader would wait for this part forever.
        imagePartArrived_ = true;
        finishIfDone();
    });
    reader.read(filePath + ".xml", [this, alive](tn::FileResult r) {
        if (alive.expired() || !*alive.lock()) return;
        if (r.ok) xml.assign(r.bytes.begin(), r.bytes.end());
        else if (failure.empty()) failure = r.error;
        xmlPartArrived_ = true;
        finishIfDone();
    });
}

void zvTextureAtlasLoader::finishIfDone() {
    if (handedOver_ || !imagePartArrived_ || !xmlPartArrived_) return;
    // Set before the call, so the handover cannot happen twice. release() comes last because
    // _release() empties the bitmap, atf and xml that the library reads.
    handedOver_ = true;
    tnGpuTextureLibrary::createAtlasFromLoader(this);
    release();
}

void zvTextureAtlasLoader::_release() {
    *alive_ = false;  // late file results are dropped
    bitmap = {};
    atf.clear();
    xml.clear();
    zvObject::_release();
}
