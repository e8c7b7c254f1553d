/*
 * Drives the static update list of zvTime with probes that write their ids into a vector, so the
 * order of calls can be compared as plain numbers. A probe may also add, remove or start a pass
 * from inside its own call, which is where most of the cases lie. Since the list is shared by the
 * whole process and holds bare pointers to probes, the fixture empties it before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "zelvane/core/zvTime.h"

namespace {

// An entry of the update list: it notes its id when called, then does what the case asks.
struct Probe {
    int id = 0;
    std::vector<int>* calls = nullptr;
    std::function<void()> then;
    static void run(void* self) {
        auto* p = static_cast<Probe*>(self);
        // Noted before then runs, so a pass started inside then appears after this id in the
        // record.
        p->calls->push_back(p->id);
        if (p->then) p->then();
    }
    // The entry is the function plus this probe's address. A fresh callable of the same probe is
    // enough to remove it, and the probe must not move while it is listed.
    zvTime::Callable callable() { return {&Probe::run, this}; }
};

class UpdateList : public ::testing::Test {
protected:
    void SetUp() override { zvTime::shutdown(); }
    void TearDown() override { zvTime::shutdown(); }
};

}  // namespace

TEST_F(UpdateList, APassCallsWhatWasListedWhenItBegan) {
    // Changes made by the entries themselves: each pass calls exactly the entries listed at its
    // start, in order, whatever is added or removed meanwhile.
    struct Case {
        const char* what;
        // set up probes 1..3 (listed in order) and what probe 1 does when called
        std::function<void(Probe*)> firstDoes;
        // Ids are the index plus one: p[2] is entry 3, and p[3] is entry 4, which is not listed at
        // the start.
        std::vector<int> firstPass, secondPass;
        size_t countAfter;
    } cases[] = {
        {"nothing changes", [](Probe*) {}, {1, 2, 3}, {1, 2, 3}, 3},
        {"a later entry removed is still called once",
         [](Probe* p) { zvTime::removeUpdate(p[2].callable()); }, {1, 2, 3}, {1, 2}, 2},
        {"the running entry removes itself", [](Probe* p) { zvTime::removeUpdate(p[0].callable()); }, {1, 2, 3}, {2, 3}, 2},
        {"an entry added is called from the next pass",
         [](Probe* p) { zvTime::addUpdate(p[3].callable()); }, {1, 2, 3}, {1, 2, 3, 4}, 4},
        {"removed and listed again: once now, then at the end",
         [](Probe* p) {
             // The running pass still calls 2 at its old place; the new listing stands behind 3,
             // giving 1, 3, 2 in the next pass.
             zvTime::removeUpdate(p[1].callable());
             zvTime::addUpdate(p[1].callable());
         },
         {1, 2, 3}, {1, 3, 2}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The entries left by the previous case point at probes that went out of scope with it.
        zvTime::shutdown();
        std::vector<int> calls;
        Probe probes[4];
        for (int i = 0; i < 4; ++i) probes[i] = Probe{i + 1, &calls, nullptr};
        for (int i = 0; i < 3; ++i) zvTime::addUpdate(probes[i].callable());
        bool once = true;
        probes[0].then = [&] {
            // The change is made in the first pass only; otherwise the adding case would list
            // entry 4 again in the second.
            if (once) c.firstDoes(probes);
            once = false;
        };
        zvTime::update();
        EXPECT_EQ(calls, c.firstPass);
        calls.clear();
        zvTime::update();
        EXPECT_EQ(calls, c.secondPass);
        EXPECT_EQ(zvTime::updateCount(), c.countAfter);
    }
}

TEST_F(UpdateList, APassStartedInsideAnotherSkipsWhatWasRemovedBeforeIt) {
    std::vector<int> calls;
    Probe probes[3];
    for (int i = 0; i < 3; ++i) probes[i] = Probe{i + 1, &calls, nullptr};
    for (Probe& p : probes) zvTime::addUpdate(p.callable());
    bool nested = false;
    probes[0].then = [&] {
        if (nested) return;
        nested = true;
        zvTime::removeUpdate(probes[1].callable());
        zvTime::update();  // 1 (not again: it only notes), 3; not 2
    };
    zvTime::update();
    // The outer pass calls 1, which runs the inner pass (1, 3). The outer one then goes on with 2,
    // still due because it was listed when that pass began, and 3.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 3, 2, 3}));
    calls.clear();
    zvTime::update();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_EQ(zvTime::updateCount(), 2u);
}

TEST_F(UpdateList, ManyRemovalsKeepTheOrderOfWhatStays) {
    // Enough removals (inside and outside passes) that the holes are swept out.
    std::vector<int> calls;
    // Sized at once: growing the vector later would move the probes and leave the list with stale
    // addresses.
    std::vector<Probe> probes(100);
    for (int i = 0; i < 100; ++i) probes[static_cast<size_t>(i)] = Probe{i, &calls, nullptr};
    for (Probe& p : probes) zvTime::addUpdate(p.callable());
    for (int i = 0; i < 40; ++i) zvTime::removeUpdate(probes[static_cast<size_t>(i)].callable());
    probes[40].then = [&] {
        for (int i = 41; i < 100; i += 2) zvTime::removeUpdate(probes[static_cast<size_t>(i)].callable());
    };
    zvTime::update();
    // 100 listed less the 40 removed beforehand. The 30 odd ids removed by probe 40 during this
    // pass are still called.
    ASSERT_EQ(calls.size(), 60u);
    EXPECT_EQ(calls.front(), 40);
    EXPECT_EQ(calls.back(), 99);
    probes[40].then = nullptr;
    calls.clear();
    zvTime::update();
    std::vector<int> expected;
    for (int i = 40; i < 100; i += 2) expected.push_back(i);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(zvTime::updateCount(), expected.size());
}
