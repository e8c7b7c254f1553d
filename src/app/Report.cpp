/*
 * Builds a record for each game event on top of two shared identifiers and shouts it on the bus
 * with its schema number. The session identifier should be set through newGameSession or
 * joinGameSession beforehand, because a report takes whatever it holds at that moment.
 */
#include "app/Report.h"

#include "app/Vocab.h"
#include "platform/Uuid.h"
#include "zelvane/zv.h"

std::string Report::gameSessionID;

namespace {
[[maybe_unused]] const bool resetsWithTheFramework = zv::addResetHook(&Report::reset);

zv::Record base() {
    return zv::Record{{"game", zv::Value(Report::gameSessionID)}, {"id", zv::Value(Vocab::userID)}};
}

void send(int32_t schema, const zv::Record& fields) { zv::shout(ZV_MSG("Report"), schema, fields); }
}  // namespace

void Report::newGameSession() { gameSessionID = zvp::newUuid(); }

bool Report::joinGameSession(const std::string& id) {
    // Checked before the assignment, so a malformed identifier leaves the current one in place.
    if (!zvp::isUuid(id)) return false;
    gameSessionID = id;
    return true;
}

void Report::gameStarted(const std::string& name, const std::string& dream) {
    zv::Record r = base();
    r.set("name", zv::Value(name));
    r.set("dream", zv::Value(dream));
    r.set("version", zv::Value(ZV_VERSION));
    send(SCHEMA_GAME_STARTED, r);
}

void Report::win(const std::string& name, bool dreamWin, double passiveIncome, double goal) {
    zv::Record r = base();
    r.set("name", zv::Value(name));
    r.set("dream", zv::Value(dreamWin));
    r.set("qz", zv::Value(passiveIncome));
    r.set("goal", zv::Value(goal));
    r.set("version", zv::Value(ZV_VERSION));
    send(SCHEMA_WIN, r);
}

void Report::lose(const std::string& name) {
    zv::Record r = base();
    r.set("name", zv::Value(name));
    send(SCHEMA_LOSE, r);
}

// Until a session is started or joined again, reports carry an empty game field.
void Report::reset() { gameSessionID.clear(); }
