#pragma once
// The small decks and fast-track records of the scripted games: few enough cards that every path
// of a turn comes up within a dozen games, laid on the game's own board.

namespace scripted {

/// The four decks, the fast-track spaces and the dreams, owned by `owner`.
void loadContent(const void* owner);

}  // namespace scripted
