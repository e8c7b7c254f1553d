/*
 * Shows a start-up panel with a growing list of status lines while game data and textures load.
 * The texture groups form a chain: the report for the first pictures requests the menu group, and
 * the menu's report requests the game group, whose report adds the player pieces. Data arrives on
 * its own path, so both ends call announceReady and whichever comes last can trigger the message.
 * The nodes of the centred design are recorded with their unshifted x, from which centre places
 * them again after a resize.
 */
#include "app/StartupScreen.h"

#include <cstdio>
#include <memory>

#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "app/Scene.h"
#include "app/TextureLoader.h"
#include "app/Utilities.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/zvSceneT.h"

ZV_REGISTER(StartupScreen, "", zv::IListener)

namespace {
// Positions are in the 1024 by 768 design. The panel is centred in it: 162 + 700 leaves 162 on the
// right, and 134 + 500 leaves 134 below. The element names double as node ids in onCreate.
const char* const kTemplate = R"(<template version="1">
  <backdrop x="0" y="0" width="1024" height="768" color="0x2F2437"/>
  <panel x="162" y="134" width="700" height="500" color="0x573664"/>
  <title x="162" y="170" width="700" height="80" font="helvetica_bold" size="56" color="0xFFFFFF" align="center">Zelvane</title>
  <subtitle x="162" y="250" width="700" height="40" font="helvetica_regular" size="22" color="0xF2EAD3" align="center">A board game about personal finance</subtitle>
  <status x="212" y="320" width="600" height="290" font="courier_regular" size="20" color="0xF2EAD3" align="left"></status>
</template>)";
// Used for the stripe and, through the colour's name, for the piece textures, so changing a value
// also changes which texture is asked for.
const uint32_t kSeatColours[6] = {0x775478, 0xA8B240, 0xDB753C, 0x769BA3, 0xEE4136, 0x81888F};
}  // namespace

void StartupScreen::bind(zv::Binder<StartupScreen>& b) {
    b.ZV_METHOD(StartupScreen, onCreate)
        .ZV_METHOD(StartupScreen, onDataLoaded)
        .ZV_METHOD(StartupScreen, onDataLoadFailed)
        .ZV_METHOD(StartupScreen, onTextureCreationConfirmed)
        .ZV_METHOD(StartupScreen, onSceneResize);
}

void StartupScreen::onCreate() {
    scene->defaultTemplate = tnTemplate::parse(kTemplate, "startup");
    const tnTemplate& t = *scene->defaultTemplate;
    // The area around the picture takes the same colour as the template's backdrop, so no edge
    // shows.
    Scene::setBackdropColor(t.color("backdrop", "color"));
    for (const char* id : {"backdrop", "panel"}) {
        auto* n = scene->createGpuTransformNode(id);
        auto q = std::make_shared<zvp::g2d::Quad>(static_cast<float>(t.number(id, "width")),
                                                  static_cast<float>(t.number(id, "height")), t.color(id, "color"));
        static_cast<zvp::g2d::Container&>(*n->gpuContent()).addChild(q);
        n->fromTemplate();
        const bool backdrop = std::string(id) == "backdrop";
        n->attach(backdrop ? "background" : "gpuUI");
        // The backdrop is left out because its layer is already scaled to the full stage width.
        // The panel sits on a layer that can be wider than 1024 units and has to be shifted.
        if (!backdrop) centred_.push_back({n, n->x()});
    }
    auto* stripe = scene->createGpuTransformNode("stripe");
    for (int i = 0; i < 6; ++i) {
        // Six bars of 700 / 6, about 116.67 units each, span the panel exactly; the third starts
        // at 233.33.
        auto q = std::make_shared<zvp::g2d::Quad>(700.0f / 6, 8, kSeatColours[i]);
        q->x = static_cast<float>(i) * 700.0f / 6;
        static_cast<zvp::g2d::Container&>(*stripe->gpuContent()).addChild(q);
    }
    // The panel's top left corner from the template, written out again: moving the panel means
    // changing these values and the recorded x below.
    stripe->setX(162);
    stripe->setY(134);
    stripe->attach("gpuUI");
    centred_.push_back({stripe, 162});
    for (const char* id : {"title", "subtitle", "status"}) {
        auto* n = scene->createGpuTransformNode(id);
        auto f = std::make_shared<zvp::g2d::TextField>(static_cast<float>(t.number(id, "width")),
                                                       static_cast<float>(t.number(id, "height")), t.text(id),
                                                       t.attr(id, "font"), static_cast<float>(t.number(id, "size")),
                                                       t.color(id, "color"), false);
        f->hAlign = t.attr(id, "align");
        f->vAlign = "top";
        static_cast<zvp::g2d::Container&>(*n->gpuContent()).addChild(f);
        n->fromTemplate();
        n->attach("gpuUI");
        centred_.push_back({n, n->x()});
        // Kept so that redraw can reach the text field, which is the first child of this node's
        // content.
        if (std::string(id) == "status") status_ = n;
    }
    // Comes after the loops, since it moves just the nodes recorded so far. The first status line
    // follows once status_ is set, otherwise redraw would return without showing it.
    centre();
    say("Loading the game data...");
}

void StartupScreen::say(const std::string& line) {
    lines_.push_back(line);
    log("[Startup]", line);
    redraw();
}

void StartupScreen::redraw() {
    // Without a status node the line is not lost: say has already stored it, and the next
    // successful redraw writes the whole list.
    if (!status_ || !status_->gpuContent()) return;
    auto& box = static_cast<zvp::g2d::Container&>(*status_->gpuContent());
    if (box.children().empty()) return;
    auto* field = dynamic_cast<zvp::g2d::TextField*>(box.children().front().get());
    if (!field) return;
    std::string text;
    for (const std::string& l : lines_) text += l + "\n";
    field->text = text;
}

void StartupScreen::onDataLoaded() {
    // Set ahead of the announceReady call below, so that the call sees the finished state.
    dataLoaded_ = true;
    const size_t careers = zv::Globals::get("careers")["careerData"].asList().size();
    size_t cards = 0;
    for (const char* deck : {"smalldealDeck", "bigdealDeck", "marketDeck", "doodadDeck"})
        cards += zv::Globals::get(deck)["cards"].asList().size();
    say("Data loaded: " + std::to_string(careers) + " careers, " + std::to_string(cards) + " cards, " +
        std::to_string(zv::Globals::get("dreams").asList().size()) + " dreams.");
    announceReady();
}

void StartupScreen::announceReady() {
    // The flag lets the message appear once, although two events lead here.
    if (ready() && !announced_) {
        announced_ = true;
        say("Ready. The game table and menus are not built yet.");
    }
}

void StartupScreen::onDataLoadFailed(const std::string& file, const std::string& reason) {
    failed_ = true;
    say("Cannot load " + file + (reason.empty() ? "." : ": " + reason + "."));
}

void StartupScreen::onTextureCreationConfirmed(const std::string& report) {
    // Each group is loaded before its report is asked for.
    if (report == "initial_assets") {
        // Ends the chain here: with no menu group requested, the later branches are not started
        // from this one.
        if (TextureLoader::pipelineFailed) {
            // Without the pipeline no group exists: asking for them would only add noise to the log.
            say("Start-up stopped: the game cannot run without its data.");
            return;
        }
        say("Textures: first pictures in; loading the menus...");
        tnGpuTextureLibrary::loadTextureGroup("menu");
        tnGpuTextureLibrary::reportOnComplete("menu");
    } else if (report == "menu") {
        say("Textures: menus ready; loading the game table...");
        tnGpuTextureLibrary::loadTextureGroup("game");
        tnGpuTextureLibrary::reportOnComplete("game");
    } else if (report == "game") {
        // The pieces take their textures from an atlas, so they are made only once this group is
        // in. They are recorded at their unshifted x, which is why centre runs again straight
        // after.
        gameTextures_ = true;
        showPieces();
        centre();
        say("Textures: game table ready (" + textureMemory() + ").");
        announceReady();
    }
}

std::string StartupScreen::textureMemory() {
    // What the renderer holds when it draws; the library's estimate without one.
    const zvp::g2d::Framework* f = tnGpuScene::framework();
    const zvp::Renderer2D* r = f ? f->renderer() : nullptr;
    char text[64];
    // Bytes divided by 1048576 give MiB: 157286400 bytes print as "150.0 MiB of textures".
    if (r) std::snprintf(text, sizeof text, "%.1f MiB of textures", r->textureBytes() / 1048576.0);
    else std::snprintf(text, sizeof text, "%d MiB", static_cast<int>(tnGpuTextureLibrary::vram()));
    return text;
}

void StartupScreen::showPieces() {
    // The six players' pieces from the game's atlas, in seat order.
    for (int i = 0; i < 6; ++i) {
        const std::string id = "piece" + std::to_string(i);
        auto* piece = scene->createGpuSpriteNode(id)->usingTextureFromLibraryAtlas(
            "ui", "plyr_" + Utilities::GetColorName(kSeatColours[i]));
        // The row runs from 262 to 762, so its midpoint is 512, the middle of the 1024-unit
        // design.
        piece->setX(262 + i * 100);
        piece->setY(560);
        piece->attach("gpuUI");
        centred_.push_back({piece, 262.0 + i * 100});
    }
}

void StartupScreen::centre() {
    // As every menu widget: the 1024-unit design sits in the middle of a wide stage.
    const double shift = (Scene::SCALED_WIDTH - Scene::SCENE_WIDTH) * 0.5;
    // Works from the recorded x and not the node's present one, so repeated resizes do not add up.
    for (const auto& [node, x] : centred_) node->setX(x + shift);
}

void StartupScreen::onSceneResize() {
    centre();
    redraw();
}
