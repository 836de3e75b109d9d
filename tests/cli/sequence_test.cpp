/*
 * Checks two parsers behind frame sequences: one puts a frame number into a file name holding a
 * printf-style field, the other turns text into a list of frame numbers. Each test walks literal
 * inputs and streams the input into the failure message.
 */
#include "cli/sequence.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kh::cli {
namespace {

TEST(FramePattern, SubstitutesTheFrameField) {
    struct Case {
        const char* pattern;
        int frame;
        const char* expected;
    };
    // The width is a minimum: 12345 keeps five digits under %04d, and the minus sign counts
    // towards it, so -3 gives "-003". A doubled percent sign comes out as one.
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
    // One field at most is accepted; the last two have a single field but an excessive width.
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
    // The first dash is a sign and the second the separator; both ends are included.
    EXPECT_EQ(parseFrameRange("-2-0"), std::vector<int>({-2, -1, 0}));
    for (const char* bad : {"", "a", "3-1", "1-", "1-2-3", "1.5"})
        EXPECT_THROW(parseFrameRange(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace kh::cli
