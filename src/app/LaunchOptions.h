#pragma once
// The command line the game was started with, checked against the options it knows before anything
// starts: one message per problem (what, which option or folder, why), the usage text for --help.
// Options are written --name=value; switches stand alone (--headless).
#include <string>
#include <vector>

#include "platform/LaunchParams.h"

class LaunchOptions {
public:
    enum class Verdict { Run, Help, Refused };

    /// `args` without the program name; relative data folders are looked for in `appFolder`.
    static LaunchOptions check(const std::vector<std::string>& args, const std::string& appFolder);
    /// What --help prints.
    static std::string usage(const std::string& program);

    Verdict verdict = Verdict::Run;
    std::vector<std::string> problems;
    /// The options given, by name (switches read "true").
    zvp::LaunchParams params;
};
