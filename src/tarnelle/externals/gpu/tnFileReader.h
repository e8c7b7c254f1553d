#pragma once
// How the texture library and its loaders read files: path in, bytes out, the result delivered later
// on the main loop. Kept behind an interface so that another loader (or a test) can stand in.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tn {

struct FileResult {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string error;  // why it failed, when it did
};

class IFileReader {
public:
    using Done = std::function<void(FileResult)>;
    virtual ~IFileReader() = default;
    /// Starts reading `path`; `done` runs on the main loop, never inside this call. A query part
    /// ("?c=...") asks a web source for a fresh copy and is not part of a local file's name.
    virtual void read(const std::string& path, Done done) = 0;
};

/// Reads local files, posting each completion to the main loop (zv::MainLoop::post).
class LocalFileReader : public IFileReader {
public:
    void read(const std::string& path, Done done) override;
    /// The same read, done now.
    static FileResult readNow(const std::string& path);
};

}  // namespace tn
