#pragma once
// Named persistent key-value stores, one file per store under the user's data folder. A store is
// opened once per process and shared by every data tool; `save` writes it atomically (temporary
// file, flush, rename), so a crash at any point leaves the last saved copy readable. Several
// processes may share a store: a save holds the store's lock (`<file>.lock`, shared) until its
// rename, and opening a store removes left-over temporary files only while no save holds it.
// A store file that cannot be read starts the store empty and is first copied aside
// (`<file>.unreadable.XXXXXX`), so the next save does not destroy it.
#include <functional>
#include <string>

#include "zelvane/zvTool.h"

class zvDataT : public zvTool {
    ZV_CLASS(zvDataT, zvTool)
public:
    /// The store's data record, read from disk on its first use in this process.
    zv::Record get(const std::string& store);
    /// Writes the store; nothing for a store not opened in this process. False, with a log line,
    /// when the system refuses the write.
    bool save(const std::string& store);
    /// Opens the store when needed, empties it and writes it.
    bool clear(const std::string& store);

    /// The folder of the store files: $XDG_DATA_HOME/zelvane, else $HOME/.local/share/zelvane,
    /// unless a folder was set (tests, several game processes on one machine).
    static std::string storageRoot();
    static void setStorageRoot(const std::string& folder);
    /// The store's file name: letters, digits, "_" and "-" kept, every other byte as %XX, so that
    /// distinct names give distinct files and none can leave the folder.
    static std::string fileNameFor(const std::string& store);
    static std::string pathFor(const std::string& store);
    /// Called at each step of a save ("temp-written-partly", "temp-written", "renamed"), so tests
    /// can stop the process there.
    static void setSaveProbe(std::function<void(const char* step)> probe);
    /// Forgets the open stores (as a new run would) and the folder setting.
    static void resetForTests();
};
