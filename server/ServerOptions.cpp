/*
 * Turns the command line into a ServerOptions. parseOptions walks the arguments once from left to
 * right, writes each accepted value straight into the caller's struct and stops at the first
 * argument it can't use, so after an error the struct may hold part of the new values. Options
 * that aren't given keep what the caller passed in, and numbers go through readInt, which holds
 * them to a range.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cstring>

namespace zvs {

namespace {
// The whole string must be one decimal number: from_chars skips no blanks and takes no plus sign,
// and the end check turns away 80x. Overflow shows in r.ec, and out is written only on success.
bool readInt(const std::string& s, long lo, long hi, long& out) {
    long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}
}  // namespace

std::string usage() {
    return "usage: zelvane_server [options]\n"
           "  --bind=ADDRESS        address to listen on (default 127.0.0.1)\n"
           "  --port=N              WebSocket port (default 5151; 0 picks a free one)\n"
           "  --http-port=N         port of the polling fall-back (default 8080; 0 picks a free one)\n"
           "  --zone=NAME           the zone clients log in to (default Zelvane)\n"
           "  --cert=FILE --key=FILE  serve TLS on both ports with this PEM certificate chain and key\n"
           "  --rate=N --burst=N    frames a client may send per second, and at once (default 100, 200)\n"
           "  --tunnel-timeout=MS   a polling client silent this long is gone (default 15000)\n"
           "  --verbose             log logins, rooms and hosts\n"
           "  --help                this text\n";
}

ParseResult parseOptions(int argc, char** argv, ServerOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help ends the parse at once, so a bad argument after it goes unreported while one before
        // it wins.
        if (arg == "--help" || arg == "-h") return ParseResult::Help;
        if (arg == "--verbose") {
            out.verbose = true;
            continue;
        }
        // The first equals sign splits, so a value may contain more of them. For --port=5151, eq
        // is 6, the key is the 4 characters from 2 and the value starts at 7.
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) != 0 || eq == std::string::npos) {
            error = "unknown argument " + arg;
            return ParseResult::Error;
        }
        const std::string key = arg.substr(2, eq - 2);
        const std::string value = arg.substr(eq + 1);
        long n = 0;
        auto number = [&](long lo, long hi) {
            if (readInt(value, lo, hi, n)) return true;
            error = "--" + key + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi);
            return false;
        };
        if (key == "bind") out.bind = value;
        else if (key == "zone") out.zone = value;
        else if (key == "cert") out.certFile = value;
        else if (key == "key") out.keyFile = value;
        else if (key == "port") {
            if (!number(0, 65535)) return ParseResult::Error;
            out.port = static_cast<int>(n);
        } else if (key == "http-port") {
            if (!number(0, 65535)) return ParseResult::Error;
            out.httpPort = static_cast<int>(n);
        } else if (key == "rate") {
            if (!number(1, 100000)) return ParseResult::Error;
            out.limits.ratePerSecond = static_cast<double>(n);
        } else if (key == "burst") {
            if (!number(1, 100000)) return ParseResult::Error;
            out.limits.burst = static_cast<double>(n);
        } else if (key == "tunnel-timeout") {
            if (!number(100, 3600000)) return ParseResult::Error;
            out.tunnelTimeout = std::chrono::milliseconds(n);
        } else {
            error = "unknown argument --" + key;
            return ParseResult::Error;
        }
    }
    // Checked after the loop because the last value given counts: an empty --zone= passes when a
    // later one names a zone.
    if (out.zone.empty()) {
        error = "--zone may not be empty";
        return ParseResult::Error;
    }
    return ParseResult::Run;
}

}  // namespace zvs
