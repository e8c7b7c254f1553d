#pragma once
// Loads the game data files one after another into the globals (vocabulary first), builds the
// list of dreams and announces DataLoaded; holds the data path, the fonts and the screen templates.
#include <map>
#include <string>

#include "zelvane/zvElement.h"

class DataLoader : public zvElement {
    ZV_CLASS(DataLoader, zvElement)
public:
    /// Prefix of every data path ("" or a relative folder ending in "/").
    static std::string path;
    /// The five fonts by the names text nodes use, to their files under the data path.
    static const std::map<std::string, std::string>& fonts();
    /// Font name -> file, for the text engine (registered by loadData).
    static std::string fontFile(const std::string& name);

    // The embedded screen templates; each widget fills in its own.
    static std::string SplashTemplate, TitleTemplate, ModeSelectTemplate, PartySetupTemplate, LobbyScreenTemplate,
        GameScreenTemplate, StatementSheetTemplate, CardTemplate, HeaderTemplate, DreamSelectorTemplate,
        EndGameTemplate;

    /// Reduces a launch-time data path to a safe relative folder; false (and a log line with the
    /// reason) when it is a URL, absolute, or leaves the data folder.
    static bool acceptPath(const std::string& given, std::string& out);
    /// Why a launch-time data path is refused; empty when it is accepted.
    static std::string pathProblem(const std::string& given);

    void onCreate();
    void loadData();
    void loadNext();
    /// Stores the file's top-level entries once the file passes the checks of the rules; else the
    /// chain stops as for a file that cannot be read.
    void onJSONLoad(const zv::Value& data, const zv::Value& event);
    void onError(const zv::Value& event);
    void onAssetsLoaded() { loadData(); }
    /// The file the chain waits for now ("" when none).
    const std::string& pending() const { return pending_; }
    bool failed() const { return failed_; }
    static void resetStatics();

private:
    void refuse(const std::string& entry, const std::string& problem);
    std::string pending_;
    std::string step_;
    std::map<std::string, std::string> owners_;  // globals key -> the file that set it
    bool failed_ = false;
};
