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
    for (const char* bad : {"a%s.png", "a%d%d.png", "a%", "a%4.png", "%n"})
        EXPECT_THROW(FramePattern{bad}, std::invalid_argument) << bad;
}

TEST(FrameRange, ParsesSingleFramesAndRanges) {
    EXPECT_EQ(parseFrameRange("5"), std::vector<int>({5}));
    EXPECT_EQ(parseFrameRange("1-3"), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(parseFrameRange("-2-0"), std::vector<int>({-2, -1, 0}));
    for (const char* bad : {"", "a", "3-1", "1-", "1-2-3", "1.5"})
        EXPECT_THROW(parseFrameRange(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace kh::cli
