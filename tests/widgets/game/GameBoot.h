#pragma once
// The game's start-up on a headless runtime, in the order the game makes its parts: the scene and
// its layers, the data, the textures, the vocabulary, the sounds, the turn engine and the party;
// then the texture groups of the menus and the game table. Run from the build folder (the data
// and the atlases are read from its "data" folder). Used by the tests and the benchmarks.
#include <chrono>
#include <thread>

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/SoundLibrary.h"
#include "app/TextureLoader.h"
#include "app/Vocab.h"
#include "models/GameSession.h"
#include "models/PlayerFactory.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnHost.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/zv.h"

/// False when the data or the atlases did not come in time.
inline bool bootGame(zv::ManualClock& clock, tnHost& host) {
    zv::create<Scene>();
    zv::create<DataLoader>();
    zv::create<TextureLoader>();
    zv::create<Vocab>();
    zv::create<SoundLibrary>();
    zv::create<GameSession>();
    zv::create<PlayerFactory>();
    bool groups = false;
    // Loads finish on worker threads: give them real time between the clock's steps.
    for (int i = 0; i < 3000; ++i) {
        zv::MainLoop::advance(clock, 1000.0 / 30, [&] { host.pumpEvents(); });
        if (!groups && tnGpuTextureLibrary::hasGroup("menu")) {
            groups = true;
            tnGpuTextureLibrary::loadTextureGroup("menu");
            tnGpuTextureLibrary::loadTextureGroup("game");
        }
        if (zv::Globals::get("dreams").isList() && tnGpuTextureLibrary::isLoaded("ui") &&
            tnGpuTextureLibrary::isLoaded("fasttrack") && tnGpuTextureLibrary::isLoaded("board"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
