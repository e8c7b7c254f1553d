/*
 * Gives an element its tools and takes them away again. link, globals and scene are made up front
 * by setuptools(), the others on first request through getTool(), which finds them by handle and
 * keeps them sorted by weight. Release, flush and recycling all go through releasetools(), which
 * works from the highest weight to the lowest and leaves link for last. Only recycling may keep
 * tools for the next life, and resetKeptTools() clears the state of some of them.
 */
#include "zelvane/zvElement.h"

#include <algorithm>

#include "zelvane/core/TextHash.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvAssetT.h"
#include "zelvane/tools/zvDataT.h"
#include "zelvane/tools/zvJSONT.h"
#include "zelvane/tools/zvSoundT.h"
#include "zelvane/tools/zvXMLT.h"
#include "zelvane/tools/zvAnalyticsT.h"
#include "zelvane/tools/zvBetaFeedbackT.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvGridT.h"
#include "zelvane/tools/zvGroupT.h"
#include "zelvane/tools/zvMouseT.h"
#include "zelvane/tools/zvScreenT.h"
#include "zelvane/tools/zvTweenT.h"
#include "zelvane/tools/zvTouchT.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/tools/zvTagT.h"
#include "zelvane/tools/zvTimeT.h"
#include "zelvane/tools/helpers/zvState.h"
#include "zelvane/zvTool.h"

ZV_REGISTER(zvElement, "zelvane", 0)

namespace {
// Shared by all elements. While it is null, setuptools() makes no scene tool, and a class set
// later reaches an element only when its setuptools() runs again.
const zv::ClassInfo*& sceneToolClass() {
    static const zv::ClassInfo* c = nullptr;
    return c;
}
zvObject* sceneOf(zvElement& e) { return e.scene.tool(); }
}  // namespace

void zvElement::bind(zv::Binder<zvElement>& b) {
    using E = zvElement;
    b.method<&E::link>("link")
        .method<&E::globals>("globals")
        .method<&sceneOf>("scene")
        .method<&E::state>("state")
        .method<&E::action>("action")
        .method<&E::time>("time")
        .method<&E::tag>("tag")
        .method<&E::json>("json")
        .method<&E::asset>("asset")
        .method<&E::xml>("xml")
        .method<&E::data>("data")
        .method<&E::sound>("sound")
        .method<&zvElement::show>("show")
        .method<&zvElement::hide>("hide")
        .method<&zvElement::shown>("shown")
        .method<&zvElement::hidden>("hidden")
        .method<&zvElement::delayRelease>("delayRelease")
        .method<&zvElement::activateState>("$activate", "")
        .method<&zvElement::deactivateState>("$deactivate", "")
        .method<&zvElement::queueState>("$queue", "", false)
        .method<&zvElement::nextState>("$next", "")
        .method<&zvElement::groupState>("$group")
        .method<&zvElement::stateEntry>("$", "main")
        .method<&zvElement::relayState>("$relay");
}

zvObject* zvElement::createTool(const zv::ClassInfo& type, zvHolder* creator) {
    // Straight to the factory, so that directors get tools too.
    return zvFactory::create(&type, creator ? creator : this);
}

namespace {
// Handles mostly differ in length: those are told apart before the bytes.
bool sameHandle(const std::string& a, const std::string& b) { return zv::sameText(a, b); }
}  // namespace

// Null means either an unknown handle or one whose tool was forgotten, so getTool() makes a new
// tool in both cases.
zvTool* zvElement::toolAt(const std::string& handle) const {
    for (auto& [h, t] : tools_)
        if (sameHandle(h, handle)) return t;
    return nullptr;
}

// A known handle has its row overwritten, so each handle keeps a single row even after its tool
// was forgotten and made again.
void zvElement::enterTool(const std::string& handle, zvTool* t) {
    for (auto& [h, tool] : tools_)
        if (sameHandle(h, handle)) {
            tool = t;
            return;
        }
    tools_.emplace_back(handle, t);
}

// The row stays with a null tool; taking the tool out of toolsOrder_ keeps releasetools() from
// releasing it later.
void zvElement::forgetTool(const std::string& handle, zvTool* t) {
    enterTool(handle, nullptr);
    std::erase(toolsOrder_, t);
}

// An existing tool is returned whatever class and weight are passed, so a handle must stand for
// one class throughout. The weight is set before the sort that reads it.
zvTool* zvElement::getTool(const zv::ClassInfo& cls, const std::string& handle, double weight) {
    if (zvTool* t = toolAt(handle)) return t;
    auto* t = static_cast<zvTool*>(createTool(cls));
    if (!t) return nullptr;
    t->orderWeight = weight;
    t->setHandle(handle);
    toolsOrder_.push_back(t);
    // Stable, so tools of equal weight, such as analytics and betaFeedback at -0.56, stay in the
    // order they were made.
    std::stable_sort(toolsOrder_.begin(), toolsOrder_.end(),
                     [](const zvTool* a, const zvTool* b) { return a->orderWeight < b->orderWeight; });
    return t;
}

// The weights below decide the release order, highest first: action at -0.13 goes before state at
// -0.2, and both go before screen at -0.53. Changing one changes which tools are still there while
// another is being released.
zvStatesT* zvElement::state() { return tool<zvStatesT>("state", -0.2); }
zvActionT* zvElement::action() { return tool<zvActionT>("action", -0.13); }
zvTimeT* zvElement::time() { return tool<zvTimeT>("time", -0.12); }
zvTagT* zvElement::tag() { return tool<zvTagT>("tag", -0.44); }
zvTweenT* zvElement::tween() { return tool<zvTweenT>("tween", -0.52); }
zvScreenT* zvElement::screen() { return tool<zvScreenT>("screen", -0.53); }
zvMouseT* zvElement::mouse() { return tool<zvMouseT>("mouse", -0.51); }
zvTouchT* zvElement::touch() { return tool<zvTouchT>("touch", -0.5); }
zvGroupT* zvElement::group() { return tool<zvGroupT>("group", -0.45); }
zvGridT* zvElement::grid() { return tool<zvGridT>("grid", -0.1); }
zvAnalyticsT* zvElement::analytics() { return tool<zvAnalyticsT>("analytics", -0.56); }
zvBetaFeedbackT* zvElement::betaFeedback() { return tool<zvBetaFeedbackT>("betaFeedback", -0.56); }
zvJSONT* zvElement::json() { return tool<zvJSONT>("json", -0.34); }
zvAssetT* zvElement::asset() { return tool<zvAssetT>("asset", -0.33); }
zvXMLT* zvElement::xml() { return tool<zvXMLT>("xml", -0.32); }
zvDataT* zvElement::data() { return tool<zvDataT>("data", -0.31); }
zvSoundT* zvElement::sound() { return tool<zvSoundT>("sound", -0.11); }

// The hook runs only on a real change. The flag is set first, so a show() called from inside the
// hook returns at once.
void zvElement::show() {
    if (shown_) return;
    shown_ = true;
    hook(Hook::Show);
}

void zvElement::hide() {
    if (!shown_) return;
    shown_ = false;
    hook(Hook::Hide);
}

// Whatever object is already linked under the name is returned, even if it is of another type;
// otherwise a new one is made under this element and linked, so the next call finds it.
zvObject* zvElement::gob(const zv::ClassInfo& type, const std::string& name) {
    if (zvObject* o = link->get(name).asObject()) return o;
    zvObject* o = zvFactory::create(&type, this);
    link->add(o, name);
    return o;
}

// Hands the release to the action tool with a delay of 1 instead of releasing the element inside
// the current call.
void zvElement::delayRelease() { action()->delayF(1, "release", {}); }

// This and the calls below go through state(), so even a deactivation makes the state tool when
// the element has none yet.
zvState* zvElement::activateState(const std::string& s) { return state()->activate(s); }
void zvElement::deactivateState(const std::string& s) { state()->deactivate(s); }
void zvElement::queueState(const std::string& s, bool reset) { state()->queue(s, reset); }
void zvElement::nextState(const std::string& group) { state()->next(group); }
void zvElement::groupState(const std::string& s, const std::string& group) { state()->group(s, group); }
zv::Value zvElement::stateEntry(const std::string& name) { return state()->entry(name); }
void zvElement::relayState(const std::string& op, zv::Args args) { state()->relay(op, args); }

void zvElement::setSceneToolClass(const zv::ClassInfo* cls) { sceneToolClass() = cls; }

bool zvElement::setLinkedField(const std::string&, const zv::Value&) { return false; }

// Each tool is made only when its field is empty, so those kept through a recycle are used again.
// They bypass getTool() and are not in toolsOrder_, which is why releasetools() handles them one
// by one.
void zvElement::setuptools() {
    if (!link) link = static_cast<zvLinkT*>(createTool(zvLinkT::staticClass()));
    if (!globals) globals = static_cast<zvGlobalsT*>(createTool(zvGlobalsT::staticClass()));
    if (!scene)
        if (const zv::ClassInfo* c = sceneToolClass()) scene = static_cast<zvTool*>(createTool(*c));
}

// Objects that aren't tools are never kept by this answer.
bool zvElement::keptOnRecycle(const zvObject* o) const {
    const auto* t = zv::objectAs<const zvTool>(o);
    return t && keepsToolOnRecycle(t);
}

void zvElement::releasetools(bool recycling) {
    shown_ = false;
    // Asked once per tool: an element may look its tools up to answer. Few are kept, so they are
    // noted on the stack (a longer list only past kNoted).
    constexpr size_t kNoted = 8;
    const zvTool* noted[kNoted];
    size_t notedCount = 0;
    std::vector<const zvTool*> more;
    const auto note = [&](const zvTool* t) {
        if (notedCount < kNoted) noted[notedCount++] = t;
        else more.push_back(t);
    };
    // On a plain release or flush nothing is noted, so kept() answers false throughout and every
    // tool goes.
    if (recycling) {
        for (const zvTool* t : toolsOrder_)
            if (t && keepsToolOnRecycle(t)) note(t);
        for (const zvTool* t : {static_cast<const zvTool*>(scene.tool()), static_cast<const zvTool*>(globals),
                                static_cast<const zvTool*>(link)})
            if (t && keepsToolOnRecycle(t)) note(t);
    }
    const auto kept = [&](const zvTool* t) {
        // more is filled only once noted is full, so a zero count means both are empty. A null is
        // never kept, which also clears the rows left by forgetTool().
        if (!t || notedCount == 0) return false;
        return std::find(noted, noted + notedCount, t) != noted + notedCount ||
               std::find(more.begin(), more.end(), t) != more.end();
    };
    std::vector<zvTool*> order;
    // The loop runs over a local list because a release may reach forgetTool() or getTool(), and
    // changing toolsOrder_ during the walk would break the iterators.
    order.swap(toolsOrder_);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (!kept(*it)) (*it)->release();
    // Compares pointers only; the released tools are not read again.
    std::erase_if(order, [&](const zvTool* t) { return !kept(t); });
    // The kept ones come after any tool made meanwhile; the list keeps its room for the next life.
    if (toolsOrder_.empty()) toolsOrder_.swap(order);
    else toolsOrder_.insert(toolsOrder_.end(), order.begin(), order.end());
    std::erase_if(tools_, [&](const auto& e) { return !kept(e.second); });
    // Here and below the field is cleared only after release() returns, so code run by the release
    // still finds it set. link goes last, so the other tools can still use it while they are
    // released.
    if (scene && !kept(scene.tool())) {
        scene.tool()->release();
        scene = nullptr;
    }
    if (globals && !kept(globals)) {
        globals->release();
        globals = nullptr;
    }
    if (link && !kept(link)) {
        link->release();
        link = nullptr;
    }
}

// Looks tools up with toolAt() rather than action(), state() or tag(), which would make a missing
// tool just to clear it. The casts rely on these handles belonging to the classes those methods
// use. Other kept tools are not touched here.
void zvElement::resetKeptTools() {
    if (auto* a = static_cast<zvActionT*>(toolAt("action"))) a->clear();
    if (auto* st = static_cast<zvStatesT*>(toolAt("state"))) st->reset();
    if (auto* tags = static_cast<zvTagT*>(toolAt("tag"))) tags->clear();
    if (link) link->onRecycle();
    if (globals) globals->clear();
}

void zvElement::_flush() { releasetools(); }

void zvElement::_create() {
    // Comes before the base step, so whatever that step calls already finds link and globals.
    setuptools();
    zvObject::_create();
}

void zvElement::_release() {
    // Tools go while the base part of the element is still unreleased.
    releasetools();
    zvObject::_release();
}

void zvElement::_recycle() {
    // The true lets keepsToolOnRecycle() spare tools, which _release() and _flush() don't allow.
    releasetools(true);
    zvObject::_recycle();
}
