#pragma once
// A report service of our own, for tests and for anyone hosting one: HTTPS (Boost.Beast with
// OpenSSL) with the three paths the game's report client speaks, all POST:
//   /api/publickey      -> {"PublicKey": "<RSAKeyValue><Modulus>..</Modulus><Exponent>..</Exponent></RSAKeyValue>"}
//   /api/authenticate   body: Base64 of the application identifier, UTF-16LE, RSA-OAEP (SHA-256)
//                       -> {"SessionId": "<32 hex digits>"} for an identifier it accepts, else 403
//   /api/postanything   header Authorization-Session: the session id sealed the same way; body: a
//                       JSON array of {"SchemaId": int, "Data": text} -> 200, each report appended
//                       as one JSON line to the reports file; 403 for an unknown or expired session,
//                       400 for a body of another shape, 500 when the reports cannot be stored.
// One line per request goes to standard output (never a token or an identifier).
#include <chrono>
#include <map>
#include <set>
#include <string>

#include "ReportKeys.h"

namespace reportservice {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0: any free port, printed at start
    std::string tlsCert, tlsKey;   // PEM files; or:
    std::string selfSignedOut;     // make a certificate, write it (public part only) here
    std::string rsaKey;            // PEM file; empty: a fresh key pair at start
    int rsaBits = 2048;
    std::set<std::string> appIds;  // the application identifiers it accepts
    std::string reportsFile;
    int sessionSeconds = 3600;
    int runSeconds = 0;  // 0: until stopped
};

/// Reads the command line; false, with the reason (or the usage text), when it cannot run.
bool parseOptions(int argc, char** argv, Options& out, std::string& message);

struct Answer {
    int status = 200;
    std::string body;
    std::string note;  // for the request's log line
};

/// The service's rules, without the network: what a request to a path gets.
class ReportService {
public:
    ReportService(Options options, Pkey rsa);
    Answer handle(const std::string& method, const std::string& path, const std::string& sessionHeader,
                  const std::string& body);
    size_t sessions() const { return sessions_.size(); }

private:
    Answer publicKey() const;
    Answer authenticate(const std::string& body);
    Answer post(const std::string& sessionHeader, const std::string& body);
    void forgetExpired();
    Options options_;
    Pkey rsa_;
    std::string keyXml_;
    std::map<std::string, std::chrono::steady_clock::time_point> sessions_;
};

}  // namespace reportservice
