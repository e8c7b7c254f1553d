/*
 * Message names are found by regular expressions on source text stripped of line comments, not by
 * parsing C++. The catalogue text gives the listed names, scanning fills one set of shouted and
 * one of heard names, and the final report compares the three. The sets only grow, so the report
 * is meaningful only once all the sources are scanned; before that, each listed name would count
 * as shouted by nothing.
 */
#include "BusCatalogue.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "DataLines.h"

namespace fs = std::filesystem;

namespace zvcheck {

BusCatalogue BusCatalogue::parse(const std::string& text, std::vector<std::string>& errors) {
    BusCatalogue c;
    bool inSection = false;
    List list = List::ByDesign;
    // The note is mandatory, and its lazy match leaves trailing blanks and a carriage return
    // outside the capture: "LevelDone  no reply \r" gives "LevelDone" and "no reply".
    static const std::regex entry(R"(^\s*([A-Z][A-Za-z0-9_]*)\s+(\S.*?)\s*$)");
    forEachDataLine(text, [&](const std::string& line, int number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) return;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.find("[by design]") != std::string::npos || line.find("[to be built]") != std::string::npos) {
            list = line.find("[by design]") != std::string::npos ? List::ByDesign : List::ToBeBuilt;
            inSection = true;
            return;
        }
        std::smatch m;
        if (!inSection) {
            errors.push_back(where + "an entry before the first section");
        } else if (!std::regex_match(line, m, entry)) {
            // A bad line is reported and skipped, and parsing goes on, so one run shows all the
            // errors. For a repeated name, emplace keeps the first entry.
            errors.push_back(where + "not a message name and a note: " + line);
        } else if (!c.listed_.emplace(m[1].str(), Listed{list, m[2].str(), number}).second) {
            errors.push_back(where + m[1].str() + " is listed twice");
        }
    });
    return c;
}

namespace {
// The text without its line comments, so that a message named in a comment counts for nothing.
std::string withoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The quote character that opened the current literal, or 0 outside one; it keeps a "//"
    // inside a string from being cut as a comment.
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            // An escaped character is copied together with its backslash, so \" does not end the
            // literal.
            if (c == '\\' && i + 1 < text.size()) {
                out += c;
                out += text[++i];
                continue;
            }
            // A line end also closes the literal, so a lone apostrophe, as in 1'000, affects no
            // more than its own line.
            if (c == quote || c == '\n') quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            // The loop stopped on the newline and the for step will skip it, so it is put back
            // here to keep the two lines apart.
            out += '\n';
            continue;
        }
        out += c;
    }
    return out;
}
}  // namespace

void BusCatalogue::scanText(const std::string& source) {
    const std::string text = withoutComments(source);
    // The pattern contains )" itself, which would end a plain raw string, hence the re delimiter.
    static const std::regex shout(R"re((?:ZV_MSG|shout)\(\s*"([A-Z][A-Za-z0-9_]*)")re");
    static const std::regex bound(R"re(ZV_METHOD\(\s*\w+\s*,\s*on([A-Z]\w*)\s*\))re");
    // The lazy part may run past inner angle brackets until ">(" fits, so
    // .method<&A<int>::f>("onPause") yields "Pause".
    static const std::regex named(R"re(\.(?:(?:method|property)<.*?>|raw)\(\s*"on([A-Z][A-Za-z0-9_]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), shout); it != std::sregex_iterator(); ++it)
        shouted_.insert((*it)[1].str());
    for (const std::regex* r : {&bound, &named})
        for (auto it = std::sregex_iterator(text.begin(), text.end(), *r); it != std::sregex_iterator(); ++it)
            heard_.insert((*it)[1].str());
}

// Files may come in any order, since the names go into sets. If the root cannot be opened, the
// iterator starts at its end and nothing is added.
void BusCatalogue::scan(const fs::path& sourceRoot) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(sourceRoot, ec); it != fs::recursive_directory_iterator(); ++it) {
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(it->path());
        std::stringstream text;
        text << in.rdbuf();
        scanText(text.str());
    }
}

std::vector<std::string> BusCatalogue::problems() const {
    std::vector<std::string> out;
    for (const std::string& m : shouted_)
        if (!heard_.count(m) && !listed_.count(m))
            out.push_back(m + " is shouted and nobody hears it: bind a handler on" + m +
                          ", or list it in the catalogue [by design] or [to be built]");
    // Heard is tested first, so an entry that is both heard and no longer shouted gives one line,
    // not two.
    for (const auto& [m, l] : listed_) {
        const std::string where = "line " + std::to_string(l.line) + ": ";
        if (heard_.count(m)) out.push_back(where + m + " is heard now: take it off the list");
        else if (!shouted_.count(m)) out.push_back(where + m + " is shouted by nothing: take it off the list");
    }
    return out;
}

}  // namespace zvcheck
