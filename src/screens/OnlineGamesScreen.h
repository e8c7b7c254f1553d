#pragma once
// The online lobby: the flying dream cards, the lobby's card, its list of open games and the
// notification banner. Each showing asks the connector for the list afresh.
#include "zelvane/zvElement.h"

class OnlineGamesScreen : public zvElement {
    ZV_CLASS(OnlineGamesScreen, zvElement)
public:
    void onShow();
    void onHide();
};
