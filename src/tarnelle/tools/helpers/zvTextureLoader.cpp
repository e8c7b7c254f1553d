/*
 * Reads one picture file, decodes it and passes the loader to the texture library, then releases
 * it. Failures take the same path, with the reason in `failure` and an empty bitmap.
 */
#include "tarnelle/tools/helpers/zvTextureLoader.h"

#include "tarnelle/externals/gpu/tnFileReader.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"

ZV_REGISTER(zvTextureLoader, "zelvane.tools.helpers", 0)

void zvTextureLoader::bind(zv::Binder<zvTextureLoader>&) {}

zvTextureLoader::~zvTextureLoader() { *alive_ = false; }

void zvTextureLoader::setup(const std::string& id, const std::string& filePath, const std::string& extension) {
    textureID = id;
    path = filePath + "." + extension;
    std::weak_ptr<bool> alive = alive_;
    tnGpuTextureLibrary::fileReader().read(path, [this, alive](tn::FileResult r) {
        // Stops a callback that arrives after destruction, release or an earlier handover, before
        // it touches any other member.
        if (alive.expired() || !*alive.lock() || handedOver_) return;
        if (!r.ok) {
            failure = r.error;
        } else {
            std::string error;
            bitmap = zvp::loadImageFromMemory(r.bytes.data(), r.bytes.size(), &error);
            if (bitmap.empty()) failure = "cannot decode " + path + ": " + error;
        }
        if (!failure.empty()) log("ioError on loading asset -> " + failure);
        handedOver_ = true;
        tnGpuTextureLibrary::createTextureFromLoader(this);
        // Must stay the last step: it clears the bitmap, which the library reads in the call
        // above.
        release();
    });
}

void zvTextureLoader::_release() {
    *alive_ = false;
    bitmap = {};
    zvObject::_release();
}
