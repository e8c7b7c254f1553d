/*
 * Draws one random entry from the loaded "careerData" list and hands it to the requesting Player's
 * SetupPlayer; other requesters are ignored.
 */
#include "directors/CreatePlayer.h"

#include "models/Player.h"
#include "zelvane/core/zvGlobals.h"

ZV_REGISTER(CreatePlayer, "directors", zv::IDirector)
void CreatePlayer::bind(zv::Binder<CreatePlayer>& b) { b.method<&CreatePlayer::onRequest>("onRequest"); }

void CreatePlayer::onRequest(zvObject* requester) {
    auto* player = dynamic_cast<Player*>(requester);
    if (!player) return;
    const std::string name = player->isAIPlayer() ? "Bot" : "";
    const zv::List careers = zv::Globals::get("careers")["careerData"].asList();
    // A missing list counts as size 0. An empty pick leaves the career null, and the setup still
    // runs.
    const std::optional<size_t> i = pick(careers ? careers.size() : 0);
    const zv::Record career = i ? careers[*i].asRecord() : zv::Record(nullptr);
    if (!career) log("[CreatePlayer] no careers loaded; the player starts without one");
    player->SetupPlayer(name, career);
}
