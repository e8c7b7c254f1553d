// The structure checks of the test suite, run on the source tree:
//   zv_check layers ROOT TABLE      no file includes a file of a layer above its own
//   zv_check bus ROOT CATALOGUE     every message shouted in ROOT/src is heard or listed
// Prints one line per problem and exits 1 when there is any.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BusCatalogue.h"
#include "LayerCheck.h"
#include "LayerTable.h"

namespace {
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

int report(const std::vector<std::string>& problems, const std::string& what, const std::string& ok) {
    for (const std::string& p : problems) std::printf("%s: %s\n", what.c_str(), p.c_str());
    if (problems.empty()) std::printf("%s\n", ok.c_str());
    return problems.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "layers" && std::string(argv[1]) != "bus")) {
        std::fprintf(stderr, "usage: %s layers ROOT TABLE | bus ROOT CATALOGUE\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1], root = argv[2], data = argv[3];
    std::string text;
    if (!readFile(data, text)) {
        std::fprintf(stderr, "%s: cannot read %s\n", mode.c_str(), data.c_str());
        return 2;
    }
    std::vector<std::string> problems;
    if (mode == "layers") {
        const zvcheck::LayerTable table = zvcheck::LayerTable::parse(text, problems);
        const zvcheck::LayerCheck check(root, table);
        for (const auto& v : check.run()) problems.push_back(v.text());
        return report(problems, data, std::to_string(check.filesRead()) + " files, no upward include");
    }
    zvcheck::BusCatalogue catalogue = zvcheck::BusCatalogue::parse(text, problems);
    catalogue.scan(std::string(root) + "/src");
    for (const std::string& p : catalogue.problems()) problems.push_back(p);
    return report(problems, data,
                  std::to_string(catalogue.shouted().size()) + " messages shouted, every one heard or listed");
}
