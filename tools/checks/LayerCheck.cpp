/*
 * Gathers the source files that the layer table names, reads their quoted includes and reports
 * those whose target lies in a higher layer. Layers are compared by index, so an include within a
 * layer or downward passes, as does one whose target is not found or belongs to no layer. The
 * table matches paths as plain text, so files are normalised and made relative to the root before
 * they are looked up.
 */
#include "LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace zvcheck {

namespace {
/// The file named by a quoted include (`#include "a/b.h"`, spaces allowed around `#`), or empty.
std::string quotedInclude(std::string_view line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string_view::npos || line.compare(i, 7, "include") != 0) return {};
    // Requiring a quote right after the word and its blanks drops <...> includes and longer words
    // such as include_next.
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string_view::npos || line[i] != '"') return {};
    const size_t end = line.find('"', i + 1);
    if (end == std::string_view::npos || end == i + 1) return {};
    return std::string(line.substr(i + 1, end - i - 1));
}

bool isSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// Works on the text of the paths without touching the disk; the generic form has "/" on all
// platforms, as the table's entries do.
std::string relativeTo(const fs::path& p, const fs::path& root) { return p.lexically_relative(root).generic_string(); }
}  // namespace

std::string LayerCheck::Violation::text() const {
    return file + ":" + std::to_string(line) + ": " + fileLayer + " includes " + includedLayer + ": " + included;
}

// The first base that has the file wins. Normalising matters for the layer lookup:
// "src/app/../models/a.h" would match an entry "src/app/", while "src/models/a.h" does not. An
// empty result tells run to skip the include.
fs::path LayerCheck::resolve(const fs::path& file, const std::string& include) const {
    for (const fs::path& base : {file.parent_path(), root_ / "src", root_}) {
        const fs::path p = (base / include).lexically_normal();
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

std::vector<LayerCheck::Violation> LayerCheck::run() const {
    // The files: everything under a folder entry, and the files of each class stem.
    std::set<fs::path> files;
    // Entries can overlap, for example a folder and a class stem inside it; the set keeps one copy
    // of each file and fixes the order of the report.
    for (const LayerTable::Entry& e : table_.entries()) {
        const fs::path p = root_ / e.path;
        std::error_code ec;
        if (!e.path.empty() && e.path.back() == '/') {
            if (!fs::is_directory(p, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(p, ec); it != fs::recursive_directory_iterator(); ++it)
                if (it->is_regular_file() && isSource(it->path())) files.insert(it->path().lexically_normal());
        } else if (fs::is_regular_file(p, ec)) {
            files.insert(p.lexically_normal());
        } else if (fs::is_directory(p.parent_path(), ec)) {
            // A class stem is no file itself, so its folder is searched: "src/app/Vocab" finds
            // Vocab.h and Vocab.cpp but not VocabList.h.
            for (const auto& f : fs::directory_iterator(p.parent_path(), ec))
                if (f.is_regular_file() && f.path().stem() == p.filename() && isSource(f.path()))
                    files.insert(f.path().lexically_normal());
        }
    }

    std::vector<Violation> out;
    filesRead_ = 0;
    for (const fs::path& file : files) {
        const std::string rel = relativeTo(file, root_);
        // The layer is looked up again rather than taken from the entry that found the file,
        // because a longer entry may assign it to another layer.
        const auto layer = table_.layerOf(rel);
        if (!layer) continue;
        std::ifstream in(file);
        ++filesRead_;
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            const std::string included = quotedInclude(line);
            if (included.empty()) continue;
            const fs::path target = resolve(file, included);
            if (target.empty()) continue;
            const std::string targetRel = relativeTo(target, root_);
            const auto targetLayer = table_.layerOf(targetRel);
            if (targetLayer && *targetLayer > *layer)
                out.push_back({rel, number, targetRel, table_.names()[*layer], table_.names()[*targetLayer]});
        }
    }
    return out;
}

}  // namespace zvcheck
