#pragma once
// Font names as templates and code spell them ("_sans", "Helvetica", "Helvetica Bold") mapped to
// font files, and the loaded faces by file and pixel size. Measuring needs no GL context; glyph
// pages become textures of the renderer that draws them.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/Font.h"

namespace zvp::g2d {

class Fonts {
public:
    /// The process-wide library.
    static Fonts& shared();

    /// Registers a name (regular and bold files; bold may be empty: the regular file serves).
    void add(const std::string& name, const std::string& regular, const std::string& bold = "");
    /// The file for a name and weight; a trailing " Bold" in the name asks for bold. Unknown names
    /// fall back to the default sans family.
    std::string fileFor(const std::string& name, bool bold) const;
    /// The face for a name at a pixel size, or null when no font file can be read.
    Font* font(const std::string& name, bool bold, int pixelSize);
    /// Drops the glyph textures made in a renderer (before that renderer goes).
    void releaseTextures(Renderer2D& renderer);

private:
    Fonts();
    std::map<std::string, std::pair<std::string, std::string>> names_;
    std::pair<std::string, std::string> fallback_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> faces_;
};

}  // namespace zvp::g2d
