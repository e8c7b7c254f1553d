#pragma once
// Loads the texture groups one after the other, as the start-up does, and says when the last is in.
#include <string>

#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "zelvane/zvElement.h"

class TextureGroupLoads : public zvElement {
    ZV_CLASS(TextureGroupLoads, zvElement)
public:
    static inline bool ready = false;
    void onTextureCreationConfirmed(const std::string& report) {
        const char* next = report == "initial_assets" ? "menu" : report == "menu" ? "game" : nullptr;
        ready = report == "game";
        if (!next) return;
        tnGpuTextureLibrary::loadTextureGroup(next);
        tnGpuTextureLibrary::reportOnComplete(next);
    }
};
