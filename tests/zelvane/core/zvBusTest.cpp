/*
 * Checks how messages travel between objects: shout to all listeners, tell and whisper along the
 * creation tree, and request to a director. Tests create tagged recorders, set their replies or an
 * onPingDo callback, send a message, and compare both the journal and the collected replies. Many
 * of the callbacks change the listeners or children while a dispatch is running, since that is
 * where order and lifetime rules matter. The journal is shared, so tests clear it again between
 * steps.
 */
#include <gmock/gmock.h>

#include "support/FrameworkTest.h"
#include "../TestClasses.h"
#include "zelvane/core/zvBus.h"
#include "zelvane/utils/zvNull.h"

using ::testing::ElementsAre;

class BusTest : public RootedTest {
protected:
    void SetUp() override {
        RootedTest::SetUp();
        // The journal is one static for the whole program, so entries of earlier tests would
        // otherwise show up here.
        journal().clear();
    }
    Hearer* hearer(const char* tag, zv::Value reply = zv::Value(), zvObject* under = nullptr) {
        // Created under the given object, or through zvApp when there is none. Tag and reply can
        // only be set afterwards, so the creation hooks are journalled without a tag.
        auto* h = under ? under->create<Hearer>() : zvApp::create<Hearer>();
        h->tag = tag;
        h->reply = reply;
        return h;
    }
    /// What happened to tagged objects (creation hooks run before a tag is given).
    static std::vector<std::string> events() {
        std::vector<std::string> e;
        // Each entry contains at least the colon, so j[0] exists.
        for (const auto& j : journal())
            if (j[0] != ':') e.push_back(j);
        return e;
    }
    // Keeps pings alone, for tests whose callbacks release objects and so add release hooks to the
    // journal as well.
    static std::vector<std::string> pings() {
        std::vector<std::string> e;
        for (const auto& j : journal())
            if (j.find(":onPing") != std::string::npos) e.push_back(j);
        return e;
    }
};

TEST_F(BusTest, RepliesComeInListenOrderAndCountFalseZeroAndEmpty) {
    EXPECT_TRUE(zv::shout("Ping", 1).empty()) << "nobody listens yet";
    hearer("a", false);
    hearer("b");
    hearer("c", 0);
    hearer("d", "");
    hearer("e", nullptr);
    hearer("f", "yes");
    const zv::Values r = zv::shout("Ping", 1);
    // Six listeners run but four replies come back: absent from "b" and null from "e" are dropped,
    // while false, 0 and the empty text count as answers.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], zv::Value(false));
    EXPECT_EQ(r[1], zv::Value(0));
    EXPECT_EQ(r[2], zv::Value(""));
    EXPECT_EQ(r[3], zv::Value("yes"));
    EXPECT_THAT(events(), ElementsAre("a:onPing 1", "b:onPing 1", "c:onPing 1", "d:onPing 1", "e:onPing 1",
                                       "f:onPing 1"));
}

TEST_F(BusTest, PlainObjectsListenOnlyWhenAsked) {
    auto* r = zvApp::create<Recorder>();
    r->tag = "r";
    journal().clear();
    zv::shout("Ping", 1);
    EXPECT_TRUE(journal().empty());
    r->listen();
    // Listening a second time adds no second entry, so the next shout is heard once.
    r->listen();
    zv::shout("Ping", 2);
    EXPECT_THAT(events(), ElementsAre("r:onPing 2"));
    r->stopListening();
    zv::shout("Ping", 3);
    // The journal was not cleared, so the one entry is still that of the second shout.
    EXPECT_EQ(journal().size(), 1u);
}

TEST_F(BusTest, ListenerDoesNotHearWhatItsOwnOnCreateSends) {
    hearer("early");
    auto* s = zvApp::create<Shouter>();
    // The Shouter joins the listeners only after its onCreate, so just "early" hears this message.
    EXPECT_THAT(events(), ElementsAre("early:onPing from onCreate"));
    EXPECT_TRUE(s->listening());
    journal().clear();
    zv::shout("Ping", 2);
    // Counted on the raw journal because the Shouter has no tag and events() would leave it out.
    EXPECT_EQ(journal().size(), 2u) << "it hears later messages";
}

TEST_F(BusTest, ReplacingItselfDuringADispatch) {
    Hearer* a = hearer("a");
    Hearer* successor = nullptr;
    // The object releases itself and a new hearer joins at the end of the list. The running
    // dispatch goes on to "b" without reaching the newcomer, and the next one finds "b" before
    // "a2".
    a->onPingDo = [&](Recorder& self) {
        self.release();
        successor = hearer("a2");
    };
    hearer("b");
    zv::shout("Ping", 1);
    EXPECT_THAT(pings(), ElementsAre("a:onPing 1", "b:onPing 1")) << "the successor is not reached";
    journal().clear();
    zv::shout("Ping", 2);
    EXPECT_THAT(events(), ElementsAre("b:onPing 2", "a2:onPing 2"));
}

TEST_F(BusTest, ListenerReleasedByAnEarlierOneDoesNotRun) {
    Hearer* a = hearer("a");
    Hearer* b = hearer("b", "b's reply");
    Hearer* c = hearer("c", "c's reply");
    a->onPingDo = [&](Recorder&) { b->release(); };
    const zv::Values r = zv::shout("Ping", 1);
    EXPECT_THAT(pings(), ElementsAre("a:onPing 1", "c:onPing 1"));
    // Only the reply of "c" is left: "a" answers absent, and "b" was released before its turn, so
    // its prepared reply never appears.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], zv::Value("c's reply"));
    (void)c;
}

TEST_F(BusTest, StoppingDuringADispatchStillReachesThisDispatch) {
    Hearer* a = hearer("a");
    Hearer* b = hearer("b");
    // Unlike a release, stopping leaves the object alive. It is still called in the dispatch under
    // way and is missing only from the next.
    a->onPingDo = [&](Recorder&) { b->stopListening(); };
    zv::shout("Ping", 1);
    EXPECT_THAT(events(), ElementsAre("a:onPing 1", "b:onPing 1"));
    journal().clear();
    zv::shout("Ping", 2);
    EXPECT_THAT(events(), ElementsAre("a:onPing 2"));
}

TEST_F(BusTest, ListeningAgainGoesToTheEnd) {
    Hearer* a = hearer("a");
    hearer("b");
    // The old place is not kept: "a" was first, and after listening again it comes behind "b".
    a->stopListening();
    a->listen();
    zv::shout("Ping", 1);
    EXPECT_THAT(events(), ElementsAre("b:onPing 1", "a:onPing 1"));
}

TEST_F(BusTest, NestedDispatchesCompleteInside) {
    Hearer* a = hearer("a");
    hearer("b");
    int depth = 0;
    a->onPingDo = [&](Recorder&) {
        // Only the outermost call shouts again; without the depth check each ping would start
        // another without end. The inner message reaches both listeners before the outer one goes
        // on to "b".
        if (depth++ == 0) zv::shout("Ping", 2);
    };
    zv::shout("Ping", 1);
    EXPECT_THAT(events(), ElementsAre("a:onPing 1", "a:onPing 2", "b:onPing 2", "b:onPing 1"));
}

TEST_F(BusTest, PingListsObjectsThatHandleTheMessage) {
    Hearer* a = hearer("a");
    auto found = zvObject::ping("Ping");
    // The creator and the framework's own objects do not appear, just the one object that handles
    // the message.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], a);
    EXPECT_TRUE(zvObject::ping("Nothing").empty());
    EXPECT_TRUE(events().empty()) << "ping calls nothing";
}

TEST_F(BusTest, TellReachesCreatorThenSiblingsThenOwnChildren) {
    auto* top = zvApp::create<Recorder>();
    top->tag = "top";
    auto* s1 = top->create<Recorder>();
    s1->tag = "s1";
    auto* me = top->create<Recorder>();
    me->tag = "me";
    auto* kid = me->create<Recorder>();
    kid->tag = "kid";
    top->reply = 1;
    kid->reply = 4;
    journal().clear();
    const zv::Values r = me->tell(ZV_SYM("ask"));
    // The sender is among its creator's children, so "me" is asked in its place after "s1", before
    // its own child.
    EXPECT_THAT(events(), ElementsAre("top:ask", "s1:ask", "me:ask", "kid:ask"));
    // The replies of "s1" and "me" are absent and dropped, which leaves 1 from the creator and 4
    // from the child.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].toInt(), 1);
    EXPECT_EQ(r[1].toInt(), 4);

    journal().clear();
    top->tell(ZV_SYM("ask"));  // created under the root: tells only its own children
    // Only direct children are told, so "kid" is not reached.
    EXPECT_THAT(events(), ElementsAre("s1:ask", "me:ask"));
}

TEST_F(BusTest, WhisperWalksASnapshot) {
    auto* p = zvApp::create<Recorder>();
    auto* a = p->create<Recorder>();
    auto* b = p->create<Recorder>();
    auto* c = p->create<Recorder>();
    a->tag = "a";
    b->tag = "b";
    c->tag = "c";
    c->reply = "c";
    // The children to visit are fixed before the first call. Releasing "c" makes it be skipped
    // when its turn comes, and the child added here is not visited in this round.
    b->onPingDo = [&](Recorder&) {
        c->release();
        p->create<Recorder>()->tag = "late";
    };
    journal().clear();
    const zv::Values r = p->whisper(ZV_SYM("onPing"), 1);
    // The release hooks of "c" run inside b's callback, so they follow b's ping; no ping of "c"
    // comes after them.
    EXPECT_THAT(events(), ElementsAre("a:onPing 1", "b:onPing 1", "c:_onPreRelease", "c:onPreRelease",
                                      "c:_onRelease", "c:onRelease", "c:onPostRelease"));
    EXPECT_TRUE(r.empty()) << "the released third answers nothing";
}

TEST_F(BusTest, FastWhisperComplainsWhenTheListChanges) {
    auto* p = zvApp::create<Recorder>();
    auto* a = p->create<Recorder>();
    a->onPingDo = [&](Recorder&) { p->create<Recorder>(); };
    // Asking leaves the child list alone, so nothing is logged. The onPing call further down
    // creates a child during the walk and brings the complaint.
    p->fastWhisper(ZV_SYM("ask"));
    EXPECT_FALSE(logged("fastWhipser"));
    p->fastWhisper(ZV_SYM("onPing"));
    EXPECT_TRUE(logged("you used fastWhipser when you should have used whisper"));
}

TEST_F(BusTest, DirectorsAnswerRequests) {
    auto* first = zvApp::create<Recorder>();
    auto* other = zvApp::create<Recorder>();
    zv::Value reply = first->request(Judge::staticClass(), "case1");
    EXPECT_EQ(reply.toString(), "judged case1");
    auto* judge = static_cast<Judge*>(zvFactory::singletonOf(Judge::staticClass()));
    ASSERT_NE(judge, nullptr);
    // The first request creates the director under the object that asked; later requests by others
    // reuse it, which is why the count reaches 2.
    EXPECT_EQ(judge->creator(), first);
    EXPECT_EQ(judge->lastRequester, first);
    EXPECT_EQ(judge->made, nullptr) << "a director creates nothing";
    EXPECT_TRUE(logged("Directors may not create things"));

    other->request(Judge::staticClass(), "case2");
    EXPECT_EQ(judge->requests, 2);
    EXPECT_EQ(judge->lastRequester, other);

    // Releasing the creator takes the director with it, so the judge pointer must not be used from
    // here on. The next request makes a new one under "other", with its count starting again at 1.
    first->release();
    EXPECT_EQ(zvFactory::singletonOf(Judge::staticClass()), nullptr);
    other->request(Judge::staticClass(), "case3");
    auto* judge2 = static_cast<Judge*>(zvFactory::singletonOf(Judge::staticClass()));
    EXPECT_EQ(judge2->creator(), other);
    EXPECT_EQ(judge2->requests, 1);
}

TEST_F(BusTest, DynamicCreateInsideADirectorGivesTheNullObject) {
    auto* r = zvApp::create<Recorder>();
    // This request is made only to bring the director into being; its reply is not needed.
    r->request(Judge::staticClass(), 0);
    auto* judge = zvFactory::singletonOf(Judge::staticClass());
    zv::Value made = judge->call(ZV_SYM("create"), Recorder::staticClass());
    // A create called by name replies the framework's null object, whereas the typed create in
    // Judge::onRequest gives nullptr.
    EXPECT_EQ(made.asObject(), static_cast<zvObject*>(zvObject::NULL_()));
}

TEST_F(BusTest, RequestOfANonDirector) {
    auto* r = zvApp::create<Recorder>();
    // The requester gets no answer and a log entry, but the Recorder is created all the same.
    EXPECT_TRUE(r->request(Recorder::staticClass(), 1).isAbsent());
    EXPECT_TRUE(logged("[zvObject] request made on non director"));
    EXPECT_EQ(r->_createdObjects.size(), 1u) << "the object made stays under the requester";
}
