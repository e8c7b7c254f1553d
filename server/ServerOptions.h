#pragma once
// The server's command line.
#include <string>

#include "server/GameServer.h"

namespace zvs {

enum class ParseResult { Run, Help, Error };

/// Reads --bind, --port, --http-port, --zone, --cert, --key, --rate, --burst, --tunnel-timeout,
/// --verbose and --help; an unknown or malformed argument is an error that names it.
ParseResult parseOptions(int argc, char** argv, ServerOptions& out, std::string& error);
std::string usage();

}  // namespace zvs
