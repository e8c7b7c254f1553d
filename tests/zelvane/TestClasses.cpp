/*
 * Gives the recording classes their shared journal, registers each class under a package with its
 * flags, and binds methods by name so that hooks and messages reach them. Recorder binds the full
 * set; Pooled, Single and Hearer add no names of their own and differ from it in the interface
 * flag they register with. The journal is never emptied here, so a test clears it before it
 * compares entries.
 */
#include "TestClasses.h"

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

ZV_REGISTER(Recorder, "tests", 0)
ZV_REGISTER(Pooled, "tests", zv::IRecyclable)
ZV_REGISTER(Single, "tests", zv::ISingleton)
ZV_REGISTER(Hearer, "tests", zv::IListener)
ZV_REGISTER(Shouter, "tests", 0)
ZV_REGISTER(Judge, "tests.rules", zv::IDirector)

void Recorder::bind(zv::Binder<Recorder>& b) {
    b.ZV_METHOD(Recorder, onPreCreate)
        .ZV_METHOD(Recorder, _onCreate)
        .ZV_METHOD(Recorder, onCreate)
        .ZV_METHOD(Recorder, _onPreRelease)
        .ZV_METHOD(Recorder, onPreRelease)
        .ZV_METHOD(Recorder, _onRelease)
        .ZV_METHOD(Recorder, onRelease)
        .ZV_METHOD(Recorder, onPostRelease)
        .ZV_METHOD(Recorder, onPreRecycle)
        .ZV_METHOD(Recorder, onRecycle)
        .ZV_METHOD(Recorder, onPause)
        .ZV_METHOD(Recorder, onResume)
        .ZV_METHOD(Recorder, onEnable)
        .ZV_METHOD(Recorder, onDisable)
        .ZV_METHOD(Recorder, onPing)
        .ZV_METHOD(Recorder, ask);
}
void Pooled::bind(zv::Binder<Pooled>&) {}
void Single::bind(zv::Binder<Single>&) {}
void Hearer::bind(zv::Binder<Hearer>&) {}

zv::Value Recorder::onPing(zv::Value arg) {
    note(("onPing " + arg.toString()).c_str());
    // The note comes before the callback, so a nested shout made by onPingDo is journalled after
    // this entry. The reply is read last, so a callback can still change it.
    if (onPingDo) onPingDo(*this);
    return reply;
}

void Judge::bind(zv::Binder<Judge>& b) { b.ZV_METHOD(Judge, onRequest); }

zv::Value Judge::onRequest(zvObject* requester, zv::Value arg) {
    ++requests;
    lastRequester = requester;
    // Tried from inside a director on purpose; the bus test expects nullptr here in place of a
    // Recorder.
    made = create<Recorder>();
    return zv::Value("judged " + arg.toString());
}
// Recorder's binding names Recorder::onCreate, so the name is bound again here for Shouter's own
// version, which shouts and writes no note.
void Shouter::bind(zv::Binder<Shouter>& b) { b.ZV_METHOD(Shouter, onCreate); }
