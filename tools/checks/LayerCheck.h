#pragma once
// The layering check: no file of a layer includes a file of a layer above it. Every C++ file under
// the table's paths is read for its quoted includes, each resolved as the compiler would (beside
// the file, under src/, then from the root); an include that resolves to no file of the tree (a
// generated header) is not judged.
#include <filesystem>
#include <string>
#include <vector>

#include "LayerTable.h"

namespace zvcheck {

class LayerCheck {
public:
    struct Violation {
        std::string file;      // relative to the root
        int line = 0;
        std::string included;  // the resolved file, relative to the root
        std::string fileLayer;
        std::string includedLayer;
        /// "src/zelvane/zvApp.cpp:9: zelvane includes tarnelle: src/tarnelle/tnScene.h"
        std::string text() const;
    };

    LayerCheck(std::filesystem::path root, LayerTable table) : root_(std::move(root)), table_(std::move(table)) {}

    /// Every upward include of the tree, in file order.
    std::vector<Violation> run() const;
    /// How many files the last run read.
    size_t filesRead() const { return filesRead_; }

private:
    std::filesystem::path resolve(const std::filesystem::path& file, const std::string& include) const;
    std::filesystem::path root_;
    LayerTable table_;
    mutable size_t filesRead_ = 0;
};

}  // namespace zvcheck
