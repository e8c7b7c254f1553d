#pragma once
// The particle effect descriptions, by effect id: the embedded description text, and its parsed
// document once loaded. Process-wide.
#include <memory>
#include <string>

namespace pugi {
class xml_document;
}

class tnGpuParticleEffectLibrary {
public:
    /// Registers a description under an id; a later one replaces it (and its parsed document).
    static void addEffect(const std::string& description, const std::string& id);
    /// Parses the description once; false when there is none or it is no XML (logged).
    static bool loadEffect(const std::string& id);
    static void unloadEffect(const std::string& id);
    /// The parsed document, or null when not loaded.
    static const pugi::xml_document* getEffect(const std::string& id);
    static void reset();
};
