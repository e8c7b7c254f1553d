#include "app/Report.h"

#include "app/Vocab.h"
#include "platform/Uuid.h"
#include "zelvane/zv.h"

std::string Report::gameSessionID;

namespace {
std::vector<zv::Record>& pending() {
    static std::vector<zv::Record> records;
    return records;
}

[[maybe_unused]] const bool resetsWithTheFramework = zv::addResetHook(&Report::reset);

zv::Record base(int32_t schema) {
    return zv::Record{{"schema", zv::Value(schema)},
                      {"gameSessionID", zv::Value(Report::gameSessionID)},
                      {"userID", zv::Value(Vocab::userID)}};
}
}  // namespace

void Report::newGameSession() { gameSessionID = zvp::newUuid(); }

bool Report::joinGameSession(const std::string& id) {
    if (!zvp::isUuid(id)) return false;
    gameSessionID = id;
    return true;
}

void Report::gameStarted(const std::string& name, const std::string& dream) {
    zv::Record r = base(SCHEMA_GAME_STARTED);
    r.set("name", zv::Value(name));
    r.set("dream", zv::Value(dream));
    r.set("version", zv::Value(ZV_VERSION));
    pending().push_back(r);
}

void Report::win(const std::string& name, bool dreamWin, double passiveIncome, double goal) {
    zv::Record r = base(SCHEMA_WIN);
    r.set("name", zv::Value(name));
    r.set("dreamWin", zv::Value(dreamWin));
    r.set("passiveIncome", zv::Value(passiveIncome));
    r.set("goal", zv::Value(goal));
    r.set("version", zv::Value(ZV_VERSION));
    pending().push_back(r);
}

void Report::lose(const std::string& name) {
    zv::Record r = base(SCHEMA_LOSE);
    r.set("name", zv::Value(name));
    pending().push_back(r);
}

const std::vector<zv::Record>& Report::queued() { return pending(); }

std::vector<zv::Record> Report::take() {
    std::vector<zv::Record> out;
    out.swap(pending());
    return out;
}

void Report::reset() {
    pending().clear();
    gameSessionID.clear();
}
