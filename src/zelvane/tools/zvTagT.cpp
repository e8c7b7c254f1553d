/*
 * Keeps one process-wide map from tag to the elements carrying it, next to each tool's own set of
 * tags. Add and remove update both, so check needs only the set while announcements walk the
 * shared list. The lists hold plain pointers, so release and recycling both call clear to take the
 * element out.
 */
#include "zelvane/tools/zvTagT.h"

#include <algorithm>
#include <map>

#include "zelvane/zvElement.h"

ZV_REGISTER(zvTagT, "zelvane.tools", zv::IRecyclable)

namespace {
std::map<std::string, std::vector<zvObject*>>& objects() {
    static std::map<std::string, std::vector<zvObject*>> o;
    return o;
}
}  // namespace

namespace {
zv::Values announceByName(zvTagT& t, const std::string& tag, const std::string& op, zv::Args rest) {
    return op.empty() ? zv::Values() : t.announceArgs(tag, zv::Symbol::intern(op), rest);
}
}  // namespace

void zvTagT::bind(zv::Binder<zvTagT>& b) {
    b.method<&zvTagT::add>("add")
        .method<&zvTagT::check>("check")
        .method<&zvTagT::remove>("remove")
        .method<&zvTagT::clear>("clear")
        .method<&zvTagT::getObjects>("getObjects")
        .method<&announceByName>("announce")
        .ZV_METHOD(zvTagT, onRelease)
        .ZV_METHOD(zvTagT, onRecycle);
}

void zvTagT::add(const std::string& tag) {
    // Without this test a repeated add would list the element twice, and one remove would leave a
    // pointer behind.
    if (tags_.count(tag)) return;
    tags_.insert(tag);
    getObjects(tag).push_back(element());
}

bool zvTagT::check(const std::string& tag) const { return tags_.count(tag) != 0; }

void zvTagT::remove(const std::string& tag) {
    auto& list = getObjects(tag);
    auto it = std::find(list.begin(), list.end(), static_cast<zvObject*>(element()));
    if (it == list.end()) return;
    list.erase(it);
    tags_.erase(tag);
}

void zvTagT::clear() {
    // Copied because remove erases from tags_ while the loop runs.
    const std::set<std::string> mine = tags_;
    for (const std::string& t : mine) remove(t);
    tags_.clear();
}

std::vector<zvObject*>& zvTagT::getObjects(const std::string& tag) { return objects()[tag]; }

zv::Values zvTagT::announceArgs(const std::string& tag, zv::Symbol op, zv::Args args) {
    zv::Values replies;
    auto it = objects().find(tag);
    // Looked up with find, so announcing an unknown tag does not create an empty list as
    // getObjects would.
    if (it == objects().end()) return replies;
    // A copy, since an operation may add or remove this tag and so alter the live list.
    const std::vector<zvObject*> snapshot = it->second;
    for (zvObject* o : snapshot) {
        zv::Value r = o->callMethod(op, args);
        // Empty replies are left out, so positions in the result need not match positions in the
        // tag's list.
        if (!r.isNothing()) replies.push_back(std::move(r));
    }
    return replies;
}

void zvTagT::resetForTests() { objects().clear(); }
