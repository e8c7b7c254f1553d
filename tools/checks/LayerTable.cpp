/*
 * The order of the lines carries the meaning: a layer's index is its position in the text, and a
 * greater index is a higher layer. Parsing fills a list of names and a flat list of paths tagged
 * with that index, which the lookups scan from start to end.
 */
#include "LayerTable.h"

#include <algorithm>
#include <sstream>

#include "DataLines.h"

namespace zvcheck {

LayerTable LayerTable::parse(const std::string& text, std::vector<std::string>& errors) {
    LayerTable t;
    forEachDataLine(text, [&](const std::string& line, int number) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name)) return;
        if (std::find(t.names_.begin(), t.names_.end(), name) != t.names_.end()) {
            // The whole repeated line is dropped, its paths included, and takes no index.
            errors.push_back("line " + std::to_string(number) + ": layer " + name + " named twice");
            return;
        }
        const size_t layer = t.names_.size();
        t.names_.push_back(name);
        std::string path;
        size_t paths = 0;
        while (words >> path) {
            t.entries_.push_back({path, layer});
            ++paths;
        }
        // The layer is reported but keeps its index.
        if (paths == 0) errors.push_back("line " + std::to_string(number) + ": layer " + name + " has no paths");
    });
    return t;
}

std::optional<size_t> LayerTable::layerOf(const std::string& path, bool stemPrefix) const {
    std::optional<size_t> best;
    size_t bestLength = 0;
    for (const Entry& e : entries_) {
        // Only a strictly longer entry replaces the best: for "src/app/Vocab.h", "src/app/Vocab"
        // (13 characters) beats "src/app/" (8) in either order. Of two equal entries the first
        // wins.
        if (path.compare(0, e.path.size(), e.path) != 0 || e.path.size() <= bestLength) continue;
        const bool folder = !e.path.empty() && e.path.back() == '/';
        const bool whole = path.size() == e.path.size();
        // The dot must follow the stem directly, so "src/app/Vocab" does not claim
        // "src/app/VocabList.h" unless stemPrefix is set.
        const bool ownFile = path.size() > e.path.size() && path[e.path.size()] == '.' &&
                             path.find('/', e.path.size()) == std::string::npos;
        const bool prefixed = stemPrefix && path.find('/', e.path.size()) == std::string::npos;
        if (folder || whole || ownFile || prefixed) {
            best = e.layer;
            bestLength = e.path.size();
        }
    }
    return best;
}

std::vector<std::string> LayerTable::above(size_t layer) const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        if (e.layer > layer) out.push_back(e.path);
    return out;
}

}  // namespace zvcheck
