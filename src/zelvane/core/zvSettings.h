#pragma once
// The settings a host or a developer may change without a new build: the report service's
// address, its application identifier and trusted certificates, the developer console's codes.
// They come from "settings.xml" under the data path (root `Settings`, one child element per key),
// read once on first use; a key the file lacks reads as empty.
#include <string>

class zvSettings {
public:
    static constexpr const char* kFile = "settings.xml";

    /// The setting's text ("" when the file does not hold it).
    static std::string get(const std::string& key);
    /// The setting's text, or `fallback` when the file does not hold the key at all.
    static std::string get(const std::string& key, const std::string& fallback);
    /// Overrides a setting for the rest of the run (tests, tools).
    static void set(const std::string& key, const std::string& value);
    /// Reads settings from XML text in place of the file; false, with the reason, when it is no
    /// such document.
    static bool parse(const std::string& xml, std::string& error);
    static void resetForTests();
};
