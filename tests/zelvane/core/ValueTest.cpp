#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zelvane/core/Value.h"
#include "zelvane/zvObject.h"

using zv::List;
using zv::Record;
using zv::Value;

TEST(Value, RealToInt32IsDefinedEverywhere) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int32_t i;
        uint32_t u;
    } cases[] = {
        {2.7, 2, 2},
        {-2.7, -2, 0},
        {std::nan(""), 0, 0},
        {inf, INT32_MAX, UINT32_MAX},
        {-inf, INT32_MIN, 0},
        {3e9, INT32_MAX, 3000000000u},
        {-3e9, INT32_MIN, 0},
        {5e9, INT32_MAX, UINT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zv::realToInt32(c.in), c.i) << c.in;
        EXPECT_EQ(zv::realToUInt32(c.in), c.u) << c.in;
        EXPECT_EQ(Value(c.in).toInt(), c.i) << c.in;
    }
}

TEST(Value, TextForms) {
    struct Case {
        Value v;
        const char* text;
    } cases[] = {
        {Value(2.0), "2"},     {Value(0.5), "0.5"},      {Value(-1500.25), "-1500.25"},
        {Value(int32_t(-7)), "-7"}, {Value(uint32_t(0xA8B240)), "11055680"},
        {Value(true), "true"}, {Value(nullptr), "null"}, {Value(std::nan("")), "NaN"},
        {Value(List{1, Value(), List{2, 3}}), "1,,2,3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.toString(), c.text);
}

TEST(Value, TextToNumber) {
    EXPECT_EQ(Value("42").toNumber(), 42);
    EXPECT_EQ(Value(" 1.5 ").toNumber(), 1.5);
    EXPECT_EQ(Value("0x775478").toUInt(), 0x775478u);
    EXPECT_EQ(Value("").toNumber(), 0);
    EXPECT_TRUE(std::isnan(Value("12abc").toNumber()));
    EXPECT_TRUE(std::isnan(Value().toNumber()));
}

TEST(Value, ListsAndRecordsAreShared) {
    List l;
    Value a(l);
    Value b = a;
    b.asList().push(5);
    EXPECT_EQ(a.asList().size(), 1u);
    EXPECT_TRUE(a == b);

    Record r{{"cost", 100}};
    Value rv(r);
    rv.asRecord().set("cost", 200);
    EXPECT_EQ(r.get("cost").toInt(), 200);
    EXPECT_TRUE(r.get("missing").isAbsent());
    EXPECT_TRUE(Value(1)["x"].isAbsent());
}

// What a cache of figures read from a record keys on: a change of any kind gives a new stamp, seen
// through every copy of the record, and no two records (or states of one) share a stamp.
// Text blocks let go are handed out again: every text must stay its own through bursts of texts
// made and dropped, shared copies, and threads that make and drop texts and end (the sanitizer
// build sees a block lost or used after it went).
TEST(Value, TextsStayTheirOwnWhileTheirBlocksAreReused) {
    std::vector<Value> kept;
    for (int round = 0; round < 4; ++round) {
        std::vector<Value> burst;
        for (int i = 0; i < 600; ++i) burst.emplace_back(std::string_view("t" + std::to_string(round * 1000 + i)));
        kept.push_back(burst[static_cast<size_t>(round) * 7]);  // a shared copy outlives the burst
    }
    for (int round = 0; round < 4; ++round) EXPECT_EQ(kept[static_cast<size_t>(round)].text(), "t" + std::to_string(round * 1000 + round * 7));
    std::vector<std::thread> workers;
    std::vector<std::string> seen(4);
    for (size_t w = 0; w < 4; ++w)
        workers.emplace_back([&seen, w] {
            Value last;
            for (int i = 0; i < 1000; ++i) last = Value(std::string_view("w" + std::to_string(w) + "-" + std::to_string(i)));
            seen[w] = last.text();
        });
    for (auto& t : workers) t.join();
    for (size_t w = 0; w < 4; ++w) EXPECT_EQ(seen[w], "w" + std::to_string(w) + "-999");
}

TEST(Value, ARecordsStampNamesItsPresentState) {
    EXPECT_EQ(Record(nullptr).stamp(), 0u);
    Record a{{"k", 1}};
    const Record copy = a;
    const Record same{{"k", 1}};
    EXPECT_NE(a.stamp(), same.stamp()) << "a record of the same entries";
    std::set<uint64_t> seen{a.stamp()};
    const struct {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"a new key", [&] { a.set("n", 2); }},
        {"the same value again", [&] { a.set("k", 1); }},
        {"past the index", [&] { for (int i = 0; i < 20; ++i) a.set("key" + std::to_string(i), i); }},
        {"a value in the index", [&] { a.set("key7", 70); }},
        {"a key removed", [&] { a.remove("key3"); }},
        {"cleared", [&] { a.clear(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        r.change();
        EXPECT_TRUE(seen.insert(a.stamp()).second) << "a new stamp";
        EXPECT_EQ(copy.stamp(), a.stamp());
    }
    const uint64_t now = a.stamp();
    (void)a.get("k");
    (void)a.has("n");
    EXPECT_FALSE(a.remove("missing"));
    EXPECT_EQ(a.stamp(), now) << "reading, or removing what is not there, changes nothing";
}

// A list's stamp works the same way; the writable ways in count as changes, since what is done
// through them is not seen.
TEST(Value, AListsStampNamesItsPresentState) {
    EXPECT_EQ(List(nullptr).stamp(), 0u);
    List l{Value(1), Value(2)};
    const List copy = l;
    EXPECT_NE(l.stamp(), (List{Value(1), Value(2)}.stamp())) << "a list of the same items";
    std::set<uint64_t> seen{l.stamp()};
    const struct {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"a push", [&] { l.push(Value(3)); }},
        {"an insert", [&] { l.insert(0, Value(0)); }},
        {"an item removed", [&] { l.removeAt(1); }},
        {"the writable item", [&] { l[0] = Value(9); }},
        {"the writable items", [&] { l.items().push_back(Value(4)); }},
        {"cleared", [&] { l.clear(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        r.change();
        EXPECT_TRUE(seen.insert(l.stamp()).second) << "a new stamp";
        EXPECT_EQ(copy.stamp(), l.stamp());
    }
    l.push(Value(5));
    const uint64_t now = l.stamp();
    const List& view = l;
    (void)view[0];
    (void)l.at(5);
    (void)l.indexOf(Value(1));
    (void)view.items();
    l.removeAt(7);
    EXPECT_EQ(l.stamp(), now) << "reading, or removing what is not there, changes nothing";
}

TEST(Value, RecordsKeepOrderAndLookupsAcrossTheirIndexThreshold) {
    // Seeded random sets, overwrites and removals on records small and large, checked against a
    // plain ordered reference after every step.
    for (const int keys : {5, 17, 40, 3000}) {
        SCOPED_TRACE(keys);
        std::mt19937 rng(static_cast<unsigned>(keys));
        Record r;
        std::vector<std::pair<std::string, int>> ref;
        auto refFind = [&](const std::string& k) {
            return std::find_if(ref.begin(), ref.end(), [&](const auto& e) { return e.first == k; });
        };
        for (int step = 0; step < keys * 6; ++step) {
            const std::string k = "k" + std::to_string(rng() % static_cast<unsigned>(keys));
            const int v = static_cast<int>(rng() % 1000);
            if (rng() % 5 == 0) {
                const auto it = refFind(k);
                EXPECT_EQ(r.remove(k), it != ref.end());
                if (it != ref.end()) ref.erase(it);
            } else {
                r.set(k, v);
                if (auto it = refFind(k); it != ref.end()) it->second = v;
                else ref.emplace_back(k, v);
            }
            const std::string probe = "k" + std::to_string(rng() % static_cast<unsigned>(keys + 3));
            const auto it = refFind(probe);
            ASSERT_EQ(r.has(probe), it != ref.end()) << probe;
            if (it != ref.end()) {
                ASSERT_EQ(r.get(probe).toInt(), it->second);
            }
        }
        ASSERT_EQ(r.size(), ref.size());
        for (size_t i = 0; i < ref.size(); ++i) {
            EXPECT_EQ(r.entries()[i].first, ref[i].first);
            EXPECT_EQ(r.entries()[i].second.toInt(), ref[i].second);
        }
        r.set("", 7);  // the empty key is a key like any other, indexed or not
        EXPECT_EQ(r.get("").toInt(), 7);
        EXPECT_TRUE(r.remove(""));
        EXPECT_FALSE(r.has(""));
        r.clear();
        EXPECT_FALSE(r.has("k1"));
        r.set("k1", 1);
        EXPECT_EQ(r.get("k1").toInt(), 1);
    }
}

TEST(Value, ALargeRecordAskedAgainByTheSameKeyTextSeesEveryChange) {
    // Lookups by the same key text (a literal, a buffer reused with other contents) on records
    // that change, sit side by side, or are made anew, must always give the present entry.
    const auto large = [](int offset, bool reversed) {
        Record r;
        for (int i = 0; i < 24; ++i) {
            const int k = reversed ? 23 - i : i;
            r.set("k" + std::to_string(k), k + offset);
        }
        return r;
    };
    Record a = large(0, false);
    Record b = large(1000, true);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(a.get("k15").toInt(), 15);
        EXPECT_EQ(b.get("k15").toInt(), 1015);
    }
    EXPECT_TRUE(a.remove("k3"));  // the later entries move down
    EXPECT_EQ(a.get("k15").toInt(), 15);
    EXPECT_EQ(a.get("k16").toInt(), 16);
    a.set("k15", 99);
    EXPECT_EQ(a.get("k15").toInt(), 99);
    EXPECT_TRUE(a.remove("k15"));
    EXPECT_FALSE(a.has("k15"));
    EXPECT_TRUE(a.get("k15").isAbsent());
    a.set("k15", 7);
    EXPECT_EQ(a.get("k15").toInt(), 7);
    a.clear();
    EXPECT_FALSE(a.has("k15"));

    std::string key = "k12";
    EXPECT_EQ(b.get(key).toInt(), 1012);
    key[2] = '3';  // same buffer, other key
    EXPECT_EQ(b.get(key).toInt(), 1013);
    key[2] = '2';
    EXPECT_EQ(b.get(key).toInt(), 1012);

    for (int i = 0; i < 8; ++i) {  // records made and dropped, likely at the same address
        SCOPED_TRACE(i);
        const Record r = large(100 * i, i % 2 == 1);
        EXPECT_EQ(r.get("k15").toInt(), 15 + 100 * i);
        EXPECT_EQ(Value(r)["k20"].toInt(), 20 + 100 * i);
    }
}

TEST(Value, NoListOrRecordIsSafeToWalkAndFill) {
    // What loaded data lacks reads as none: walking, filling and asking it must not crash.
    const Value missing = Value(Record())["spaces"];
    size_t walked = 0;
    for (const Value& v : missing.asList().items()) walked += v.isAbsent() ? 1 : 2;
    EXPECT_EQ(walked, 0u);
    List none(nullptr);
    none.push(1);
    none.insert(0, 2);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_TRUE(none.items().empty());
    Record noRecord(nullptr);
    noRecord.set("a", 1);
    EXPECT_FALSE(noRecord.has("a"));
}

TEST(Value, RepliesRuleSeesOnlyNullAndAbsentAsNothing) {
    EXPECT_TRUE(Value().isNothing());
    EXPECT_TRUE(Value(nullptr).isNothing());
    for (const Value& v : {Value(false), Value(0), Value(""), Value(0.0)}) EXPECT_FALSE(v.isNothing());
}
