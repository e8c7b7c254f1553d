/*
 * Sorts arguments into a map of named values and a list of positional ones; reading a missing name
 * gives the caller's fallback.
 */
#include "platform/LaunchParams.h"

namespace zvp {

LaunchParams LaunchParams::parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (argv[i]) args.emplace_back(argv[i]);
    }
    return parse(args);
}

LaunchParams LaunchParams::parse(const std::vector<std::string>& args) {
    LaunchParams params;
    for (const std::string& arg : args) {
        // A lone "--" is too short to hold a key and counts as positional.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            params.positional_.push_back(arg);
            continue;
        }
        const size_t eq = arg.find('=');
        // In "--path=./" the equals sign is at 6, so the key is the 4 characters from index 2.
        // Only the first sign splits: "--q=a=b" stores "a=b".
        const std::string key = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        if (key.empty()) {
            params.positional_.push_back(arg);
            continue;
        }
        params.values_[key] = eq == std::string::npos ? "true" : arg.substr(eq + 1);
    }
    return params;
}

std::string LaunchParams::get(const std::string& key, const std::string& fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

}  // namespace zvp
