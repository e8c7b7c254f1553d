/*
 * Turns a typed console line into a call of a registered handler and gives back its reply text.
 * The first piece of the line names the command; the rest is converted into a record by the
 * parameters that command declares. Masking cuts the line with the same tokeniser, so its
 * positions match those of the parameters. The one manager is built on first use with its basic
 * commands already registered, and it owns every command added later.
 */
#include "zelvane/debug/zvCommandManager.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "zelvane/core/zvRuntime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/zvObject.h"

namespace {
constexpr const char* kNotFoundHead = "\tCommand \"";
constexpr const char* kNotFoundTail = "\" Not Found!";
constexpr const char* kManWhat = "man what?";
constexpr const char* kHelpReply = "use \"man\" for details on commands or list to \"list\" commands";
constexpr const char* kQuitReply = "unable to quit on this platform.";
constexpr const char* kSecretMask = "****";

bool isSeparator(char c) { return c == '\t' || c == '\n' || c == ' ' || c == '(' || c == ')' || c == ','; }

std::unique_ptr<zvCommandManager>& instance() {
    static std::unique_ptr<zvCommandManager> m;
    return m;
}

/// Pieces of the line with their start offsets, as the tokeniser cuts them.
std::vector<std::pair<size_t, std::string>> pieces(const std::string& line) {
    // A run of separators cuts once, so "add(3, 4" gives "add" at 0, "3" at 4 and "4" at 7. A
    // separator at either end leaves an empty piece there: "list()" gives "list" and "". The
    // result is never empty, since the last piece is added even for an empty line; callers rely on
    // that when they take the front.
    std::vector<std::pair<size_t, std::string>> out;
    size_t start = 0;
    size_t i = 0;
    while (i < line.size()) {
        if (isSeparator(line[i])) {
            out.emplace_back(start, line.substr(start, i - start));
            while (i < line.size() && isSeparator(line[i])) ++i;
            start = i;
        } else {
            ++i;
        }
    }
    out.emplace_back(start, line.substr(start));
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// ---- zvCommand

zvCommand& zvCommand::addParameter(const std::string& name, zvParamType type, bool secret) {
    // The three lists run in parallel by parameter position and must grow together.
    _params.push_back(name);
    _paramTypes.push_back(type);
    _secret.push_back(secret);
    return *this;
}

zvCommand& zvCommand::addMan(const std::string& text) {
    _man.push_back(text);
    return *this;
}

// Matches tokens to parameters by position and converts each to its declared type. With one Int
// parameter "n", the rest " 5 x" gives n = 5 and p1 = "x". Parameters without a token are left out
// of the record, so a handler must expect them to be absent.
zv::Record zvCommand::breakUpParams(const std::string& rest) const {
    zv::Record r;
    r.set("command", zv::Value(_command));
    // A handler cannot travel in a dynamic value; the entry is there, empty.
    r.set("func", zv::Value(nullptr));
    if (rest.empty()) return r;
    size_t k = 0;
    for (const std::string& piece : zvCommandManager::split(rest)) {
        // Empty pieces take no position; performCommand puts a space before each part, so there is
        // one at the front.
        if (piece.empty()) continue;
        if (k < _params.size()) {
            switch (_paramTypes[k]) {
                case zvParamType::Text: r.set(_params[k], zv::Value(piece)); break;
                case zvParamType::Int: r.set(_params[k], zv::Value(zvCommandManager::readInt(piece))); break;
                case zvParamType::Real: r.set(_params[k], zv::Value(zvCommandManager::readNumber(piece))); break;
            }
        } else {
            r.set("p" + std::to_string(k), zv::Value(piece));
        }
        ++k;
    }
    return r;
}

std::string zvCommand::perform(const std::string& rest) const {
    return _function ? _function(breakUpParams(rest)) : std::string();
}

void zvCommand::man() const {
    for (const std::string& line : _man) zvLog::addLine(line);
}

// ---- zvCommandManager

zvCommandManager& zvCommandManager::GetInstance() {
    auto& m = instance();
    // After DeleteInstance the next call builds a new manager holding only the basic commands.
    if (!m) m.reset(new zvCommandManager());
    return *m;
}

void zvCommandManager::DeleteInstance() { instance().reset(); }

// Registers through newCommand and not through add: add asks GetInstance, which still holds no
// manager at this point and would construct another without end. The handlers may capture this,
// since the manager owns the commands that hold them.
zvCommandManager::zvCommandManager() {
    newCommand("man", [this](const zv::Record& a) -> std::string {
        const zv::Value what = a.get("what");
        // A bare "man" leaves "what" unset, so it ends in the same reply as an unknown name.
        if (what.isText()) {
            auto it = commands_.find(what.text());
            if (it != commands_.end()) {
                it->second->man();
                return {};
            }
        }
        return kManWhat;
    })
        .addParameter("what", zvParamType::Text)
        .addMan("to use type man( \"command\" ) or man \"command\"");
    newCommand("help", [](const zv::Record&) -> std::string { return kHelpReply; }).addMan("just type help");
    newCommand("list", [this](const zv::Record&) -> std::string {
        const std::string rule = "\t" + std::string(28, '-');
        zvLog::addLine("\tAvailable Commands");
        zvLog::addLine(rule);
        for (const auto& [name, cmd] : commands_) zvLog::addLine("\t" + name);
        zvLog::addLine(rule);
        return {};
    }).addMan("lists out all available commands or pass in a type for commands of a type");
    newCommand("quit", [](const zv::Record&) -> std::string {
        // When the runtime does end the app the reply would never be seen; say nothing then.
        const auto& quit = zv::runtime().requestQuit;
        if (quit && quit()) return {};
        return kQuitReply;
    }).addMan("exits the playback");
}

zvCommand& zvCommandManager::add(const std::string& name, zvCommand::Handler handler) {
    return GetInstance().newCommand(name, std::move(handler));
}

zvCommand& zvCommandManager::newCommand(const std::string& name, zvCommand::Handler handler) {
    auto it = commands_.find(name);
    if (it != commands_.end()) {
        // The first registration wins: the new handler is dropped and the caller gets the existing
        // command.
        zv::log("zvCommandManager.Warning: adding duplicate command '" + name + "'.");
        return *it->second;
    }
    auto c = std::make_unique<zvCommand>(name, std::move(handler));
    // Taken before the pointer is moved; the command lives on the heap, so the reference stays
    // valid once the map owns it.
    zvCommand& ref = *c;
    registerCommand(std::move(c));
    return ref;
}

void zvCommandManager::registerCommand(std::unique_ptr<zvCommand> c) {
    const std::string key = c->name();
    // Unlike newCommand, this replaces and destroys a command of the same name, so references to
    // the old one end here.
    commands_[key] = std::move(c);
}

bool zvCommandManager::hasCommand(const std::string& name) const { return commands_.count(name) != 0; }

std::vector<std::string> zvCommandManager::split(const std::string& line) {
    std::vector<std::string> out;
    for (auto& [offset, piece] : pieces(line)) out.push_back(std::move(piece));
    return out;
}

std::string zvCommandManager::performCommand(const std::string& line) {
    const std::vector<std::string> parts = split(line);
    const std::string& name = parts.front();
    std::string rest;
    // Rejoined with single spaces, whatever the separators were: "add(3, 4)" gives the name "add"
    // and the rest " 3 4 ".
    for (size_t i = 1; i < parts.size(); ++i) rest.append(" ").append(parts[i]);
    auto it = commands_.find(name);
    if (it == commands_.end()) return kNotFoundHead + name + kNotFoundTail;
    // The handler may register commands; the record itself stays where it is in the map.
    return it->second->perform(rest);
}

std::string zvCommandManager::tabComplete(const std::string& prefix) const {
    for (const auto& [name, cmd] : commands_)
        if (name.compare(0, prefix.size(), prefix) == 0) zvLog::addLine(name);
    zvLog::addLine(std::string(46, '-'));
    // The prefix comes back unchanged: matches are only listed in the log, and an empty prefix
    // lists every command.
    return prefix;
}

std::string zvCommandManager::maskSecrets(const std::string& line) const {
    const auto parts = pieces(line);
    auto it = commands_.find(parts.front().second);
    if (it == commands_.end()) return line;
    const zvCommand& cmd = *it->second;
    std::string out = line;
    // Replace from the end so that earlier offsets stay valid.
    std::vector<std::pair<size_t, size_t>> spans;
    // Counts non-empty pieces only, as breakUpParams does, so that k is the same parameter index.
    // When the second parameter is secret, "login bob pw" becomes "login bob ****".
    size_t k = 0;
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].second.empty()) continue;
        if (cmd.isSecret(k)) spans.emplace_back(parts[i].first, parts[i].second.size());
        ++k;
    }
    for (auto s = spans.rbegin(); s != spans.rend(); ++s) out.replace(s->first, s->second, kSecretMask);
    return out;
}

double zvCommandManager::readNumber(const std::string& t) {
    const double nan = std::nan("");
    // "0x1F" gives 1 * 16 + 15 = 31. A bare "0x" goes on to the decimal check and fails there, as
    // does a signed hexadecimal number.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        double v = 0;
        for (size_t i = 2; i < t.size(); ++i) {
            const int d = hexDigit(t[i]);
            if (d < 0) return nan;
            v = v * 16 + d;
        }
        return v;
    }
    // Check the decimal form strictly, then let the library read it.
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." gives NaN.
    size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return nan;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < t.size() && isDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return nan;
    }
    // Anything left over, such as the unit in "12px", makes the whole token NaN.
    if (i != t.size()) return nan;
    // from_chars accepts a leading minus but no plus, so the plus is stepped over.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    double v = 0;
    const auto res = std::from_chars(first, t.data() + t.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large in magnitude gives an infinity, too small gives 0.
        return std::strtod(t.c_str(), nullptr);
    }
    return v;
}

int32_t zvCommandManager::readInt(const std::string& token) {
    const double v = readNumber(token);
    // Text that is no number, and infinities, read as 0.
    if (!std::isfinite(v)) return 0;
    // Drops the fraction and wraps modulo 2^32: 4294967301 gives 5, and 3000000000 gives
    // -1294967296.
    const double m = std::fmod(std::trunc(v), 4294967296.0);
    // fmod keeps the sign, so a negative remainder is moved into the unsigned range first;
    // converting a negative double to uint32_t would be undefined. For -1 this gives 4294967295,
    // which the last cast turns back into -1.
    const double u = m < 0 ? m + 4294967296.0 : m;
    return static_cast<int32_t>(static_cast<uint32_t>(u));
}
