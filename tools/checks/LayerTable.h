#pragma once
// The table of the game's layers (tools/checks/layers.txt): layers lowest first, each with the
// folders ("src/models/") and class stems ("src/app/Vocab") that belong to it. A path belongs to
// the layer of its longest matching entry. The build reads the same table to make the libraries.
#include <optional>
#include <string>
#include <vector>

namespace zvcheck {

class LayerTable {
public:
    struct Entry {
        std::string path;  // a folder ending in "/", or a class stem
        size_t layer;      // index into names()
    };

    /// Reads the table's text: lines "name path path ...", "#" comments and blank lines skipped.
    /// Problems (a line without paths, a layer named twice) go to `errors`.
    static LayerTable parse(const std::string& text, std::vector<std::string>& errors);

    const std::vector<std::string>& names() const { return names_; }
    const std::vector<Entry>& entries() const { return entries_; }
    /// The layer of a path relative to the tree's root. A stem matches its own files ("Stem.h",
    /// "Stem.cpp"); with `stemPrefix` it matches any file name that begins with it.
    std::optional<size_t> layerOf(const std::string& path, bool stemPrefix = false) const;
    /// The entries of the layers above `layer`: what it must never include.
    std::vector<std::string> above(size_t layer) const;

private:
    std::vector<std::string> names_;
    std::vector<Entry> entries_;
};

}  // namespace zvcheck
