/*
 * Pins down the text forms in which the command line takes and prints frames: name patterns with a
 * frame field, ranges with an optional step, k/n chunks and the list of frames. The parsers are
 * held to accepting exact forms and throwing std::invalid_argument for the rest, so tables of good
 * text stand beside loops of bad text. The chunk tests build on the range parser: parseFrameRange
 * gives a vector of frame numbers, parseChunk gives an index and a count, and chunkOf cuts the one
 * by the other.
 */
#include "cli/sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace kh::cli {
namespace {

TEST(FramePattern, SubstitutesTheFrameField) {
    struct Case {
        const char* pattern;
        int frame;
        const char* expected;
    };
    // The width is a minimum and counts the minus sign: 12345 keeps its five digits under %04d,
    // and -3 becomes -003.
    const Case cases[] = {
        {"in.%04d.exr", 7, "in.0007.exr"},   {"in.%04d.exr", 12345, "in.12345.exr"},
        {"in.%d.exr", 7, "in.7.exr"},        {"in.%04d.exr", -3, "in.-003.exr"},
        {"50%%_%02d.png", 1, "50%_01.png"}, {"still.png", 9, "still.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(FramePattern(c.pattern).at(c.frame), c.expected) << c.pattern;
    EXPECT_FALSE(FramePattern("still.png").isSequence());
    EXPECT_TRUE(FramePattern("a%d").isSequence());
}

TEST(FramePattern, RefusesFieldsItCannotSubstitute) {
    // A second field is refused, not filled with the same frame. A width of 100 is too large
    // already, and 123456789012 does not even fit a 32-bit int.
    for (const char* bad : {"a%d%d.png", "in.%d.%04d.exr", "a%0100d.png", "a%123456789012d.png"})
        EXPECT_THROW(FramePattern{bad}, std::invalid_argument) << bad;
}

// A '%' that starts no frame field is part of the name: such a name is a still.
TEST(FramePattern, APercentSignThatStartsNoFieldIsKept) {
    struct Case {
        const char* pattern;
        const char* at7;
        bool sequence;
    };
    // In the last row the first '%' is kept as text and %04d after it is still filled, so the
    // search has to go on past a '%' that starts no field.
    const Case cases[] = {
        {"50%off.exr", "50%off.exr", false}, {"a%s.png", "a%s.png", false},     {"a%", "a%", false},
        {"a%4.png", "a%4.png", false},       {"%n", "%n", false},               {"100%.tif", "100%.tif", false},
        {"50%off.%04d.exr", "50%off.0007.exr", true},
    };
    for (const Case& c : cases) {
        const FramePattern p(c.pattern);
        EXPECT_EQ(p.at(7), c.at7) << c.pattern;
        EXPECT_EQ(p.isSequence(), c.sequence) << c.pattern;
    }
}

TEST(FrameRange, ParsesSingleFramesAndRanges) {
    EXPECT_EQ(parseFrameRange("5"), std::vector<int>({5}));
    EXPECT_EQ(parseFrameRange("1-3"), std::vector<int>({1, 2, 3}));
    // The first '-' is a sign and the second the separator.
    EXPECT_EQ(parseFrameRange("-2-0"), std::vector<int>({-2, -1, 0}));
    // "3-1" is an error, not an empty range. The plus signs and the leading space are refused too,
    // although strtol and its like would take them.
    for (const char* bad : {"", "a", "3-1", "1-", "1-2-3", "1.5", "+1-+5", " 1-5", "1-10x 2", "1-10x+2"})
        EXPECT_THROW(parseFrameRange(bad), std::invalid_argument) << bad;
}

TEST(FrameRange, TakesAStep) {
    // The end need not be hit: after 9 comes 13, which is past 10.
    EXPECT_EQ(parseFrameRange("1-10x4"), std::vector<int>({1, 5, 9}));
    EXPECT_EQ(parseFrameRange("1-9x4"), std::vector<int>({1, 5, 9}));
    EXPECT_EQ(parseFrameRange("-5--1x2"), std::vector<int>({-5, -3, -1}));
    EXPECT_EQ(parseFrameRange("3-3x7"), std::vector<int>({3}));
    EXPECT_EQ(parseFrameRange("1-1000000000x1000000000"), std::vector<int>({1}));
    // The limit counts frames after the step, not the span: 1999998 / 2 + 1 is 1000000 and passes,
    // while 0-2000000x2 below has one frame more and is refused.
    EXPECT_EQ(parseFrameRange("0-1999998x2").size(), 1000000u);
    for (const char* bad : {"1-10x0", "1-10x-2", "1-10x", "5x2", "1-10x2x2", "1-10x1.5", "x2", "0-2000000x2"})
        EXPECT_THROW(parseFrameRange(bad), std::invalid_argument) << bad;
}

// Every slice count over ranges with and without a step: the slices, in task
// order, are the range exactly once, contiguous and within a frame of each other.
TEST(Chunk, SlicesCoverTheRangeExactlyOnce) {
    for (const char* range : {"1-48", "1-1000x4", "-7-30x3", "5", "10-12", "0-16", "1-100x7"}) {
        const std::vector<int> frames = parseFrameRange(range);
        for (int n = 1; n <= 17; ++n) {
            std::vector<int> joined;
            std::vector<size_t> sizes;
            for (int k = 1; k <= n; ++k) {
                const std::vector<int> slice = chunkOf(frames, parseChunk(std::to_string(k) + "/" + std::to_string(n)));
                joined.insert(joined.end(), slice.begin(), slice.end());
                sizes.push_back(slice.size());
            }
            EXPECT_EQ(joined, frames) << range << " in " << n;
            // The longer slices first, one frame longer at most.
            EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend())) << range << " in " << n;
            // The sizes are unsigned, so a last slice longer than the first would wrap to a huge
            // number and fail here too.
            EXPECT_LE(sizes.front() - sizes.back(), 1u) << range << " in " << n;
        }
    }
    // Ten frames in four slices are 3, 3, 2 and 2 long, so the fourth starts at 9.
    EXPECT_EQ(chunkOf(parseFrameRange("1-10"), Chunk{4, 4}), std::vector<int>({9, 10}));
    EXPECT_EQ(chunkOf(parseFrameRange("1-10"), Chunk{1, 4}), std::vector<int>({1, 2, 3}));
    // More slices than frames leave the last ones empty, which is no error.
    EXPECT_TRUE(chunkOf(parseFrameRange("1-3"), Chunk{5, 5}).empty());
}

TEST(Chunk, RefusesWhatIsNoSlice) {
    for (const char* bad : {"0/4", "5/4", "a/b", "1/0", "-1/4", "+1/4", "1/4x", "1", "/4", "1/", "1/-4", "2/ 4", ""})
        EXPECT_THROW(parseChunk(bad), std::invalid_argument) << bad;
    EXPECT_EQ(parseChunk("3/17").index, 3);
    EXPECT_EQ(parseChunk("3/17").count, 17);
}

TEST(FrameList, DescribesRunsAsARangeTakesThem) {
    EXPECT_EQ(describeFrames({}), "");
    EXPECT_EQ(describeFrames({7}), "7");
    EXPECT_EQ(describeFrames({17, 18, 19, 20}), "17-20");
    // Four frames with a step of 4 fold into one range, but a pair such as 4 and 8 below is listed
    // singly. Neighbours are joined even as a pair.
    EXPECT_EQ(describeFrames({1, 5, 9, 13}), "1-13x4");
    EXPECT_EQ(describeFrames({1, 5, 6, 7, 20}), "1, 5-7, 20");
    EXPECT_EQ(describeFrames({-3, -2, 4, 8}), "-3--2, 4, 8");
}

}  // namespace
}  // namespace kh::cli
