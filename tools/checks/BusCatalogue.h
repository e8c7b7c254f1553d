#pragma once
// The bus catalogue check: every message that product code shouts (ZV_MSG("Name"), shout("Name"))
// is heard by a product class (a handler "onName" bound in a class's bind, by ZV_METHOD or by its
// name as a string), or stands on one of the two lists of tools/checks/bus-catalogue.txt: messages
// nobody handles by design, and messages whose listener is still to be built. An entry that is heard
// by now, or no longer shouted, is reported too, so the lists only shrink with the work.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zvcheck {

class BusCatalogue {
public:
    enum class List { ByDesign, ToBeBuilt };
    struct Listed {
        List list;
        std::string note;  // why nobody hears it, or who will
        int line = 0;
    };

    /// Reads the catalogue's text: sections "[by design]" and "[to be built]", each line a message
    /// name and a note; "#" comments. Problems go to `errors`.
    static BusCatalogue parse(const std::string& text, std::vector<std::string>& errors);

    /// Reads every C++ file under `sourceRoot` for shouted and heard message names.
    void scan(const std::filesystem::path& sourceRoot);
    /// Adds what one file's text shouts and hears (scan does this for every file).
    void scanText(const std::string& text);

    /// One line per problem: a message shouted, unheard and unlisted; a listed one now heard or no
    /// longer shouted.
    std::vector<std::string> problems() const;

    const std::set<std::string>& shouted() const { return shouted_; }
    const std::set<std::string>& heard() const { return heard_; }
    const std::map<std::string, Listed>& listed() const { return listed_; }

private:
    std::map<std::string, Listed> listed_;
    std::set<std::string> shouted_;
    std::set<std::string> heard_;
};

}  // namespace zvcheck
