/*
 * Turns the command line into launch parameters, a list of problems and one verdict. check sorts
 * each argument through the kOptions table, goes on past errors so that all are reported together,
 * and tests the data folder once at the end. usage prints the same table, so a new row is both
 * accepted and documented. The defaults named in the help texts are not filled in here: an option
 * not given is simply absent from params.
 */
#include "app/LaunchOptions.h"

#include <filesystem>

#include "app/DataLoader.h"

namespace {

struct Option {
    const char* name;
    const char* value;  // what the value stands for; null for a switch
    const char* help;
};

// Every option the game knows; nothing else is taken from the command line.
constexpr Option kOptions[] = {
    {"path", "DATA_FOLDER", "the folder of the game data, inside the game's folder (default: data)"},
    {"userID", "ID", "the player's identity in usage reports (default: 0123)"},
    {"gameHandle", "NAME", "the player's handle, up to 8 characters (default: Player)"},
    {"headless", nullptr, "run without a window for ten seconds of game time and print the log"},
    {"help", nullptr, "show this text and stop"},
};

// Matches the whole name, case included; the pointer leads into the constant table and stays
// valid.
const Option* find(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

// The data folder must be one the loaders accept, and it must exist.
void checkPath(const std::string& given, const std::string& appFolder, std::vector<std::string>& problems) {
    // The same test DataLoader applies to its path, made here so that a bad folder gives a refusal
    // and not just a log line.
    if (const std::string why = DataLoader::pathProblem(given); !why.empty()) {
        problems.push_back("--path=" + given + " is refused: " + why);
        return;
    }
    std::error_code ec;
    // Joined only after absolute paths are refused, since an absolute right-hand side would
    // replace appFolder altogether.
    const std::filesystem::path folder = std::filesystem::path(appFolder) / given;
    // With the error code given, a failed lookup does not throw but counts as a missing folder.
    if (!std::filesystem::is_directory(folder, ec))
        problems.push_back("--path=" + given + ": there is no folder " + folder.lexically_normal().string());
}

}  // namespace

LaunchOptions LaunchOptions::check(const std::vector<std::string>& args, const std::string& appFolder) {
    LaunchOptions out;
    bool help = false;
    for (const std::string& arg : args) {
        if (arg == "-h" || arg == "--help") {
            help = true;
            continue;
        }
        // The size test rejects a bare "--", which has no name.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            out.problems.push_back("unexpected argument \"" + arg + "\" (options are written --name=value)");
            continue;
        }
        const size_t eq = arg.find('=');
        // For "--path=data" the '=' is at 6, so four characters from position 2 give "path". Only
        // the first '=' splits, so a value may contain more.
        const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const Option* o = find(name);
        if (!o) {
            out.problems.push_back("unknown option \"--" + name + "\"");
            continue;
        }
        if (!o->value) {
            // "--headless=1" ends here, and so does "--help=x", which the test for plain --help
            // lets by.
            if (eq != std::string::npos) out.problems.push_back("--" + name + " takes no value");
            else out.params.set(name, "true");
            continue;
        }
        const std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        // "--path" and "--path=" are treated alike.
        if (value.empty()) {
            out.problems.push_back("--" + name + " needs a value, as in --" + name + "=" + o->value);
            continue;
        }
        out.params.set(name, value);
    }
    if (out.params.has("path")) checkPath(out.params.get("path"), appFolder, out.problems);
    // Help wins even when there are problems.
    out.verdict = help ? Verdict::Help : out.problems.empty() ? Verdict::Run : Verdict::Refused;
    return out;
}

std::string LaunchOptions::usage(const std::string& program) {
    std::string text = "Usage: " + program + " [options]\n\nZelvane, a board game about personal finance.\n\nOptions:\n";
    for (const Option& o : kOptions) {
        std::string left = std::string("  --") + o.name + (o.value ? std::string("=") + o.value : "");
        // Lines up the help texts at column 24: "  --path=DATA_FOLDER" has 20 characters and gets
        // four spaces. A longer entry gets two spaces instead of being cut by resize.
        if (left.size() < 24) left.resize(24, ' ');
        else left += "  ";
        text += left + o.help + "\n";
    }
    text += "\nWithout a display (neither DISPLAY nor WAYLAND_DISPLAY set) the game runs as with --headless.\n";
    return text;
}
