/*
 * Checks how text from a user becomes parameter values, and what the user is told when it does
 * not. The first tests parse single values against small hand-made parameter descriptions; the
 * preset tests write a temporary file, read it back as ordered name and value pairs, and look at
 * the path and line in the error. Refusals are expected as UsageError, whose message is searched
 * for fragments, not compared whole.
 */
#include "cli/values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace kh::cli {
namespace {

// The two numbers are the accepted range, both ends included. The last field lists a choice's
// labels, in index order.
const ParamInfo kExposure{"exposure", "Exposure", ParamKind::Double, -8.0, 8.0, {}};
const ParamInfo kBypass{"bypass", "Bypass", ParamKind::Boolean, 0, 0, {}};
const ParamInfo kLens{"lens", "Lens Style", ParamKind::Choice, 0, 0, {"Neutral", "Soft Bloom", "Warm Vintage"}};
const ParamInfo kGlow{"glowColour", "Glow Colour", ParamKind::RGB, 0, 0, {}};

TEST(ParamValue, AcceptsEveryKindInItsForms) {
    EXPECT_EQ(parseValue(kExposure, "-8").number[0], -8.0);
    EXPECT_EQ(parseValue(kExposure, "1.5").number[0], 1.5);
    for (const char* on : {"on", "true", "1"}) EXPECT_TRUE(parseValue(kBypass, on).flag) << on;
    for (const char* off : {"off", "false", "0"}) EXPECT_FALSE(parseValue(kBypass, off).flag) << off;
    // A choice takes its exact label or its zero-based index, so the third label and "2" give the
    // same result.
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
    // Edge cases: "nan" is refused though it is a C floating-point spelling, "1x" has trailing
    // text, labels are case-sensitive, and 3 is one past the last of three choices.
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
            // The message must hold both the parameter's name and a hint of what is valid, such as
            // a label the user could have typed.
            const std::string message = e.what();
            EXPECT_NE(message.find(c.info->name), std::string::npos) << message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        }
    }
}

TEST(PresetFile, ReadsAssignmentsAndSkipsComments) {
    const std::string path = ::testing::TempDir() + "kh_preset.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read.
    std::ofstream(path) << "# a look\n\nlook = Film - Warm Print\n  exposure=0.5  \n";
    const auto values = readPresetFile(path);
    ASSERT_EQ(values.size(), 2u);
    // Spaces around the name and value are trimmed, while those inside the value stay.
    EXPECT_EQ(values[0], std::make_pair(std::string("look"), std::string("Film - Warm Print")));
    EXPECT_EQ(values[1], std::make_pair(std::string("exposure"), std::string("0.5")));
    std::ofstream(path) << "look\n";
    EXPECT_THROW(readPresetFile(path), UsageError);
    std::remove(path.c_str());
}

TEST(PresetFile, DropsByteOrderMarkAndTrailingCommentsAndNamesTheLine) {
    const std::string path = ::testing::TempDir() + "kh_preset_comments.txt";
    // A '#' starts a comment after a space or tab, or directly after the '=', which leaves an
    // empty value. In "Look#2" it follows a letter and in "A # B" it is quoted, so both keep it.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBFlook = Film - Warm Print  # warm\n"
                                             "# whole line\n"
                                             "exposure = 0.5\t# half a stop\n"
                                             "lens = Look#2\n"
                                             "film = \"A # B\"  # quoted keeps its '#'\n"
                                             "contrast=# only a comment\n";
    std::vector<int> lines;
    const auto values = readPresetFile(path, &lines);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"look", "Film - Warm Print"}, {"exposure", "0.5"}, {"lens", "Look#2"}, {"film", "A # B"}, {"contrast", ""}};
    EXPECT_EQ(values, expected);
    EXPECT_EQ(lines, std::vector<int>({1, 3, 4, 5, 6}));
    for (const char* bad : {"look = \"unclosed\n", "look = \"a\" b\n"}) {
        std::ofstream(path, std::ios::binary) << "exposure = 1\n" << bad;
        try {
            readPresetFile(path);
            ADD_FAILURE() << bad;
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(path + ":2:"), std::string::npos) << e.what();
        }
    }
    std::remove(path.c_str());
}

TEST(PresetFile, RefusesPathsThatAreNoRegularFile) {
    // A folder, a device whose data never ends, and a missing file: each must fail with the quoted
    // path in the message.
    for (const std::string& path : {::testing::TempDir(), std::string("/dev/zero"), ::testing::TempDir() + "kh_no_such"}) {
        try {
            readPresetFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + path + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(ParamValue, LongTextIsCutShortInMessages) {
    const std::string huge(100000, 'x');
    // Returns the error text, or "accepted" when nothing was thrown, which then fails the search
    // for the byte count below.
    const auto message = [](auto&& f) {
        try {
            f();
        } catch (const UsageError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    for (const std::string& m : {message([&] { parseValue(kExposure, huge); }), message([&] { splitAssignment(huge); })}) {
        // The message gives the full length of the 100000-byte input but stays short itself.
        EXPECT_LT(m.size(), 300u);
        EXPECT_NE(m.find("(100000 bytes)"), std::string::npos) << m;
    }
    EXPECT_EQ(shortText("short"), "short");
    // Never cut inside a UTF-8 character.
    EXPECT_EQ(shortText(std::string(59, 'a') + "\xC3\xA9" + std::string(40, 'b')).substr(59, 3), "...");
}

}  // namespace
}  // namespace kh::cli
