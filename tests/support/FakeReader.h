#pragma once
// A file reader for the texture library whose reads wait until the test delivers them.
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tarnelle/externals/gpu/tnFileReader.h"

/// Files by path; reads wait until the test delivers them.
class FakeReader : public tn::IFileReader {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    std::deque<std::pair<std::string, Done>> pending;
    std::vector<std::string> requested;

    void read(const std::string& path, Done done) override {
        requested.push_back(path);
        pending.emplace_back(path, std::move(done));
    }
    void put(const std::string& path, const std::string& text) { files[path].assign(text.begin(), text.end()); }
    void put(const std::string& path, std::vector<uint8_t> bytes) { files[path] = std::move(bytes); }
    /// Completes the first pending read whose path starts with `prefix`; false when there is none.
    bool deliver(const std::string& prefix) {
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->first.rfind(prefix, 0) != 0) continue;
            auto [path, done] = std::move(*it);
            pending.erase(it);
            tn::FileResult r;
            if (auto f = files.find(path); f != files.end()) {
                r.ok = true;
                r.bytes = f->second;
            } else {
                r.error = "no such file " + path;
            }
            done(std::move(r));
            return true;
        }
        return false;
    }
    void deliverAll() {
        while (!pending.empty()) deliver("");
    }
    /// Completes the reads pending now, not those that their completion starts.
    void deliverPending() {
        for (size_t n = pending.size(); n > 0; --n) deliver("");
    }
};
