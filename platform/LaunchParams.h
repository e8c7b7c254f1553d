#pragma once
// Launch parameters given on the command line as --key=value (for example --path=./ --userID=42
// --gameHandle=abc), kept as a key-value map.
#include <map>
#include <string>
#include <vector>

namespace zvp {

class LaunchParams {
public:
    // argv[0] (the program) is skipped. A bare --key reads as "true"; the last of repeated keys wins;
    // anything else (no leading "--", or an empty key) is kept as a positional argument.
    static LaunchParams parse(int argc, const char* const* argv);
    static LaunchParams parse(const std::vector<std::string>& args);

    bool has(const std::string& key) const { return values_.count(key) != 0; }
    std::string get(const std::string& key, const std::string& fallback = "") const;
    void set(const std::string& key, const std::string& value) { values_[key] = value; }

    const std::map<std::string, std::string>& values() const { return values_; }
    const std::vector<std::string>& positional() const { return positional_; }

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
};

}  // namespace zvp
