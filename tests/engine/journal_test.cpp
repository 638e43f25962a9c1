// The journal's bounded window: a long run keeps at most kMaxEntries lines, a reader that keeps up
// loses none, and positions stay true across the drops.
#include <gtest/gtest.h>

#include "engine/core/Journal.h"

namespace {

using sd::Journal;
constexpr std::size_t kMax = Journal::kMaxEntries;

std::string lineNo(std::size_t n) { return "sound " + std::to_string(n); }

// The 7 extra lines keep the total from being a whole multiple of kMax, so the window is also
// checked away from a round boundary.
TEST(Journal, ALongRunKeepsABoundedWindowOfItsNewestLines) {
    Journal j;
    for (std::size_t n = 0; n < 3 * kMax + 7; ++n) j.record(lineNo(n));
    EXPECT_LE(j.entries().size(), kMax);
    EXPECT_EQ(j.recorded(), 3 * kMax + 7);
    EXPECT_EQ(j.dropped() + j.entries().size(), j.recorded());
    for (std::size_t i = 0; i < j.entries().size(); ++i)
        ASSERT_EQ(j.entries()[i], lineNo(j.dropped() + i)) << "in order, nothing skipped inside the window";
    // Lines are numbered from 0, so the newest one's position equals its number, although its
    // index inside the window is smaller by dropped().
    EXPECT_EQ(j.find(lineNo(3 * kMax + 6)), long(3 * kMax + 6)) << "a position counts every line ever recorded";
    EXPECT_EQ(j.find(lineNo(0)), -1);
}

// Readers of every pace: whatever is taken plus what was dropped unread is every line, once each.
TEST(Journal, AReaderGetsEveryLineOrACountOfThoseItMissed) {
    // A pace up to kMax - 1 must lose nothing. One of kMax + kMax / 2 outruns the window, so each
    // such read must also report a gap.
    const struct {
        std::size_t readEvery;
        bool losesLines;
    } readers[] = {{1, false}, {97, false}, {kMax - 1, false}, {kMax + kMax / 2, true}, {4 * kMax, true}};
    for (const auto& r : readers) {
        SCOPED_TRACE("reads every " + std::to_string(r.readEvery) + " lines");
        Journal j;
        std::size_t taken = 0, missed = 0, next = 0;
        bool inOrder = true;
        auto read = [&] {
            std::size_t dropped = 0;
            const auto lines = j.takeNew(&dropped);
            missed += dropped;
            // Skips the numbers of the lost lines, so the first line handed over must be the one
            // right after the gap.
            next += dropped;
            for (const std::string& l : lines) inOrder = inOrder && l == lineNo(next++);
            taken += lines.size();
        };
        for (std::size_t n = 0; n < 5 * kMax; ++n) {
            j.record(lineNo(n));
            if ((n + 1) % r.readEvery == 0) read();
        }
        // Collects the tail: at a pace of 4 * kMax, the loop reads once and leaves the last kMax
        // lines for this call.
        read();
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(taken + missed, 5 * kMax);
        EXPECT_EQ(missed > 0, r.losesLines);
        EXPECT_LE(j.entries().size(), kMax);
    }
}

TEST(Journal, APositionTakenBeforeADropStillFindsWhatCameAfterIt) {
    Journal j;
    j.record("load GamePlay sync");
    const std::size_t mark = j.recorded();
    j.record("ad interstitial AdMob");
    for (std::size_t n = 0; n < 2 * kMax; ++n) j.record(lineNo(n));
    j.record("load Game Over sync");
    // The mark is 1. The ad line takes position 1, numbered line n takes 2 + n, and so this line
    // lands at 2 * kMax + 2.
    EXPECT_EQ(j.find("load Game Over sync", mark), long(2 * kMax + 2));
    EXPECT_EQ(j.find("load GamePlay sync", mark), -1) << "before the mark";
    EXPECT_EQ(j.find(lineNo(2 * kMax - 1), mark), long(2 * kMax + 1));
}

}  // namespace
