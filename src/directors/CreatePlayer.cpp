#include "directors/CreatePlayer.h"

#include "models/Player.h"
#include "zelvane/core/zvGlobals.h"

ZV_REGISTER(CreatePlayer, "directors", zv::IDirector)
void CreatePlayer::bind(zv::Binder<CreatePlayer>& b) { b.ZV_METHOD(CreatePlayer, onRequest); }

void CreatePlayer::onRequest(zvObject* requester) {
    auto* player = dynamic_cast<Player*>(requester);
    if (!player) return;
    const std::string name = player->isAIPlayer() ? "Bot" : "";
    const zv::List careers = zv::Globals::get("careers")["careerData"].asList();
    if (!careers || careers.empty()) {
        log("[CreatePlayer] no careers loaded; the player starts without one");
        player->SetupPlayer(name, zv::Record());
        return;
    }
    const int32_t i = irand(0, static_cast<int32_t>(careers.size()) - 1);
    player->SetupPlayer(name, careers[static_cast<size_t>(i)].asRecord());
}
