// Every text the code asks for by literal group and key exists in the vocabulary.
#include "ContentFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

// Scans the .cpp files under the source folder for Vocab::copy calls with literal arguments and
// looks each pair up in the vocabulary. Calls that build the group or key at run time do not match
// the pattern and are passed over.
TEST(Vocab, EveryLiteralLookupInTheCodeExists) {
  const nlohmann::json& v = content::vocab();
    const std::regex call(R"re(Vocab::copy\(\s*"([^"]+)"\s*(?:,\s*"([^"]+)"\s*)?\))re");
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ZV_SOURCE_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    const std::string text = content::readFile(entry.path().string());
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
      const std::string group = (*it)[1];
      // A call with one argument means the key "copy", so Vocab::copy("ok") checks ok.copy.
      const std::string key = (*it)[2].matched ? std::string((*it)[2]) : "copy";
      EXPECT_TRUE(v.contains(group) && v[group].contains(key))
          << group << "." << key << " asked for in " << entry.path().filename();
      ++checked;
    }
  }
  EXPECT_GT(checked, 0) << "the scan found no lookups at all";
}
