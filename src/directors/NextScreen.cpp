/*
 * Finds the table row for the current screen and flow word, resolves the target class by name and
 * changes the screen through the requester. Every check comes before the first announcement, so a
 * refused word leaves both game and screen as they were. After that the order is fixed: the
 * message before, the change, the party state, the message after.
 */
#include "directors/NextScreen.h"

#include "app/Launcher.h"
#include "zelvane/tools/zvScreenT.h"

ZV_REGISTER(NextScreen, "directors", zv::IDirector)

namespace {
// The first fitting row wins, so a pair of screen and word should appear once. A word alone may
// repeat: "joinOnlineGame" is valid on two screens.
const std::vector<NextScreen::Row> kTable = {
    {"", "splash", "", "SplashScreen", "", ""},
    {"SplashScreen", "continue", "", "PartySetupScreen", "localHost", ""},
    {"ModeScreen", "online", "", "LogInScreen", "", ""},
    {"ModeScreen", "local", "", "PartySetupScreen", "localHost", ""},
    // The fresh connector that CleanupGame makes is the one that connects.
    {"PartySetupScreen", "backToOnlineGameSelect", "CleanupGame", "OnlineGamesScreen", "", "Connect"},
    {"PartySetupScreen", "back", "", "PartySetupScreen", "localHost", ""},
    {"PartySetupScreen", "joinOnlineGame", "", "PartySetupScreen", "onlinePartyLobby", ""},
    {"PartySetupScreen", "beginLocalGame", "", "GameScreen", "", ""},
    {"PartySetupScreen", "beginOnlineGame", "NewGame", "GameScreen", "", ""},
    {"OnlineGamesScreen", "hostOnlineGame", "", "PartySetupScreen", "onlinePartySetup", ""},
    {"OnlineGamesScreen", "joinOnlineGame", "", "PartySetupScreen", "onlinePartyLobby", ""},
    {"OnlineGamesScreen", "backToModeSelect", "", "ModeScreen", "", ""},
    {"GameScreen", "exitGame", "CleanupGame", "PartySetupScreen", "localHost", ""},
    {"GameScreen", "LostConnection", "CleanupGame", "PartySetupScreen", "localHost", ""},
};

bool isScreen(const zvElement* current, std::string_view name) {
    if (name.empty()) return current == nullptr;
    // Compares class records by address, so the exact class is needed and a subclass does not
    // match. An unknown name resolves to null and matches no screen.
    return current && Launcher::classNamed(name) == &current->classInfo();
}
}  // namespace

void NextScreen::bind(zv::Binder<NextScreen>& b) { b.ZV_METHOD(NextScreen, onRequest); }

const std::vector<NextScreen::Row>& NextScreen::table() { return kTable; }

const NextScreen::Row* NextScreen::rowFor(const zvElement* current, std::string_view word) {
    for (const Row& r : kTable)
        if (r.word == word && isScreen(current, r.current)) return &r;
    return nullptr;
}

void NextScreen::onRequest(zvObject* flow, const std::string& word) {
    // The current screen comes from the screen tool, not from the requester, which only supplies
    // the controller for the change.
    const Row* row = rowFor(zvScreenT::current(), word);
    if (!row) return;
    const zv::ClassInfo* target = Launcher::classNamed(row->target);
    auto* controller = dynamic_cast<zvElement*>(flow);
    if (!target || !controller) {
        log("[NextScreen]", std::string(row->target), "is not part of this build: the flow word", word,
            "changes nothing");
        return;
    }
    const std::string from = row->current.empty() ? "(none)" : std::string(row->current);
    log("[NextScreen]", word + ": " + from + " -> " + std::string(row->target) +
                            (row->state.empty() ? std::string() : " (" + std::string(row->state) + ")"));
    // For "exitGame" on GameScreen, CleanupGame is heard before the change begins;
    // PartySetupScreen then opens and receives "localHost".
    if (!row->before.empty()) shout(row->before);
    zvElement* shown = controller->screen()->change(*target);
    // The state is sent by message name, so no screen class has to be known here. If the change
    // yields no screen the state is dropped, while the message after it still goes out.
    if (shown && !row->state.empty()) {
        static const zv::Symbol configure = zv::Symbol::intern("ConfigureForState");
        shown->call(configure, std::string(row->state));
    }
    if (!row->after.empty()) shout(row->after);
}
