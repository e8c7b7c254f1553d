/*
 * Recorder hooks push an entry to the one journal, in the order the framework calls them, and the
 * derived classes inherit this. A test creates an object, sets its tag, reply and onPingDo, lets
 * the framework act and then compares the entries. Judge writes no journal; it leaves its evidence
 * in public fields.
 */
#pragma once
// Small classes that record what the framework does to them.
#include <functional>
#include <string>
#include <vector>

#include "zelvane/zvObject.h"

/// Every recorded step, as "name:hook".
std::vector<std::string>& journal();

class Recorder : public zvObject {
    ZV_CLASS(Recorder, zvObject)
public:
    void onPreCreate() { note("onPreCreate"); }
    void _onCreate() { note("_onCreate"); }
    void onCreate() { note("onCreate"); }
    void _onPreRelease() { note("_onPreRelease"); }
    void onPreRelease() { note("onPreRelease"); }
    void _onRelease() { note("_onRelease"); }
    void onRelease() { note("onRelease"); }
    void onPostRelease() { note("onPostRelease"); }
    void onPreRecycle() { note("onPreRecycle"); }
    void onRecycle() { note("onRecycle"); }
    void onPause() { note("onPause"); }
    void onResume() { note("onResume"); }
    void onEnable() { note("onEnable"); }
    void onDisable() { note("onDisable"); }
    /// Bus handler: replies with what `reply` holds (absent by default).
    zv::Value onPing(zv::Value arg);
    // Answers like onPing, but takes no argument and runs no callback, so calling it leaves the
    // object tree as it was.
    zv::Value ask() { note("ask"); return reply; }
    std::string tag;
    zv::Value reply;
    // Run by onPing with the object itself, which lets a test release, create or shout in the
    // middle of a dispatch. Left empty, it is skipped.
    std::function<void(Recorder&)> onPingDo;

protected:
    // Tag "a" and what "onPing 1" give "a:onPing 1". Without a tag the entry starts with the
    // colon, which is how the bus tests tell creation hooks apart.
    void note(const char* what) { journal().push_back(tag + ":" + what); }
};

class Pooled : public Recorder {
    ZV_CLASS(Pooled, Recorder)
};

class Single : public Recorder {
    ZV_CLASS(Single, Recorder)
};

class Hearer : public Recorder {
    ZV_CLASS(Hearer, Recorder)
};

class Judge : public zvObject {
    ZV_CLASS(Judge, zvObject)
public:
    zv::Value onRequest(zvObject* requester, zv::Value arg);
    zvObject* lastRequester = nullptr;
    // Neither null nor a real object, so a later nullptr proves that onRequest stored a result. It
    // must not be dereferenced before that.
    zvObject* made = reinterpret_cast<zvObject*>(1);
    int requests = 0;
};

/// Sends Ping from its own onCreate.
class Shouter : public Hearer {
    ZV_CLASS(Shouter, Hearer)
public:
    void onCreate() { shout(ZV_MSG("Ping"), "from onCreate"); }
};
