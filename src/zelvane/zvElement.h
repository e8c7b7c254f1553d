#pragma once
// The object nearly every class derives from: it hosts tools, has the state shortcuts, and shows
// and hides.
#include <string>
#include <utility>
#include <vector>

#include "zelvane/zvObject.h"
#include "zelvane/zvToolRef.h"

class zvTool;
class zvLinkT;
class zvGlobalsT;
class zvSceneT;
class zvStatesT;
class zvActionT;
class zvTimeT;
class zvTagT;
class zvAnalyticsT;
class zvBetaFeedbackT;
class zvJSONT;
class zvAssetT;
class zvXMLT;
class zvDataT;
class zvSoundT;
class zvState;
class zvGroupT;
class zvMouseT;
class zvScreenT;
class zvTweenT;
class zvTouchT;
class zvGridT;

class zvElement : public zvObject {
    ZV_CLASS(zvElement, zvObject)
public:
    zvLinkT* link = nullptr;
    zvGlobalsT* globals = nullptr;
    /// The scene tool, made with the element from the class the scene layer installs; none without it.
    zvToolRef<zvSceneT> scene;
    static void setSceneToolClass(const zv::ClassInfo* cls);

    /// The tool of a handle, made on first use with the given weight.
    zvTool* getTool(const zv::ClassInfo& cls, const std::string& handle, double weight = 1);
    template <class T>
    T* tool(const char* handle, double weight) {
        return static_cast<T*>(getTool(T::staticClass(), handle, weight));
    }
    zvObject* createTool(const zv::ClassInfo& type, zvHolder* creator = nullptr);
    /// The tool entered under a handle, or null.
    zvTool* toolAt(const std::string& handle) const;
    void enterTool(const std::string& handle, zvTool* t);
    /// A tool that goes: its handle reads null and it leaves the release order.
    void forgetTool(const std::string& handle, zvTool* t);

    zvStatesT* state();
    zvActionT* action();
    zvTimeT* time();
    zvTagT* tag();
    zvGroupT* group();
    zvMouseT* mouse();
    zvScreenT* screen();
    zvTweenT* tween();
    zvTouchT* touch();
    virtual zvGridT* grid();
    zvAnalyticsT* analytics();
    zvBetaFeedbackT* betaFeedback();
    zvJSONT* json();
    zvAssetT* asset();
    zvXMLT* xml();
    zvDataT* data();
    zvSoundT* sound();

    void show();
    void hide();
    bool shown() const { return shown_; }
    bool hidden() const { return !shown_; }
    /// link.<name>; when absent, an instance of `type` is first created under this element and linked.
    zvObject* gob(const zv::ClassInfo& type, const std::string& name);
    void delayRelease();

    // The state shortcuts, published as "$activate", "$deactivate", "$queue", "$next", "$group", "$"
    // and "$relay".
    zvState* activateState(const std::string& s);
    void deactivateState(const std::string& s);
    void queueState(const std::string& s, bool reset = false);
    void nextState(const std::string& group = "");
    void groupState(const std::string& s, const std::string& group);
    zv::Value stateEntry(const std::string& name = "main");
    void relayState(const std::string& op, zv::Args args);

    /// Sets an element field named like a hard link; false when the class has no such field.
    virtual bool setLinkedField(const std::string& name, const zv::Value& v);

protected:
    void _create() override;
    void _release() override;
    void _recycle() override;
    /// A recyclable element may keep some of its tools (with what they made) from one life to the
    /// next; its own hooks then reset what they hold. None by default.
    virtual bool keepsToolOnRecycle(const zvTool*) const { return false; }
    bool keptOnRecycle(const zvObject* o) const override;
    /// Makes the link, globals and scene tools that the element does not hold yet.
    void setuptools();
    /// Releases the tools; when recycling, not those the element keeps.
    void releasetools(bool recycling = false);
    /// For the recycle hook of an element that keeps tools: they become as new ones. Pending
    /// delayed calls die, active states go without their exit hook, tags, links and globals go.
    void resetKeptTools();
    /// Freed for good from its pool: the kept tools go.
    void _flush() override;

private:
    bool shown_ = false;
    std::vector<std::pair<std::string, zvTool*>> tools_;  // "_tools": handle -> tool (null once released)
    std::vector<zvTool*> toolsOrder_;                     // tools made on first use, by ascending weight
};
