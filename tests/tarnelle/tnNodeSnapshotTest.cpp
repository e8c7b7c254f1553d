// What a snapshot puts back: texts changed anywhere, in one letter or in length.
#include <string>

#include "tarnelle/externals/gpu/nodes/GpuNodesFixture.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/tnNodeSnapshot.h"

namespace {

using NodeSnapshotTest = GpuNodesTest;

TEST_F(NodeSnapshotTest, EveryTextOfAFieldChangedInOneLetterOrInLengthIsPutBack) {
    tnGpuTextNode* t = tool->createGpuTextNode();
    // Sets the node up as a text, after which field() has something to return.
    t->call(ZV_SYM("usingText"), "");
    zvp::g2d::TextField* f = t->field();
    ASSERT_NE(f, nullptr);
    using Text = std::string zvp::g2d::TextField::*;
    // Pointers to members let one loop write, spoil and check the four strings of the field.
    const std::pair<const char*, Text> texts[] = {{"text", &zvp::g2d::TextField::text},
                                                  {"font", &zvp::g2d::TextField::fontName},
                                                  {"across", &zvp::g2d::TextField::hAlign},
                                                  {"down", &zvp::g2d::TextField::vAlign}};
    // Lengths on both sides of every width the texts are compared in.
    for (size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 40}) {
        std::string recorded;
        // Lower-case letters only, so the 'Z' written below differs from the recorded letter at
        // every position.
        for (size_t i = 0; i < n; ++i) recorded += static_cast<char>('a' + i % 26);
        for (const auto& [name, text] : texts) f->*text = recorded;
        tnNodeSnapshot snapshot;
        // Taken once for each length and restored many times, so a restore must not use up or
        // alter what was recorded.
        snapshot.take({t}, {});
        for (const auto& [name, text] : texts) {
            SCOPED_TRACE(std::string(name) + " of " + std::to_string(n) + " letters");
            // One letter at a time, with the length unchanged: a comparison that skips a position
            // would miss the change and leave the 'Z' standing.
            for (size_t at = 0; at < n; ++at) {
                (f->*text)[at] = 'Z';
                snapshot.restore();
                EXPECT_EQ(f->*text, recorded) << "changed at " << at;
            }
            // One letter longer, cut to half, and moved along by a letter in front. With n = 4
            // these are "abcda", "ab" and "Zabcd".
            for (const std::string& other : {recorded + "a", recorded.substr(0, n / 2), std::string("Z") + recorded}) {
                f->*text = other;
                snapshot.restore();
                EXPECT_EQ(f->*text, recorded) << "was " << other;
            }
        }
    }
}

}  // namespace
