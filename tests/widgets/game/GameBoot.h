#pragma once
// The game's start-up on a headless runtime, in the order the game makes its parts: the scene and
// its layers, the data, the textures, the vocabulary, the sounds, the turn engine and the party;
// then the texture groups of the menus and the game table. Run from the build folder (the data
// and the atlases are read from its "data" folder). Used by the tests and the benchmarks.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/SoundLibrary.h"
#include "app/TextureLoader.h"
#include "app/Vocab.h"
#include "gamedata/Constants.h"
#include "models/GameSession.h"
#include "models/PlayerFactory.h"
#include "models/PlayerSlot.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnHost.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/zv.h"

/// The game's parts in the order the game makes them.
inline void createGameParts() {
    zv::create<Scene>();
    zv::create<DataLoader>();
    zv::create<TextureLoader>();
    zv::create<Vocab>();
    zv::create<SoundLibrary>();
    zv::create<GameSession>();
    zv::create<PlayerFactory>();
}

/// The six seat records of a party: `seats[i]` is the status of seat i (missing ones are empty),
/// each in its seat colour with player id 100 + i and the first dream.
inline zv::List partyRecords(const std::vector<std::string>& seats, const std::function<std::string(size_t)>& name) {
    zv::List list;
    for (size_t i = 0; i < 6; ++i) {
        PlayerSlot s;
        s.slotStatus = i < seats.size() ? seats[i] : "empty";
        s.color = static_cast<int32_t>(Constants::COLORARRAY[i]);
        s.slotIndex = static_cast<int32_t>(i);
        s.playerId = 100 + static_cast<int32_t>(i);
        s.dreamId = 0;
        s.dream = "0";
        s.playerName = name(i);
        list.push(zv::Value(s.toRecord()));
    }
    return list;
}

/// False when the data or the atlases did not come in time.
inline bool bootGame(zv::ManualClock& clock, tnHost& host) {
    createGameParts();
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
            tnGpuTextureLibrary::isLoaded("fasttrack") && tnGpuTextureLibrary::isLoaded("board") &&
            tnGpuTextureLibrary::isLoaded("chat") && tnGpuTextureLibrary::isLoaded("statement"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
