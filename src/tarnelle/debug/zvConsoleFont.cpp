/*
 * Supplies the text basics for the debug displays: a monospaced face for a font name, a field
 * sized to its text, and a counter field hung on a layer. zvOverlayCounter uses the fitting on its
 * first text, and fitting asks the shared font store that registerFont fills, so a name should be
 * registered before text in it is measured.
 */
#include "tarnelle/debug/zvConsoleFont.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/debug/zvOverlaySlot.h"
#include "tarnelle/tools/zvSceneT.h"
#include "platform/TextLayout.h"
#include "platform/display/DisplayObject.h"
#include "platform/gpu2d/Fonts.h"

void zvConsoleFont::registerFont(const std::string& name) {
    zvp::g2d::Fonts& fonts = zvp::g2d::Fonts::shared();
    // Only when the name still falls back to the default family: a registered font wins.
    if (fonts.fileFor(name, false) != fonts.fileFor("_sans", false)) return;
    const std::string mono = "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";
    const std::string monoBold = "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf";
    if (std::filesystem::exists(mono)) fonts.add(name, mono, monoBold);
    else fonts.add(name, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                   "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf");
}

void zvFitFieldToText(zvp::TextField& f) {
    // Rounded to whole pixels and held at 1 or more for the font lookup.
    const int px = std::max(1, static_cast<int>(std::lround(f.size)));
    if (zvp::Font* font = zvp::g2d::Fonts::shared().font(f.font, f.bold, px)) {
        const zvp::TextLayout l = zvp::TextLayout::build(*font, f.text);
        // A little slack so that the last glyph is never cut.
        f.width = l.width() + 4;
        f.height = l.height() + 4;
        return;
    }
    size_t lines = 1, widest = 0, cur = 0;
    for (char c : f.text) {
        if (c == '\n') {
            ++lines;
            widest = std::max(widest, cur);
            cur = 0;
        } else {
            ++cur;
        }
    }
    // The last line has no newline to close it, so it is compared here. For "ab", a newline and
    // "cde" at size 12 the estimate is 3 * 12 * 0.6 + 4 = 25.6 wide and 2 * 12 * 1.25 + 4 = 34
    // high.
    widest = std::max(widest, cur);
    f.width = static_cast<float>(widest) * f.size * 0.6f + 4;
    f.height = static_cast<float>(lines) * f.size * 1.25f + 4;
}

std::shared_ptr<zvp::TextField> zvOverlayCounter(zvSceneT& scene, const std::string& layerId, double weight) {
    auto field = std::make_shared<zvp::TextField>();
    field->selectable = false;
    field->color = 0xFFFFFF;
    field->differenceBlend = true;
    field->text = std::string(1, '0');  // not a literal: GCC 12 warns falsely on that assignment
    zvFitFieldToText(*field);
    tnLayerNode* layer = scene.layer(layerId);
    // Only a newly made layer is centred and given the weight; an existing one is used as it
    // stands. If none can be made, the field is still returned, without a parent.
    if (!layer && (layer = scene.createLayerNode(layerId, weight))) layer->center();
    if (layer)
        if (auto* c = dynamic_cast<zvp::Container*>(layer->content().get())) c->addChild(field);
    return field;
}
