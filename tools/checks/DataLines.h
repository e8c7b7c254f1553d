#pragma once
// The lines of a checks data file: numbered from 1, each without its "#" comment.
#include <sstream>
#include <string>

namespace zvcheck {

template <class F>
void forEachDataLine(const std::string& text, F&& f) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        f(line, number);
    }
}

}  // namespace zvcheck
