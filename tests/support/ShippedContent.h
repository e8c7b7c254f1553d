#pragma once
// The shipped game data (assets/gamedata) put into the globals as the data loader leaves it, for
// whole games on the real content without waiting for the loader's files.

namespace shipped {

/// The seven data files and the dreams list, owned by `owner`; false when a file is missing.
bool loadContent(const void* owner);

}  // namespace shipped
