/*
 * Keeps each opened store as a record in one process-wide map and moves it to and from a JSON
 * file. get and clear go through openStore, which reads the file on first use; save and clear end
 * in writeStore, which fills a temporary file and renames it over the old one. Reading first tries
 * to clean up stale temporary files, under a file lock that saves also take. That lock works
 * between saves and cleaning; the map and settings have no mutex, so threads must not use them at
 * the same time.
 */
#include "zelvane/tools/zvDataT.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "zelvane/tools/helpers/zvJSONCodec.h"

ZV_REGISTER(zvDataT, "zelvane.tools", 0)

namespace fs = std::filesystem;

namespace {
constexpr const char* kLoadError = "zvDataT load error";
constexpr const char* kSaveError = "zvDataT save error";
// Limit on the encoded name before ".json" is added; fileNameFor shortens anything longer.
constexpr size_t kMaxNameChars = 120;

// State shared by every zvDataT in the process. Setting a new root does not close the open
// records, so their next save goes to the new folder.
struct Stores {
    std::map<std::string, zv::Record> open;
    std::string root;  // empty: the XDG default
    std::function<void(const char*)> probe;
};
Stores& stores() {
    static Stores s;
    return s;
}

void probe(const char* step) {
    if (stores().probe) stores().probe(step);
}

std::string errnoText() { return std::strerror(errno); }

// Writes all n bytes, since write may take fewer than asked: after 300 of 1000 the loop goes on
// with the remaining 700. On false, errno still holds the cause for the caller's message.
bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            // A signal came before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool makeFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories also returns false when the folder already exists, so the error code and
    // the folder check decide instead of its result.
    if (ec || !fs::is_directory(folder, ec)) {
        error = "cannot make the folder " + folder + (ec ? ": " + ec.message() : "");
        return false;
    }
    ::chmod(folder.c_str(), 0700);
    return true;
}

/// The store's lock, held shared by every save in flight (in any process) and taken exclusively,
/// without waiting, by the cleaning of temporary files: so no save loses its temporary file.
class StoreLock {
public:
    StoreLock(const std::string& store, int how) {
        // The lock has a file of its own because a save replaces the store file by rename, and a
        // lock on the replaced file would no longer meet later ones. If the folder does not exist
        // yet, open fails and held() stays false.
        fd_ = ::open((zvDataT::pathFor(store) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        int rc;
        do rc = ::flock(fd_, how);
        while (rc != 0 && errno == EINTR);
        // With LOCK_NB this is also the normal result when another descriptor holds a conflicting
        // lock; fd_ goes back to -1 so that held() reports it.
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

/// Temporary files of saves that never finished (the process died before the rename); only when
/// no save of the store is in flight anywhere.
void removeStaleTemps(const std::string& store) {
    const StoreLock lock(store, LOCK_EX | LOCK_NB);
    if (!lock.held()) return;
    // For store "scores" this is "scores.json.tmp.", which matches neither its lock file nor its
    // unreadable copies. Dots in store names are encoded as %2E, so another store's files cannot
    // match either.
    const std::string prefix = zvDataT::fileNameFor(store) + ".tmp.";
    std::error_code ec;
    for (fs::directory_iterator it(zvDataT::storageRoot(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) fs::remove(it->path(), ec);
    }
}

/// Copies a store file that cannot be read beside it, so that the next save does not destroy
/// what may still be rescued; gives the copy's path, or "" when no copy could be made.
std::string keepUnreadable(const std::string& path, const std::string& bytes) {
    // mkstemp replaces the six X characters in place, so every copy gets a new name and earlier
    // copies stay.
    std::string copy = path + ".unreadable.XXXXXX";
    const int fd = ::mkstemp(copy.data());
    if (fd < 0) return {};
    // The copy counts only once it is flushed; a partial one is deleted, so a returned path means
    // complete contents.
    const bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(copy.c_str());
        return {};
    }
    return copy;
}

// Gives an empty record both for a missing file and for an unusable one, but only the unusable one
// is logged and copied aside.
zv::Record readStore(const std::string& store) {
    const std::string path = zvDataT::pathFor(store);
    removeStaleTemps(store);
    std::error_code ec;
    if (!fs::exists(path, ec)) return zv::Record();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string error;
    zv::Value v;
    // The three checks run in order and the first failure sets the reason. Valid JSON such as
    // [1,2] still fails the last one, because a store must be a record.
    if (!in) error = "cannot read it";
    else if (!zvJSONCodec::parse(ss.str(), v, error)) error = error.empty() ? "invalid JSON" : error;
    else if (!v.isRecord()) error = "not a record";
    if (error.empty()) return v.asRecord();
    const std::string copy = keepUnreadable(path, ss.str());
    zv::log(kLoadError, store, error + " in " + path + (copy.empty() ? "; no copy could be kept" : "; kept as " + copy));
    return zv::Record();
}

bool writeStore(const std::string& store, const zv::Record& data) {
    std::string text, error;
    // The text is complete before any file is touched, so data that cannot be turned into JSON
    // leaves the disk as it was.
    if (!zvJSONCodec::stringify(zv::Value(data), text, error)) {
        zv::log(kSaveError, store, error);
        return false;
    }
    const std::string folder = zvDataT::storageRoot();
    // The folder must exist before the lock and the temporary file, as both are made inside it.
    if (!makeFolder(folder, error)) {
        zv::log(kSaveError, store, error);
        return false;
    }
    const std::string path = zvDataT::pathFor(store);
    // Held until the rename is done, so that no process opening the store takes the temporary file.
    const StoreLock saving(store, LOCK_SH);
    // The temporary file sits beside the store file because rename replaces atomically only within
    // one file system.
    std::string tmp = path + ".tmp.XXXXXX";
    const int fd = ::mkstemp(tmp.data());  // made with mode 0600
    if (fd < 0) {
        zv::log(kSaveError, store, "cannot make a temporary file in " + folder + ": " + errnoText());
        return false;
    }
    auto failed = [&](const std::string& what) {
        // The reason is taken before close and unlink, since either may overwrite errno.
        const std::string reason = what + ": " + errnoText();
        ::close(fd);
        ::unlink(tmp.c_str());
        zv::log(kSaveError, store, reason);
        return false;
    };
    if (::fchmod(fd, 0600) != 0) return failed("cannot set the file mode");
    // Writing in two halves gives the probe a point where the temporary file is incomplete: 101
    // bytes are written as 50 and then 51.
    const size_t half = text.size() / 2;
    if (!writeAll(fd, text.data(), half)) return failed("write failed");
    probe("temp-written-partly");
    if (!writeAll(fd, text.data() + half, text.size() - half)) return failed("write failed");
    // The contents must reach the disk before the rename, or a crash could leave the store's name
    // on a file with missing data.
    if (::fsync(fd) != 0) return failed("flush failed");
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        zv::log(kSaveError, store, "close failed: " + errnoText());
        return false;
    }
    probe("temp-written");
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const std::string reason = errnoText();
        ::unlink(tmp.c_str());
        zv::log(kSaveError, store, "cannot replace " + path + ": " + reason);
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // By now the new file is in place, so a folder that cannot be opened or flushed does not make
    // the save fail.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    probe("renamed");
    return true;
}

// The reference stays valid while other stores are opened, because std::map does not move its
// elements; resetForTests ends it.
zv::Record& openStore(const std::string& store) {
    auto& open = stores().open;
    auto it = open.find(store);
    // The lookup comes first because readStore has side effects: it cleans temporary files and may
    // log and copy.
    if (it == open.end()) it = open.emplace(store, readStore(store)).first;
    return it->second;
}
}  // namespace

void zvDataT::bind(zv::Binder<zvDataT>& b) {
    b.ZV_METHOD(zvDataT, get).ZV_METHOD(zvDataT, save).ZV_METHOD(zvDataT, clear);
}

zv::Record zvDataT::get(const std::string& store) { return openStore(store); }

bool zvDataT::save(const std::string& store) {
    auto& open = stores().open;
    auto it = open.find(store);
    if (it == open.end()) return true;  // nothing of it was opened, so nothing changed
    return writeStore(store, it->second);
}

bool zvDataT::clear(const std::string& store) {
    // Opening first means an unreadable file is still copied aside before being replaced. If the
    // write then fails, the record in memory is empty while the file keeps its old contents.
    zv::Record& data = openStore(store);
    data.clear();
    return writeStore(store, data);
}

std::string zvDataT::storageRoot() {
    if (!stores().root.empty()) return stores().root;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only absolute paths count, so the folder never depends on the current directory. Without a
    // usable variable the last fallback is a temporary folder with the user id in its name.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/zelvane";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/zelvane";
    return (fs::temp_directory_path() / ("zelvane-" + std::to_string(::getuid()))).string();
}

void zvDataT::setStorageRoot(const std::string& folder) { stores().root = folder; }

std::string zvDataT::fileNameFor(const std::string& store) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : store) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The byte's high half comes first: "/" is 0x2F and gives "%2F", so "a/b" becomes
            // "a%2Fb.json".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.empty()) out = "%";  // no other name encodes to a lone "%"
    if (out.size() > kMaxNameChars) {
        // Keep file names short enough for every file system; a hash keeps long names apart.
        uint64_t h = 1469598103934665603ull;
        // The hash runs over the original name, so long names that share their first 80 encoded
        // characters still get different tails unless the hashes collide.
        for (unsigned char c : store) h = (h ^ c) * 1099511628211ull;
        std::string tail(16, '0');
        // Fills the 16 hex digits from the right, taking the lowest four bits each time.
        for (int i = 15; i >= 0; --i, h >>= 4) tail[static_cast<size_t>(i)] = hex[h & 15];
        // The result is 80 + 1 + 16 = 97 characters before ".json". A "~" in a store name is
        // encoded as %7E, so a shortened name cannot equal one that was kept whole.
        out = out.substr(0, 80) + "~" + tail;
    }
    return out + ".json";
}

std::string zvDataT::pathFor(const std::string& store) { return storageRoot() + "/" + fileNameFor(store); }

void zvDataT::setSaveProbe(std::function<void(const char*)> p) { stores().probe = std::move(p); }

void zvDataT::resetForTests() {
    Stores& s = stores();
    s.open.clear();
    s.root.clear();
    s.probe = nullptr;
}
