#include "cli/values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace kh::cli {
namespace {

const ParamInfo kExposure{"exposure", "Exposure", ParamKind::Double, -8.0, 8.0, {}};
const ParamInfo kBypass{"bypass", "Bypass", ParamKind::Boolean, 0, 0, {}};
const ParamInfo kLens{"lens", "Lens Style", ParamKind::Choice, 0, 0, {"Neutral", "Soft Bloom", "Warm Vintage"}};
const ParamInfo kGlow{"glowColour", "Glow Colour", ParamKind::RGB, 0, 0, {}};

TEST(ParamValue, AcceptsEveryKindInItsForms) {
    EXPECT_EQ(parseValue(kExposure, "-8").number[0], -8.0);
    EXPECT_EQ(parseValue(kExposure, "1.5").number[0], 1.5);
    for (const char* on : {"on", "true", "1"}) EXPECT_TRUE(parseValue(kBypass, on).flag) << on;
    for (const char* off : {"off", "false", "0"}) EXPECT_FALSE(parseValue(kBypass, off).flag) << off;
    EXPECT_EQ(parseValue(kLens, "Warm Vintage").index, 2);
    EXPECT_EQ(parseValue(kLens, "2").index, 2);
    const ParamValue c = parseValue(kGlow, "1, 0.8,0.55");
    EXPECT_EQ(c.number[0], 1.0);
    EXPECT_EQ(c.number[1], 0.8);
    EXPECT_EQ(c.number[2], 0.55);
}

TEST(ParamValue, ErrorsNameTheParameterAndWhatItAccepts) {
    struct Case {
        const ParamInfo* info;
        const char* text;
        const char* mentions;
    };
    const Case cases[] = {
        {&kExposure, "9", "range -8 to 8"},   {&kExposure, "nan", "not a number"},
        {&kExposure, "1x", "not a number"},   {&kBypass, "yes", "on, off"},
        {&kLens, "warm vintage", "Warm Vintage"}, {&kLens, "3", "Soft Bloom"},
        {&kGlow, "1,2", "r,g,b"},
    };
    for (const Case& c : cases) {
        try {
            parseValue(*c.info, c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const UsageError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.info->name), std::string::npos) << message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        }
    }
}

TEST(PresetFile, ReadsAssignmentsAndSkipsComments) {
    const std::string path = ::testing::TempDir() + "kh_preset.txt";
    std::ofstream(path) << "# a look\n\nlook = Film - Warm Print\n  exposure=0.5  \n";
    const auto values = readPresetFile(path);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], std::make_pair(std::string("look"), std::string("Film - Warm Print")));
    EXPECT_EQ(values[1], std::make_pair(std::string("exposure"), std::string("0.5")));
    std::ofstream(path) << "look\n";
    EXPECT_THROW(readPresetFile(path), UsageError);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace kh::cli
