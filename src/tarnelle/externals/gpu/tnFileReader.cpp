/*
 * Reads a whole local file into memory and reports success or an error text. The reading itself
 * blocks the caller; only the completion is put off to the main loop.
 */
#include "tarnelle/externals/gpu/tnFileReader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "zelvane/core/zvMainLoop.h"

namespace tn {

FileResult LocalFileReader::readNow(const std::string& path) {
    FileResult r;
    // "a.png?c=5" opens "a.png"; without a "?" the whole path is kept.
    const std::string file = path.substr(0, path.find('?'));
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        r.error = "cannot open " + file + ": " + std::strerror(errno);
        return r;
    }
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) {
        r.error = "cannot read " + file;
        return r;
    }
    in.seekg(0, std::ios::beg);
    r.bytes.resize(static_cast<size_t>(size));
    // An empty file skips the read and counts as a success with no bytes.
    if (size > 0 && !in.read(reinterpret_cast<char*>(r.bytes.data()), size)) {
        r.bytes.clear();
        r.error = "cannot read " + file;
        return r;
    }
    r.ok = true;
    return r;
}

void LocalFileReader::read(const std::string& path, Done done) {
    // The result is shared so that copying the closure does not copy the file's bytes.
    auto result = std::make_shared<FileResult>(readNow(path));
    zv::MainLoop::post([result, done = std::move(done)]() mutable { done(std::move(*result)); });
}

}  // namespace tn
